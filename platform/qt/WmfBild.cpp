/*
 * Turns the bytes of a Windows metafile into a QImage in two passes. The first walks the records,
 * checks their lengths, collects them and picks up the window origin and extent, because image
 * size and painter transform must be known before drawing starts. The second replays the collected
 * records on a QPainter, with a table of numbered objects, the fill rule and a current position as
 * the state that carries over from record to record. A broken header or a record running past the
 * data gives a null image.
 */
#include "platform/qt/WmfBild.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/qt/QtElement.h"

namespace zyklora::plattform {

namespace {

constexpr quint32 PlaceableSchluessel = 0x9AC6CDD7;
// The placeable header before the metafile's own: key, handle, bounds, units, reserved, sum.
constexpr qsizetype PlaceableLaenge = 22;
// The metafile's own header.
constexpr qsizetype KopfLaenge = 18;

// A little-endian read cursor. The reads do not check the length, so `hat` must have confirmed the
// bytes first. It holds a reference: the byte array must outlive it.
class Leser {
  public:
    explicit Leser(const QByteArray& d) : d_(d) {}
    bool hat(qsizetype n) const { return pos_ + n <= d_.size(); }
    quint16 u16() {
        quint16 w = qFromLittleEndian<quint16>(d_.constData() + pos_);
        pos_ += 2;
        return w;
    }
    qint16 s16() { return static_cast<qint16>(u16()); }
    quint32 u32() {
        quint32 w = qFromLittleEndian<quint32>(d_.constData() + pos_);
        pos_ += 4;
        return w;
    }
    qsizetype pos() const { return pos_; }
    void setzen(qsizetype p) { pos_ = p; }

