#pragma once

#include <QColor>
#include <QToolButton>

namespace zyklora::plattform {

/// One key of the footer bar: its face in its colour as a raised panel key, its picture and
/// label laid out by the style as on any tool button. A key of the footer is repainted on every
/// page show and every OK; Qt's style-sheet path for a coloured button costs several times the
/// whole rest of the page.
class QtFusstaste : public QToolButton {
    Q_OBJECT

  public:
    explicit QtFusstaste(QWidget* eltern);

    /// The key's face; shown once the routine that set it is over, and only when it changed.
    void setFarbe(const QColor& farbe);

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

    QColor farbe_;
    // The page switches keys off and on again and back to their colour within one routine
    // (on every show and OK): the key takes the new look over once the routine is over, and
    // paints only when it differs. Every paint until then, also a partial one or a grab, shows
    // the look taken over, so the screen never keeps half of a key's old look.
    Anblick gezeigt_;
    bool pruefungGeplant_ = false;
};

}  // namespace zyklora::plattform
