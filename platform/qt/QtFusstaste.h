#pragma once

#include <QColor>
#include <QPixmap>
#include <QToolButton>

namespace zyklora::plattform {

/// One key of the footer bar, painted by itself: its colour as a raised panel key, its picture
/// above one line of text. A key of the footer is repainted on every page show and every OK;
/// Qt's style-sheet path for a coloured button costs several times the whole rest of the page.
class QtFusstaste : public QToolButton {
    Q_OBJECT

  public:
    explicit QtFusstaste(QWidget* eltern);

    /// The key's face; repaints only when it changes.
    void setFarbe(const QColor& farbe);
    QColor farbe() const { return farbe_; }

  protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void changeEvent(QEvent* ereignis) override;

  private:
    // What a paint shows of the key's state.
    struct Anblick {
        QColor farbe;
        bool frei = false;
        bool operator==(const Anblick& b) const { return farbe == b.farbe && frei == b.frei; }
    };
    Anblick anblick() const { return {farbe_, isEnabled()}; }
    void spaeterPruefen();
    const QPixmap& bildFuer(bool freigegeben);

    // The page switches keys off and on again and back to their colour within one routine
    // (on every show and OK): the key compares what it shows once the routine is over and
    // paints only when that differs.
    Anblick gemalt_;
    bool pruefungGeplant_ = false;

    QColor farbe_;
    // The picture as painted, at the size and in the mode it was made for: a disabled key's
    // greyed picture is made once, not on every paint.
    QPixmap bild_, grau_;
    qint64 bildSchluessel_ = 0;
    QSize bildGroesse_;
};

}  // namespace zyklora::plattform
