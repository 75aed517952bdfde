#pragma once

#include <QFont>

class QAbstractButton;
class QAbstractItemView;
class QAbstractScrollArea;
class QWidget;

namespace zyklora::plattform {

/// The one measure of what an operator taps on the panel's own dialogs and input panels: the
/// screen width the page is scaled for (Panel.ini Resolution=, the process variable
/// "parameter<.aufloesung>") over 800, so a key is 48 px high at 800 and 61 and 77 px at 1024
/// and 1280; fonts and spacings scale with it.
class Bedienmass {
  public:
    /// The width every measure below is given for.
    static constexpr int Grundbreite = 800;
    /// The least height of a key at the base width, in pixels.
    static constexpr int Tastenhoehe = 48;

    /// The measure of `aufloesung` (800 … 1280; another value counts as 1280, as the settings do).
    explicit Bedienmass(int aufloesung);
    /// The measure of the panel now shown: its resolution variable, 1280 when none can be read.
    static Bedienmass aktuell();

    int aufloesung() const { return aufloesung_; }
    /// Resolution over the base width: 1, 1.28, 1.6.
    double faktor() const { return static_cast<double>(aufloesung_) / Grundbreite; }
    /// `grund` pixels at the base width, at this resolution (rounded).
    int pixel(int grund) const;
    /// The least height (and width) of a key.
    int taste() const { return pixel(Tastenhoehe); }
    /// The page's font at `grundPunkte` at the base width, scaled.
    QFont schrift(float grundPunkte) const;

    /// Makes `knopf` at least a key high and `breite` keys wide, in the key font.
    void tasteAnpassen(QAbstractButton& knopf, double breite = 1.0) const;
    /// Every button of `dialog` a key high and two wide, its texts in the dialog font.
    void dialogAnpassen(QWidget& dialog) const;
    /// A list a finger scrolls: in the dialog font, its scroll bars as `leistenAnpassen` makes
    /// them.
    void listeAnpassen(QAbstractItemView& liste) const;
    /// The scroll bars of `flaeche` half a key wide, for a finger.
    void leistenAnpassen(QAbstractScrollArea& flaeche) const;
    /// `dialog` `breite` × `hoehe` pixels at the base width, scaled, but no larger than the
    /// panel's window (the screen without one) leaves room for.
    void groesseSetzen(QWidget& dialog, int breite, int hoehe) const;

    /// The panel's window (the top-level window holding the page's footer), or null.
    static QWidget* panelFenster();

  private:
    int aufloesung_;
};

}  // namespace zyklora::plattform
