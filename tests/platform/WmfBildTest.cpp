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

}  // namespace
}  // namespace zyklora::plattform
