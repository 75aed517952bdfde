/*
 * Collects drawing records in memory and puts the file headers in front of them only when saving.
 * The constructor records the coordinate window, and each shape then adds its own pen and brush,
 * its outline record and the removal of both tools. Sizes are counted in 16-bit words, and the
 * largest record is tracked while records are added because the file header has to state it.
 * Saving leaves the collected records as they are, so it can be repeated or followed by further
 * shapes.
 */
#include "demo/bilder/WmfSchreiber.h"

#include <QFile>
#include <vector>

namespace zyklora::demo {

namespace {

void wort(QByteArray& b, quint16 w) {
    b.append(static_cast<char>(w & 0xFF));
    b.append(static_cast<char>(w >> 8));
}

void doppelwort(QByteArray& b, quint32 w) {
    wort(b, static_cast<quint16>(w & 0xFFFF));
    wort(b, static_cast<quint16>(w >> 16));
}

qint16 tief(quint32 w) {
    return static_cast<qint16>(w & 0xFFFF);
}
qint16 hoch(quint32 w) {
    return static_cast<qint16>(w >> 16);
}

// Red is the lowest byte: 0x20, 0xA0, 0x40 becomes 0x0040A020, which tief and hoch split into
// 0xA020 and 0x0040. The first is negative as a qint16, but satz casts it back without changing
// its bits.
quint32 colorref(const QColor& c) {
    return static_cast<quint32>(c.red()) | (static_cast<quint32>(c.green()) << 8) |
           (static_cast<quint32>(c.blue()) << 16);
}

}  // namespace

// Metafile parameters stand in reverse order of the drawing call, so the height comes before the
// width.
WmfSchreiber::WmfSchreiber(int breite, int hoehe) : breite_(breite), hoehe_(hoehe) {
    satz(0x020B, {0, 0});                                                     // SetWindowOrg
    satz(0x020C, {static_cast<qint16>(hoehe), static_cast<qint16>(breite)});  // SetWindowExt
}

void WmfSchreiber::satz(quint16 funktion, std::initializer_list<qint16> parameter) {
    // Two words for the size itself and one for the function come before the parameters: two
    // parameters make a record of 5 words.
    const quint32 worte = 3 + static_cast<quint32>(parameter.size());
    doppelwort(saetze_, worte);
    wort(saetze_, funktion);
    for (qint16 p : parameter) wort(saetze_, static_cast<quint16>(p));
    groessterSatz_ = std::max(groessterSatz_, worte);
}

// Pen and brush as objects 0 and 1, selected for the next shape and deleted after it.
void WmfSchreiber::werkzeug(const QColor& pinsel, const QColor& stift, int stiftBreite) {
    const quint32 s = colorref(stift), p = colorref(pinsel);
    satz(0x02FA, {0, static_cast<qint16>(stiftBreite), 0, tief(s), hoch(s)});  // CreatePenIndirect
    satz(0x02FC, {0, tief(p), hoch(p), 0});  // CreateBrushIndirect
    // A new object takes the lowest free index. The pen gets 0 and the brush 1 each time only
    // because every shape deletes both at its end.
    satz(0x012D, {0});
    satz(0x012D, {1});
}

void WmfSchreiber::polygon(const QPolygon& punkte, const QColor& pinsel, const QColor& stift,
                           int stiftBreite) {
    werkzeug(pinsel, stift, stiftBreite);
    // The number of points varies, so this record is written without satz and must keep
    // groessterSatz_ up to date itself. Six points make 3 + 1 + 12 = 16 words. Here x comes before
    // y, unlike in the box records.
    const quint32 worte = 3 + 1 + 2 * static_cast<quint32>(punkte.size());
    doppelwort(saetze_, worte);
    wort(saetze_, 0x0324);
    wort(saetze_, static_cast<quint16>(punkte.size()));
    for (const QPoint& pt : punkte) {
        wort(saetze_, static_cast<quint16>(pt.x()));
        wort(saetze_, static_cast<quint16>(pt.y()));
    }
    groessterSatz_ = std::max(groessterSatz_, worte);
    satz(0x01F0, {0});
    satz(0x01F0, {1});
}

void WmfSchreiber::rechteck(const QRect& r, const QColor& pinsel, const QColor& stift,
                            int stiftBreite) {
    kasten(0x041B, r, pinsel, stift, stiftBreite);
}

void WmfSchreiber::ellipse(const QRect& r, const QColor& pinsel, const QColor& stift,
                           int stiftBreite) {
    kasten(0x0418, r, pinsel, stift, stiftBreite);
}

// Rectangle and ellipse share their record: bottom, right, top, left.
void WmfSchreiber::kasten(quint16 funktion, const QRect& r, const QColor& pinsel,
                          const QColor& stift, int stiftBreite) {
    werkzeug(pinsel, stift, stiftBreite);
    // QRect's right() is left + width - 1, so QRect(4, 4, 56, 56) is recorded as 59, 59, 4, 4.
    satz(funktion, {static_cast<qint16>(r.bottom()), static_cast<qint16>(r.right()),
                    static_cast<qint16>(r.top()), static_cast<qint16>(r.left())});
    satz(0x01F0, {0});
    satz(0x01F0, {1});
}

bool WmfSchreiber::speichern(const QString& datei) const {
    QByteArray b;
    // Placeable header: key, handle, bounds, units per inch, reserved, checksum.
    std::vector<quint16> kopf = {
        0xCDD7, 0x9AC6, 0, 0, 0, static_cast<quint16>(breite_), static_cast<quint16>(hoehe_),
        96,     0,      0};
    quint16 pruefsumme = 0;
    // The checksum is the XOR of the ten words before it, so it has to be taken once they are all
    // set.
    for (quint16 w : kopf) pruefsumme ^= w;
    for (quint16 w : kopf) wort(b, w);
    wort(b, pruefsumme);
    // Counted in words: 9 for the header, the records and 3 for the end record. The placeable
    // header in front does not count.
    const quint32 gesamt = 9 + static_cast<quint32>(saetze_.size() / 2) + 3;
    wort(b, 1);       // in memory
    wort(b, 9);       // header words
    wort(b, 0x0300);  // version
    doppelwort(b, gesamt);
    wort(b, 2);  // objects at once
    doppelwort(b, groessterSatz_);
    wort(b, 0);
    b.append(saetze_);
    doppelwort(b, 3);
    wort(b, 0);  // EOF
    QFile f(datei);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(b) == b.size();
}

}  // namespace zyklora::demo
