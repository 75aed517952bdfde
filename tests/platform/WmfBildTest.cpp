#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include "platform/qt/WmfBild.h"

namespace zyklora::plattform {
namespace {

void wort(QByteArray& d, quint16 w) {
    char b[2];
    qToLittleEndian(w, b);
    d.append(b, 2);
}
void doppelwort(QByteArray& d, quint32 w) {
    char b[4];
    qToLittleEndian(w, b);
    d.append(b, 4);
}

// A placeable metafile of one inch square: its 22-byte placeable header, the 18-byte metafile
// header, one rectangle and the end record.
QByteArray einZollQuadrat() {
    QByteArray d;
    doppelwort(d, 0x9AC6CDD7);
    wort(d, 0);                                            // handle
    for (quint16 w : {0, 0, 1440, 1440}) wort(d, w);       // bounds
    wort(d, 1440);                                         // units per inch
    doppelwort(d, 0);                                      // reserved
    wort(d, 0);                                            // checksum (not checked)
    wort(d, 1);                                            // type: in memory
    wort(d, 9);                                            // header words
    wort(d, 0x0300);                                       // version
    doppelwort(d, 0);                                      // size (not used)
    wort(d, 0);                                            // objects
    doppelwort(d, 7);                                      // largest record
    wort(d, 0);                                            // no parameters
    doppelwort(d, 7);                                      // Rectangle(bottom, right, top, left)
    wort(d, 0x041B);
    for (quint16 w : {1000, 1000, 100, 100}) wort(d, w);
    doppelwort(d, 3);                                      // end of the metafile
    wort(d, 0);
    return d;
}

TEST(WmfBild, EineAbgeschnitteneDateiWirdAbgewiesenNieUeberIhrEndeGelesen) {
    const QByteArray ganz = einZollQuadrat();
    ASSERT_EQ(ganz.size(), 22 + 18 + 14 + 6);
    const QImage bild = WmfBild::zeichnen(ganz);
    ASSERT_FALSE(bild.isNull()) << "the whole file is a picture";
    EXPECT_EQ(bild.size(), QSize(96, 96)) << "one inch at 96 dots per inch";
    // Every shorter piece, each in a buffer of exactly its own size so that a read past its
    // end is one the address sanitizer sees: a file cut within either header is no picture;
    // one cut within the records is drawn from the records it holds, or refused.
    for (qsizetype n = 0; n < ganz.size(); ++n) {
        SCOPED_TRACE(n);
        const QByteArray stueck(ganz.constData(), n);
        const QImage b = WmfBild::zeichnen(stueck);
        if (n < 22 + 18) EXPECT_TRUE(b.isNull()) << "a file cut within its headers";
    }
}

// A plain metafile of a 100 x 100 window with one filled polygon: a triangle inside the window,
// or one of whose corners lies far outside it.
QByteArray dreieck(qint16 fernX, qint16 fernY) {
    QByteArray d;
    for (quint16 w : {1, 9, 0x0300}) wort(d, w);           // header: type, words, version
    doppelwort(d, 0);                                      // size (not used)
    wort(d, 0);                                            // objects
    doppelwort(d, 10);                                     // largest record
    wort(d, 0);                                            // no parameters
    doppelwort(d, 5);                                      // SetWindowExt(100, 100)
    wort(d, 0x020C);
    wort(d, 100);
    wort(d, 100);
    doppelwort(d, 10);                                     // Polygon of three points
    wort(d, 0x0324);
    wort(d, 3);
    for (qint16 w : {qint16(10), qint16(10), qint16(90), qint16(10), fernX, fernY})
        wort(d, static_cast<quint16>(w));
    doppelwort(d, 3);                                      // end of the metafile
    wort(d, 0);
    return d;
}

// How many pixels of `bild` are neither clear nor fully covered: the smoothed edges.
int halbePixel(const QImage& bild) {
    int n = 0;
    for (int y = 0; y < bild.height(); ++y)
        for (int x = 0; x < bild.width(); ++x) {
            const int a = qAlpha(bild.pixel(x, y));
            if (a != 0 && a != 255) ++n;
        }
    return n;
}

// Qt's smoothing takes seconds for a shape reaching thousands of pictures beyond the picture
// (a 226-byte file held its reader for 12 s): such a shape is drawn without it, one within
// the picture smoothed as ever.
TEST(WmfBild, EineFormWeitAusserhalbDesBildesWirdOhneKantenglaettungGezeichnet) {
    const QImage innen = WmfBild::zeichnen(dreieck(50, 90));
    ASSERT_EQ(innen.size(), QSize(100, 100));
    EXPECT_GT(halbePixel(innen), 0) << "a shape within the picture has smoothed edges";
    const QImage fern = WmfBild::zeichnen(dreieck(20000, 30000));
    ASSERT_EQ(fern.size(), QSize(100, 100));
    EXPECT_NE(qAlpha(fern.pixel(50, 50)), 0) << "the far shape is drawn where it covers the picture";
    EXPECT_EQ(halbePixel(fern), 0) << "and without smoothing";
}

}  // namespace
}  // namespace zyklora::plattform
