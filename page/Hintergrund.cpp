/*
 * Paints the page's backdrop on the container's surface: picture or frame first, then dotted
 * separators on top. The separators take their positions from the setpoint, label and unit
 * controls, so these must have their final place and size before `Zeichnen` runs.
 */
#include "page/Hintergrund.h"

#include <cmath>
#include <vector>

#include "core/Dateien.h"
#include "core/Dienste.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "page/Bildnamen.h"
#include "platform/Farben.h"
#include "platform/LaufzeitFehler.h"

namespace zyklora {

namespace {

using plattform::Wert;
using namespace plattform::farbe;

// Y2 - 15 in 16-bit arithmetic: below -32753 it overflows.
float minus15(int16_t y) {
    // The subtraction itself runs in `int` and would not fail; the cast would wrap instead,
    // turning -32754 into 32767. The limit -32753 still passes and gives -32768.
    if (y < -32768 + 15)
        throw plattform::LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora");
    return static_cast<float>(static_cast<int16_t>(y - 15));
}

// Middle of the gap between the setpoint field of row i and that of the next row.
float mitteUnter(const Seitenkinder& k, int i) {
    // Row i + 1 must exist and lie below row i, so callers leave out the last row of a column. A
    // field at 3000 with height 400 and the next at 3600 give 3400 + 200 / 2 = 3500.
    const plattform::VWSVarIn& a = Seitenkinder::kind(k.Sollwert, i);
    const plattform::VWSVarIn& b = Seitenkinder::kind(k.Sollwert, i + 1);
    const float unten = a.Top() + a.Height();
    return unten + (b.Top() - unten) / 2;
}

}  // namespace

void Hintergrund::Rahmen(Seitenkinder& k, const Wert& x1, const Wert& y1, const Wert& X2,
                         const int16_t& Y2) {
    Trap trap("Rahmen");
    plattform::Zeichenflaeche& f = k.container.flaeche();
    auto d = [](const Wert& w) { return w.alsDouble(); };
    auto sp = [](double v) { return static_cast<float>(v); };
    trap([&] { f.Box(sp(d(x1)), sp(d(y1)), sp(d(X2)), sp(d(y1) + 15), Weiss); });
    trap([&] { f.Box(sp(d(x1)), minus15(Y2), sp(d(X2)), Y2, Grau); });
    trap([&] { f.Line(sp(d(x1)), sp(d(y1)), sp(d(x1)), Y2, Weiss); });
    // The inner lines are shortened at the corners, this one ending 15 above `Y2` and the grey
    // ones starting 15 and 30 below `y1`, so that white and grey meet in steps.
    trap([&] { f.Line(sp(d(x1) + 15), sp(d(y1)), sp(d(x1) + 15), minus15(Y2), Weiss); });
    trap([&] { f.Line(sp(d(X2) - 15), sp(d(y1) + 15), sp(d(X2) - 15), Y2, Grau); });
    trap([&] { f.Line(sp(d(X2) - 30), sp(d(y1) + 30), sp(d(X2) - 30), Y2, Grau); });
}

void Hintergrund::Zeichnen(Seitenkinder& k) {
    using namespace MGlobal;
    Trap trap("UserControl_Show");
    plattform::Zeichenflaeche& f = k.container.flaeche();
    const float mitte = 9600 * FaktorX;
    bool hintergrundGrafik = false;
    trap([&] { f.setAutoRedraw(true); });
    if (trap.test([&] {
            hintergrundGrafik =
                Variablen().lesen("Ch-1.param_client<.hintergrundgrafik>").alsBoolean();
            return hintergrundGrafik;
        })) {
        trap([&] { f.setPicture(HoleBild(Bildname::Hintergrund())); });
    } else {
        trap([&] {
            // `Y2` alone is narrowed to 16 bits, as `Rahmen` expects. The right edge at 19200 is
            // twice the 9600 of `mitte`, so the separators of both columns meet in the middle of
            // the frame.
            Rahmen(k, Wert(int16_t{0}), Wert(2235 * FaktorY), Wert(19200 * FaktorX),
                   Wert(static_cast<double>(13695 * FaktorY)).alsInteger());
        });
    }
    trap([&] { f.setDrawWidth(1); });
    trap([&] { f.setDrawMode(13); });
    // Set after the frame, which would otherwise come out in this style too, as `Rahmen` sets none
    // itself.
    trap([&] { f.setDrawStyle(2); });
    // A line under every row of each column but its last; the DD pairs get one above them.
    const std::vector<const Zeile*> zeiten = Zeilentabelle::zeilen(Zeilenart::Zeit);
    const std::vector<const Zeile*> zaehler = Zeilentabelle::zeilen(Zeilenart::Zaehler);
    // Written as `n + 1 < size()` because `size() - 1` would wrap to a huge unsigned value for an
    // empty list.
    for (std::size_t n = 0; n + 1 < zeiten.size(); ++n)
        trap([&] {
            const int i = zeiten[n]->nummer;
            const float y = mitteUnter(k, i);
            f.Line(Seitenkinder::kind(k.Beschriftung, i).Left(), y, mitte, y, Schwarz);
        });
    for (std::size_t n = 0; n + 1 < zaehler.size(); ++n)
        trap([&] {
            const int i = zaehler[n]->nummer;
            const float y = mitteUnter(k, i);
            const plattform::VWSIndex& e = Seitenkinder::kind(k.Einheit, i);
            f.Line(mitte, y, e.Left() + e.Width(), y, Schwarz);
        });
    // Between the first and the second DD pair, as far apart from the second as the counters
    // are from each other.
    trap([&] {
        // Relies on the row table holding a counter, a row numbered directly after it and two DD
        // setpoint rows. With counters at 3000 and 3601, height 400, half the gap is 100.5,
        // floored to 100; a second pair at 8000 puts the line at 7900.
        const int erster = zaehler.front()->nummer;
        const plattform::VWSVarIn& a = Seitenkinder::kind(k.Sollwert, erster);
        const plattform::VWSVarIn& b = Seitenkinder::kind(k.Sollwert, erster + 1);
        const int zweitesPaar = Zeilentabelle::zeilen(Zeilenart::DDSollwert)[1]->nummer;
        const float y = Seitenkinder::kind(k.Sollwert, zweitesPaar).Top() -
                        std::floor((b.Top() - a.Top() - a.Height()) / 2);
        const plattform::VWSIndex& e = Seitenkinder::kind(k.Einheit, erster);
        f.Line(mitte, y, e.Left() + e.Width(), y, Schwarz);
    });
    trap([&] { f.setDrawStyle(0); });
    trap([&] { f.setAutoRedraw(false); });
}

}  // namespace zyklora
