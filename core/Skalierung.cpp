/*
 * Fits a page designed for one screen resolution to the one configured for the panel.
 * HoleAufloesung works out the resolution, the factors, the pixel size and the Arabisch flag and
 * leaves them in module state. PosObjekt reads that state for the control it is given, so it must
 * run afterwards: the state starts at zero. Both go through a trap statement by statement, so a
 * failing step is reported, its target keeps its former value and the next step still runs.
 */
#include "core/Skalierung.h"

#include <cctype>
#include <cmath>

#include "core/Dienste.h"
#include "core/Trap.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"

namespace zyklora {

using plattform::gross;

namespace MGlobal {
int16_t Aufloesung = 0;
std::string AufloesungStr;
float FaktorX = 0;
float FaktorY = 0;
float TwipsProPixelX = 0;
float TwipsProPixelY = 0;
bool Arabisch = false;
}  // namespace MGlobal

namespace {

using plattform::LaufzeitFehler;
using plattform::Wert;

// Screen heights of the supported widths; 0 for a width not in the table.
int16_t hoeheZurBreite(int breite) {
    switch (breite) {
        case 800:
            return 600;
        case 1024:
            return 768;
        case 1280:
            return 1024;
        default:
            return 0;
    }
}

// Single-precision division as the layout arithmetic does it; a zero divisor is error 11.
float geteilt(float a, float b) {
    // Float division by zero would quietly give infinity or NaN, so the error is raised by hand.
    if (b == 0.0f) throw LaufzeitFehler::klassisch(plattform::fehler::DivisionDurchNull, "Zyklora");
    return a / b;
}

// Int: rounds down to the next whole number.
float ganz(float wert) {
    // Infinity and NaN pass through floor unchanged, so they are stopped here before they can
    // become a size or position.
    if (!std::isfinite(wert))
        throw LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora");
    return std::floor(wert);
}

}  // namespace

void HoleAufloesung(const int16_t& entwurfBreite, const plattform::Seitencontainer& bildschirm) {
    using namespace MGlobal;
    Trap trap("HoleAufloesung");
    int16_t entwurfHoehe = 0;
    trap([&] { entwurfHoehe = hoeheZurBreite(entwurfBreite); });
    trap([&] { Aufloesung = Variablen().lesen("parameter<.aufloesung>").alsInteger(); });
    // Never enlarged, never below 800; a missing value (0) falls back to the design width.
    if (trap.test([&] { return Aufloesung > entwurfBreite || Aufloesung < 800; }))
        trap([&] { Aufloesung = entwurfBreite; });
    trap([&] { AufloesungStr = std::to_string(Aufloesung); });
    trap([&] { TwipsProPixelX = bildschirm.twipsProPixelX(); });
    trap([&] { TwipsProPixelY = bildschirm.twipsProPixelY(); });
    trap([&] {
        if (entwurfBreite == 0)
            throw LaufzeitFehler::klassisch(plattform::fehler::DivisionDurchNull, "Zyklora");
        // A design width of 1280 and a configured 1024 give 0.8, while the height factor below
        // becomes 768 / 1024 = 0.75; the axes differ, hence two factors.
        FaktorX = static_cast<float>(static_cast<double>(Aufloesung) / entwurfBreite);
    });
    if (trap.test([&] { return hoeheZurBreite(Aufloesung) != 0; })) {
        trap([&] {
            if (entwurfHoehe == 0)
                throw LaufzeitFehler::klassisch(plattform::fehler::DivisionDurchNull, "Zyklora");
            FaktorY =
                static_cast<float>(static_cast<double>(hoeheZurBreite(Aufloesung)) / entwurfHoehe);
        });
    }
    trap([&] { Arabisch = Variablen().lesen("Ch-1.param_client<.arabisch>").alsBoolean(); });
}

void PosObjekt(plattform::Steuerelement& Objekt, const float& Hoehe, const float& Links,
               const float& Oben, const float& Breite, const int16_t& SchriftAnpassen,
               const int16_t& MinSchrift, const int16_t& EntwurfAufloesung,
               const int16_t& EntwurfTwipsX, const int16_t& EntwurfTwipsY,
               const int16_t& NichtSpiegeln) {
    using namespace MGlobal;
    Trap trap("PosObjekt");
    float KorrX = 0, KorrY = 0;
    // Equals the pixel size when screen and design agree: 15 * 15 / 15 = 15. A design value of 0
    // is error 11 and leaves the correction at 0, so rescaling on that axis fails too and the
    // control keeps its geometry there.
    trap([&] { KorrX = geteilt(TwipsProPixelX * TwipsProPixelX, EntwurfTwipsX); });
    trap([&] { KorrY = geteilt(TwipsProPixelY * TwipsProPixelY, EntwurfTwipsY); });

    if (SchriftAnpassen == -1) {
        int16_t groesse = 0;
        trap([&] { groesse = Objekt.eigenschaft("Font.Size").alsInteger(); });
        // At the design resolution the size is kept and MinSchrift is not applied. Otherwise a
        // size of 12 at FaktorY 0.75 gives 9, which a MinSchrift of 10 lifts to 10.
        if (trap.test([&] { return Aufloesung != EntwurfAufloesung; })) {
            // Scaled from the font's own size, not from the rounded one.
            trap([&] {
                groesse =
                    Wert(ganz(FaktorY * Objekt.eigenschaft("Font.Size").alsSingle())).alsInteger();
            });
            if (trap.test([&] { return groesse < MinSchrift; }))
                trap([&] { groesse = MinSchrift; });
        }
        // This class takes its size as part of a font class name, such as LSU9, instead of through
        // Font.Size.
        if (trap.test([&] { return gross(Objekt.klassenName()) == "VWSINDEX"; })) {
            trap([&] {
                Objekt.setzeEigenschaft("FontClass", Wert("LSU" + std::to_string(groesse)));
            });
            if (trap.test([&] {
                    if (NichtSpiegeln != 0 || !Arabisch) return false;
                    // Only 0 to 2 are shifted, to 3 to 5, so a second call does not shift the
                    // value again.
                    int16_t a = Objekt.eigenschaft("Alignment").alsInteger();
                    return a >= 0 && a <= 2;
                }))
                trap([&] {
                    Objekt.setzeEigenschaft("Alignment",
                                            Wert(static_cast<int16_t>(
                                                Objekt.eigenschaft("Alignment").alsInteger() + 3)));
                });
        } else {
            trap([&] { Objekt.setzeEigenschaft("Font.Size", Wert(static_cast<float>(groesse))); });
        }
    }

    // Height, Left, Top, Width, in this order; each snaps down to a whole pixel.
    auto geometrie = [&](const float& v, float faktor, const float& korr, const float& pixel,
                         auto lesen, auto setzen) {
        // 0 stands for rescaling, so the arguments cannot ask for position 0 itself.
        if (v != 0) {
            trap([&] { setzen(v); });
        } else if (trap.test([&] { return Aufloesung != EntwurfAufloesung; })) {
            // 1000 twips at factor 0.8 and 15 twips per pixel: 800 / 15 = 53.3, rounded down to 53
            // pixels, set as 795. The input is the control's current value, so a second call would
            // scale it again, from 795 to 630.
            trap([&] { setzen(pixel * ganz(geteilt(lesen() * faktor, korr))); });
        }
    };
    geometrie(
        Hoehe, FaktorY, KorrY, TwipsProPixelY, [&] { return Objekt.Height(); },
        [&](float t) { Objekt.setHeight(t); });
    geometrie(
        Links, FaktorX, KorrX, TwipsProPixelX, [&] { return Objekt.Left(); },
        [&](float t) { Objekt.setLeft(t); });
    geometrie(
        Oben, FaktorY, KorrY, TwipsProPixelY, [&] { return Objekt.Top(); },
        [&](float t) { Objekt.setTop(t); });
    geometrie(
        Breite, FaktorX, KorrX, TwipsProPixelX, [&] { return Objekt.Width(); },
        [&](float t) { Objekt.setWidth(t); });
}

}  // namespace zyklora
