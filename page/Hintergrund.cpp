#include "page/Hintergrund.h"

#include <cmath>

#include "core/Dateien.h"
#include "core/Dienste.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "core/Zyklora.h"
#include "platform/LaufzeitFehler.h"

namespace zyklora {

namespace {

using plattform::Wert;

constexpr int32_t Weiss = 0xFFFFFF;
constexpr int32_t Grau = 0x808080;
constexpr int32_t Schwarz = 0x000000;

// Y2 - 15 in 16-bit arithmetic: below -32753 it overflows.
float minus15(int16_t y) {
    if (y < -32768 + 15)
        throw plattform::LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora");
    return static_cast<float>(static_cast<int16_t>(y - 15));
}

// Middle of the gap between the setpoint field of row i and that of the next row.
float mitteUnter(const Zyklora& s, int i) {
    const plattform::VWSVarIn& a = Zyklora::kind(s.Sollwert, i);
    const plattform::VWSVarIn& b = Zyklora::kind(s.Sollwert, i + 1);
    const float unten = a.Top() + a.Height();
    return unten + (b.Top() - unten) / 2;
}

}  // namespace

void Hintergrund::Rahmen(Zyklora& s, const Wert& x1, const Wert& y1, const Wert& X2,
                         const int16_t& Y2) {
    Trap trap("Rahmen");
    plattform::Zeichenflaeche& f = s.container().flaeche();
    auto d = [](const Wert& w) { return w.alsDouble(); };
    auto sp = [](double v) { return static_cast<float>(v); };
    trap([&] { f.Box(sp(d(x1)), sp(d(y1)), sp(d(X2)), sp(d(y1) + 15), Weiss); });
    trap([&] { f.Box(sp(d(x1)), minus15(Y2), sp(d(X2)), Y2, Grau); });
    trap([&] { f.Line(sp(d(x1)), sp(d(y1)), sp(d(x1)), Y2, Weiss); });
    trap([&] { f.Line(sp(d(x1) + 15), sp(d(y1)), sp(d(x1) + 15), minus15(Y2), Weiss); });
    trap([&] { f.Line(sp(d(X2) - 15), sp(d(y1) + 15), sp(d(X2) - 15), Y2, Grau); });
    trap([&] { f.Line(sp(d(X2) - 30), sp(d(y1) + 30), sp(d(X2) - 30), Y2, Grau); });
}

void Hintergrund::Zeichnen(Zyklora& s) {
    using namespace MGlobal;
    Trap trap("UserControl_Show");
    plattform::Zeichenflaeche& f = s.container().flaeche();
    const float mitte = 9600 * FaktorX;
    bool hintergrundGrafik = false;
    trap([&] { f.setAutoRedraw(true); });
    if (trap.test([&] {
            hintergrundGrafik =
                Variablen().lesen("Ch-1.param_client<.hintergrundgrafik>").alsBoolean();
            return hintergrundGrafik;
        })) {
        trap([&] { f.setPicture(HoleBild("Standard\\service_" + AufloesungStr + ".bmp")); });
    } else {
        trap([&] {
            s.Rahmen(Wert(int16_t{0}), Wert(2235 * FaktorY), Wert(19200 * FaktorX),
                     Wert(static_cast<double>(13695 * FaktorY)).alsInteger());
        });
    }
    trap([&] { f.setDrawWidth(1); });
    trap([&] { f.setDrawMode(13); });
    trap([&] { f.setDrawStyle(2); });
    for (int i = 1; i <= 15; ++i)
        trap([&] {
            const float y = mitteUnter(s, i);
            f.Line(Zyklora::kind(s.Beschriftung, i).Left(), y, mitte, y, Schwarz);
        });
    for (int i = 21; i <= 27; ++i)
        trap([&] {
            const float y = mitteUnter(s, i);
            const plattform::VWSIndex& e = Zyklora::kind(s.Einheit, i);
            f.Line(mitte, y, e.Left() + e.Width(), y, Schwarz);
        });
    trap([&] {
        const plattform::VWSVarIn& a = Zyklora::kind(s.Sollwert, 21);
        const plattform::VWSVarIn& b = Zyklora::kind(s.Sollwert, 22);
        const float y =
            Zyklora::kind(s.Sollwert, 33).Top() - std::floor((b.Top() - a.Top() - a.Height()) / 2);
        const plattform::VWSIndex& e = Zyklora::kind(s.Einheit, 25);
        f.Line(mitte, y, e.Left() + e.Width(), y, Schwarz);
    });
    trap([&] { f.setDrawStyle(0); });
    trap([&] { f.setAutoRedraw(false); });
}

}  // namespace zyklora
