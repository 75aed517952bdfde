#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace zyklora::plattform {

/// Paints a frameless plain-text label through a picture of its look, kept while the look stays
/// the same. A caption or unit is painted again with every value and field beside it (a DD
/// count next to its caption, a page shown again); laying its text out anew each time cost more
/// than the value's own paint.
class QtTextpuffer {
  public:
    /// Paints `label` from the kept picture; false when the label is painted better by itself:
    /// its look changed since its last paint (a value that changes on every paint never goes
    /// through a picture), or it is no frameless plain-text label.
    bool malen(QLabel& label);
    /// Paints the part `quelle` (label coordinates) of the kept picture at `ziel`; false when
    /// no picture is kept.
    bool teilZeigen(QPainter& maler, const QPoint& ziel, const QRect& quelle) const;

  private:
    // Everything a plain-text label's paint depends on.
    struct Anblick {
        QString text;
        QFont schrift;
        qint64 palette = 0;
        QSize groesse;
        bool frei = false;
        bool aktiv = false;  // the window's, which picks the palette's colour group
        int ausrichtung = 0;
        Qt::LayoutDirection richtung = Qt::LeftToRight;
        QPalette::ColorRole rolle = QPalette::WindowText;
        qreal pixelverhaeltnis = 1;
        bool operator==(const Anblick& b) const;
    };
    static bool geeignet(const QLabel& label);
    static void textMalen(const QLabel& label, QPainter& maler);

    Anblick zuletzt_;
    bool wiederholt_ = false;
    QPixmap bild_;
};

}  // namespace zyklora::plattform
