#pragma once

#include <QByteArray>
#include <QColor>
#include <QPolygon>
#include <QRect>
#include <QString>

namespace zyklora::demo {

/// Writes simple Windows metafiles (placeable, 96 units per inch): filled polygons,
/// rectangles and ellipses with a pen and a brush each.
class WmfSchreiber {
  public:
    WmfSchreiber(int breite, int hoehe);

    void polygon(const QPolygon& punkte, const QColor& pinsel, const QColor& stift,
                 int stiftBreite);
    void rechteck(const QRect& r, const QColor& pinsel, const QColor& stift, int stiftBreite);
    void ellipse(const QRect& r, const QColor& pinsel, const QColor& stift, int stiftBreite);
    /// Writes the metafile; false when the file cannot be written.
    bool speichern(const QString& datei) const;

  private:
    void satz(quint16 funktion, std::initializer_list<qint16> parameter);
    void werkzeug(const QColor& pinsel, const QColor& stift, int stiftBreite);
    void kasten(quint16 funktion, const QRect& r, const QColor& pinsel, const QColor& stift,
                int stiftBreite);

    int breite_, hoehe_;
    QByteArray saetze_;
    quint32 groessterSatz_ = 0;
};

}  // namespace zyklora::demo