  private:
    const QByteArray& d_;
    qsizetype pos_ = 0;
};

// A metafile's COLORREF is the page's 0x00BBGGRR; its high byte (palette flags) is not used.
QColor farbe(quint32 colorref) {
    return alsQFarbe(static_cast<int32_t>(colorref));
}

// One slot of the metafile's object table; `art` tells which of the two members counts, and for
// `Anderes` neither does.
struct Objekt {
    enum class Art { Stift, Pinsel, Anderes } art = Art::Anderes;
    QPen stift;
    QBrush pinsel;
};

}  // namespace

bool WmfBild::istWmf(const QByteArray& daten) {
    if (daten.size() < KopfLaenge) return false;
    if (qFromLittleEndian<quint32>(daten.constData()) == PlaceableSchluessel) return true;
    const quint16 typ = qFromLittleEndian<quint16>(daten.constData());
    const quint16 kopf = qFromLittleEndian<quint16>(daten.constData() + 2);
    // The header length is in 16-bit words: 9 words are the 18 bytes of `KopfLaenge`.
    return (typ == 1 || typ == 2) && kopf == 9;
}

QImage WmfBild::zeichnen(const QByteArray& daten) {
    if (!istWmf(daten)) return {};
    Leser l(daten);
    QRect grenzen;
    int zoll = 1440;
    if (l.u32() == PlaceableSchluessel) {
        // Both headers must be there before either is read: a file cut short of them is no
        // picture, whatever its first bytes promise.
        if (!l.hat(PlaceableLaenge - 4 + KopfLaenge)) return {};
        l.u16();  // handle
        const qint16 links = l.s16(), oben = l.s16(), rechts = l.s16(), unten = l.s16();
        zoll = l.u16();
        // QRect's corner points are inclusive, hence the - 1: bounds from 0 to 1440 give a width
        // of 1440, not 1441.
        grenzen = QRect(QPoint(links, oben), QPoint(rechts - 1, unten - 1)).normalized();
        l.u32();
        l.u16();
    } else {
        // A plain metafile has no key: the four bytes just read belong to its header and are read
        // again.
        l.setzen(0);
    }
    if (!l.hat(KopfLaenge)) return {};
    l.u16();  // type
    const quint16 kopfWorte = l.u16();
    // Back over the two words just read to the header's start, then on by its stated length, to
    // the first record.
    l.setzen(l.pos() - 4 + kopfWorte * 2);

    // Window origin and extent decide the drawing's coordinates; placeable bounds the size.
    QPoint ursprung = grenzen.topLeft();
    QSize ausdehnung = grenzen.size();
    std::map<int, Objekt> objekte;
    struct Satz {
        quint16 funktion;
        QByteArray parameter;
    };
    std::vector<Satz> saetze;
    while (l.hat(6)) {
        const qsizetype start = l.pos();
        const quint32 groesse = l.u32();
        const quint16 funktion = l.u16();
        // Function 0 ends the metafile. Three words are a record's own size and function fields; a
        // smaller size could keep the loop from moving forward.
        if (funktion == 0 || groesse < 3) break;
        // Sizes count 16-bit words and include the record's header: size 5 is 10 bytes, 6 of
        // header and 4 of parameters.
        const qsizetype ende = start + static_cast<qsizetype>(groesse) * 2;
        if (ende > daten.size()) return {};
        saetze.push_back({funktion, daten.mid(l.pos(), ende - l.pos())});
        if (funktion == 0x020B && saetze.back().parameter.size() >= 4) {
            Leser p(saetze.back().parameter);
            // Window records store y before x. If several occur, the last one holds for the whole
            // drawing.
            const qint16 y = p.s16(), x = p.s16();
            ursprung = QPoint(x, y);
        } else if (funktion == 0x020C && saetze.back().parameter.size() >= 4) {
            Leser p(saetze.back().parameter);
            const qint16 y = p.s16(), x = p.s16();
            ausdehnung = QSize(x, y);
        }
        l.setzen(ende);
    }
    if (ausdehnung.isEmpty()) return {};
    // Without placeable bounds one unit becomes one pixel. With them, 1440 units at 1440 per inch
    // give 1440 * 96 / 1440 = 96 pixels.
    QSize pixel = grenzen.isEmpty() ? ausdehnung
                                    : QSize(grenzen.width() * 96 / std::max(1, zoll),
                                            grenzen.height() * 96 / std::max(1, zoll));
    // The lower limit matters for tiny bounds: 10 units at 1440 per inch round down to 0 pixels
    // and become 1.
    pixel = pixel.boundedTo(QSize(2048, 2048)).expandedTo(QSize(1, 1));

    QImage bild(pixel, QImage::Format_ARGB32_Premultiplied);
    bild.fill(Qt::transparent);
    QPainter maler(&bild);
    maler.setRenderHint(QPainter::Antialiasing);
    // The translation set last acts on a point first: with origin 100, extent 200 and 50 pixels, x
    // = 300 becomes (300 - 100) * 0.25 = 50.
    maler.scale(double(pixel.width()) / ausdehnung.width(),
                double(pixel.height()) / ausdehnung.height());
    maler.translate(-ursprung);
    // What a metafile draws with before it selects its own: the system's default pen and brush.
    maler.setPen(QPen(Qt::black, 0));
    maler.setBrush(Qt::white);
    Qt::FillRule fuellung = Qt::OddEvenFill;
    // The current position for MoveTo and LineTo in metafile coordinates, not a pen.
    QPoint stift(0, 0);
    // Point lists store x before y. A count larger than the data yields just the points that are
    // there, a negative one none.
    auto punkte = [](Leser& p, int n) {
        QPolygon poly;
        for (int i = 0; i < n && p.hat(4); ++i) {
            const qint16 x = p.s16(), y = p.s16();
            poly << QPoint(x, y);
        }
        return poly;
    };
    // Qt's smoothing of a shape reaching far beyond the picture takes seconds (a metafile of a
    // few hundred bytes held its reader for 12 s): such a shape is drawn without it, as quickly
    // as any other. A shape within the picture and a picture's width around it is smoothed.
    const QRectF nahBeimBild =
        QRectF(bild.rect())
            .adjusted(-pixel.width(), -pixel.height(), pixel.width(), pixel.height());
    auto glaetten = [&](const QRectF& form) {
        // The pen's width reaches beyond the shape's outline, so it is scaled by the larger axis
        // and added as a margin.
        const qreal stift = maler.pen().widthF() * std::max(std::abs(maler.transform().m11()),
                                                            std::abs(maler.transform().m22()));
        const QRectF aufDemBild =
            maler.transform().mapRect(form).adjusted(-stift, -stift, stift, stift);
        maler.setRenderHint(QPainter::Antialiasing, nahBeimBild.contains(aufDemBild));
    };
    // Records name objects by slot number, and a new object takes the lowest free one: after slots
    // 0 and 1 are filled and 0 is deleted, the next object is 0 again.
    auto neuesObjekt = [&](Objekt o) {
        int i = 0;
        while (objekte.count(i)) ++i;
        objekte[i] = std::move(o);
    };
    for (const Satz& s : saetze) {
        Leser p(s.parameter);
        switch (s.funktion) {
            case 0x02FA: {  // CreatePenIndirect
                if (!p.hat(10)) break;
                const quint16 stil = p.u16();
                const qint16 breite = p.s16();
                // The width is stored as a point; its y is read only to reach the colour behind
                // it.
                p.s16();
                Objekt o{Objekt::Art::Stift, QPen(farbe(p.u32()), breite), {}};
                // The low four bits hold the line style: 5 draws nothing, the others are drawn
                // solid.
                o.stift.setStyle((stil & 0xF) == 5 ? Qt::NoPen : Qt::SolidLine);
                neuesObjekt(o);
                break;
            }
            case 0x02FC: {  // CreateBrushIndirect
                if (!p.hat(8)) break;
                const quint16 stil = p.u16();
                Objekt o{Objekt::Art::Pinsel,
                         {},
                         stil == 1 ? QBrush(Qt::NoBrush) : QBrush(farbe(p.u32()))};
                neuesObjekt(o);
                break;
            }
            case 0x00F7:  // CreatePalette and other objects keep their slot
            case 0x01F9:
            case 0x02FB:
            case 0x0142:
                // The placeholder keeps the numbering right: after a palette in slot 0, the next
                // pen must be slot 1. Selecting it changes neither pen nor brush.
                neuesObjekt(Objekt{});
                break;
            case 0x012D: {  // SelectObject
                if (!p.hat(2)) break;
                // `find` rather than `[]`, which would create an entry for an unknown number and
                // so occupy a slot. The painter takes its own copy, so deleting a selected object
                // does not disturb it.
                auto it = objekte.find(p.u16());
                if (it == objekte.end()) break;
                if (it->second.art == Objekt::Art::Stift) maler.setPen(it->second.stift);
                if (it->second.art == Objekt::Art::Pinsel) maler.setBrush(it->second.pinsel);
                break;
            }
            case 0x01F0:  // DeleteObject
                if (p.hat(2)) objekte.erase(p.u16());
                break;
            case 0x0106:  // SetPolyFillMode
                if (p.hat(2)) fuellung = p.u16() == 2 ? Qt::WindingFill : Qt::OddEvenFill;
                break;
            case 0x0324:  // Polygon
            case 0x0325:  // Polyline
                if (p.hat(2)) {
                    const QPolygon form = punkte(p, p.s16());
                    glaetten(form.boundingRect());
                    if (s.funktion == 0x0324)
                        maler.drawPolygon(form, fuellung);
                    else
                        maler.drawPolyline(form);
                }
                break;
            case 0x0538: {  // PolyPolygon
                if (!p.hat(2)) break;
                const int n = p.s16();
                std::vector<int> zahlen;
                // All counts come before all points: counts 4 and 3 are followed by 7 points, the
                // first 4 for the first polygon.
                for (int i = 0; i < n && p.hat(2); ++i) zahlen.push_back(p.s16());
                QPainterPath pfad;
                pfad.setFillRule(fuellung);
                // One common path lets the fill rule work across the polygons, so that with
                // odd-even filling an inner one becomes a hole.
                for (int z : zahlen) pfad.addPolygon(punkte(p, z));
                glaetten(pfad.boundingRect());
                maler.drawPath(pfad);
                break;
            }
            case 0x041B:    // Rectangle
            case 0x0418: {  // Ellipse
                if (!p.hat(8)) break;
                // The corners are stored in reverse: bottom, right, top, left.
                const qint16 unten = p.s16(), rechts = p.s16(), oben = p.s16(), links = p.s16();
                const QRect r(QPoint(links, oben), QPoint(rechts, unten));
                glaetten(r.normalized());
                if (s.funktion == 0x041B)
                    maler.drawRect(r.normalized());
                else
                    maler.drawEllipse(r.normalized());
                break;
            }
            case 0x0214:  // MoveTo
                if (p.hat(4)) {
                    const qint16 y = p.s16(), x = p.s16();
                    stift = QPoint(x, y);
                }
                break;
            case 0x0213:  // LineTo
                if (p.hat(4)) {
                    const qint16 y = p.s16(), x = p.s16();
                    glaetten(QRect(stift, QPoint(x, y)).normalized());
                    maler.drawLine(stift, QPoint(x, y));
                    // The line's end is where the next LineTo starts.
                    stift = QPoint(x, y);
                }
                break;
            default:
                break;
        }
    }
    return bild;
}

}  // namespace zyklora::plattform
