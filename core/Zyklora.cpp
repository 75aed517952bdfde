/*
 * Builds the preset page from its design list, connects the children's events to the page and
 * keeps its state, from scaling through to storing changed limits. The constructor creates the
 * children and registers callbacks, UserControl_Initialize then reads module and machine names,
 * scales the layout and loads the row formats. Most event handlers and display methods only pass
 * the page itself on to functions in other namespaces, which work on its public members.
 * IniSchreiben carries changed limits from ZeilenDef into the shared preset records, writes them
 * out and takes the result back. Rows are addressed by one index across the arrays, and
 * Zeilenschluessel decides which rows have a record.
 */
#include "core/Zyklora.h"

#include <charconv>
#include <cmath>

#include "config/PresetDatenbank.h"
#include "config/Profilwerte.h"
#include "core/Dateien.h"
#include "core/Dienste.h"
#include "core/Fehlerbericht.h"
#include "core/Seitenentwurf.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "editing/Fusszeilenbefehle.h"
#include "editing/Grenzeingabe.h"
#include "editing/Sollwerteingabe.h"
#include "editing/Werteuebertragung.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Hintergrund.h"
#include "page/Seitenaufbau.h"
#include "page/Zeilendarstellung.h"
#include "platform/LaufzeitFehler.h"

namespace zyklora {

using plattform::LaufzeitFehler;
using plattform::Wert;

namespace {

// Layout constants of the design screen.
constexpr int16_t EntwurfBreite = 1280;
// Design twips per pixel, passed to PosObjekt for both axes. With EntwurfBreite this gives the
// 19200 used as page width below: 1280 * 15.
constexpr int16_t EntwurfTwips = 15;
constexpr int16_t MinSchrift = 8;
// -1 has all 16 bits set, so a bitwise not turns it into Nein and back.
constexpr int16_t Ja = -1;
constexpr int16_t Nein = 0;

}  // namespace

// Called from the kind template in the header. Because it never returns, kind can dereference the
// array slot right after the call without a further check.
void Zyklora::keinKind(int zeile) {
    throw LaufzeitFehler::klassisch(plattform::fehler::IndexAusserhalb, "Zyklora",
                                    "control index " + std::to_string(zeile));
}

// The counterpart for single children: objekt calls it on a null pointer and may then dereference
// without an else branch.
void Zyklora::keinObjekt() {
    throw LaufzeitFehler::klassisch(plattform::fehler::ObjektNichtGesetzt, "Zyklora");
}

// Runs in two phases: first each design entry is turned into a child and its pointer stored, then
// callbacks are registered on the children that exist. The container creates the children and the
// page keeps plain pointers, so nothing here deletes them. The callbacks capture this, which is
// why the destructor has to take each one back.
Zyklora::Zyklora(plattform::Seitencontainer& container) : container_(container) {
    for (const Entwurfselement& e : Seitenentwurf()) {
        const plattform::Entwurf& d = e.entwurf;
        switch (e.art) {
            case Kind::Header:
                Header = container.erzeugeHeader(d);
                break;
            case Kind::Fusszeile:
                Fußzeile = container.erzeugeFußzeile(d);
                break;
            case Kind::Eingabemaske:
                Eingabemaske = container.erzeugeEingabemaske(d);
                break;
            case Kind::IniEingabe:
                IniEingabe = container.erzeugeIniEingabe(d);
                break;
            case Kind::Feld:
                // The design entry's index is used directly as the array position. Entries must
                // stay within 0 to 2 for Feld and 0 to MaxZeile for the row arrays filled in the
                // cases below.
                Feld[d.index] = container.erzeugeFeld(d);
                break;
            case Kind::Label:
                Istwert[d.index] = container.erzeugeLabel(d);
                break;
            case Kind::VWSVarIn:
                Sollwert[d.index] = container.erzeugeVWSVarIn(d);
                break;
            case Kind::VWSLangSelect:
                VWLanguage = container.erzeugeVWSLangSelect(d);
                break;
            case Kind::VWSVarServer: {
                plattform::VWSVarServer* w = container.erzeugeVWSVarServer(d);
                // All three servers share one Kind, so the name picks the member. The last branch
                // takes any name other than the first two, so a further server in the design needs
                // a branch of its own before it.
                if (d.name == "DDZahlEmpfang_2")
                    DDZahlEmpfang_2 = w;
                else if (d.name == "DDZahlEmpfang_4")
                    DDZahlEmpfang_4 = w;
                else
                    DDZahlEmpfang_6 = w;
                break;
            }
            case Kind::VWSIndex: {
                plattform::VWSIndex* l = container.erzeugeVWSIndex(d);
                // Labels are told apart by name in the same way. The two headings are single
                // members and ignore the index, the other four names fill row arrays, with
                // DDEinheit as the fallback.
                if (d.name == "Überschrift1")
                    Überschrift1 = l;
                else if (d.name == "Überschrift2")
                    Überschrift2 = l;
                else if (d.name == "Beschriftung")
                    Beschriftung[d.index] = l;
                else if (d.name == "Einheit")
                    Einheit[d.index] = l;
                else if (d.name == "DDBeschriftung")
                    DDBeschriftung[d.index] = l;
                else
                    DDEinheit[d.index] = l;
                break;
            }
        }
    }
    container_.beiResize([this] { UserControl_Resize(); });
    // The children's events, each handled to its end before the next.
    for (int zeile = 1; zeile <= MaxZeile; ++zeile) {
        // The row arrays have gaps, so each slot is tested before use. Only the row index is
        // passed on; button, shift state and position are dropped.
        if (Sollwert[zeile])
            Sollwert[zeile]->beiMouseDown(
                [this](int16_t i, int16_t, int16_t, float, float) { Sollwert_MouseDown(i); });
        if (Beschriftung[zeile])
            Beschriftung[zeile]->beiMouseDown(
                [this](int16_t i, int16_t, int16_t, float, float) { Beschriftung_MouseDown(i); });
        if (Einheit[zeile])
            Einheit[zeile]->beiMouseDown(
                [this](int16_t i, int16_t, int16_t, float, float) { Einheit_MouseDown(i); });
    }
    // Single children are tested as well: a pointer stays null when the design has no entry for
    // it.
    if (Eingabemaske) {
        Eingabemaske->beiEingabeAenderung([this] { Eingabemaske_EingabeAenderung(); });
        Eingabemaske->beiEingabefertig([this] { Eingabemaske_Eingabefertig(); });
    }
    if (IniEingabe) {
        IniEingabe->beiEingabeFertig([this] { IniEingabe_EingabeFertig(); });
        IniEingabe->beiLostFocus([this] { IniEingabe_LostFocus(); });
    }
    if (Fußzeile) Fußzeile->beiTasteClick([this](int16_t taste) { Fußzeile_TasteClick(taste); });
    if (DDZahlEmpfang_2)
        DDZahlEmpfang_2->beiChange([this](const Wert& w) { DDZahlEmpfang_2_Change(w); });
    if (DDZahlEmpfang_4)
        DDZahlEmpfang_4->beiChange([this](const Wert& w) { DDZahlEmpfang_4_Change(w); });
    if (DDZahlEmpfang_6)
        DDZahlEmpfang_6->beiChange([this](const Wert& w) { DDZahlEmpfang_6_Change(w); });
}

// Mirrors the registrations in the constructor one by one. A callback added there needs its
// counterpart here, otherwise a child would call through a this pointer that no longer points to a
// page.
Zyklora::~Zyklora() {
    // The children outlive the page in their container: none may call back into it.
    container_.beiResize(nullptr);
    for (int zeile = 1; zeile <= MaxZeile; ++zeile) {
        if (Sollwert[zeile]) Sollwert[zeile]->beiMouseDown(nullptr);
        if (Beschriftung[zeile]) Beschriftung[zeile]->beiMouseDown(nullptr);
        if (Einheit[zeile]) Einheit[zeile]->beiMouseDown(nullptr);
    }
    if (Eingabemaske) {
        Eingabemaske->beiEingabeAenderung(nullptr);
        Eingabemaske->beiEingabefertig(nullptr);
    }
    if (IniEingabe) {
        IniEingabe->beiEingabeFertig(nullptr);
        IniEingabe->beiLostFocus(nullptr);
    }
    if (Fußzeile) Fußzeile->beiTasteClick(nullptr);
    for (plattform::VWSVarServer* w : {DDZahlEmpfang_2, DDZahlEmpfang_4, DDZahlEmpfang_6})
        if (w) w->beiChange(nullptr);
}

// The suffix must bring the closing bracket itself. With the designation "A1" and the suffix
// "_zeiten>" the result is "Ch1.A1_T_zeiten<.mA1_zeiten>". MaschinenBez has to be read before the
// first call, or the name is built with an empty designation.
std::string Zyklora::MaschinenVariable(const std::string& suffix) const {
    return "Ch1." + MaschinenBez + "_T_zeiten<.m" + MaschinenBez + suffix;
}

std::string Zyklora::TextSchluessel(int n) const {
    return "@" + OCXName + "." + MaschinenBez + "." + std::to_string(n);
}

std::string Zyklora::PresetDatenbank() const {
    return OCXName + "\\" + OCXName + ".mdb";
}

// Maps a row to its variable and the offset in it. Rows 1 to 16 give offsets 0 to 15 and rows 21
// to 28 give 0 to 7. Rows 31, 33 and 35 each have a variable of their own, ending in 1, 3 and 5,
// at offset 0. Any other index, including 0 and the gap from 17 to 20, yields nothing, and
// IniSchreiben skips such rows.
std::optional<std::pair<std::string, int16_t>> Zyklora::Zeilenschluessel(int zeile) const {
    if (zeile >= 1 && zeile <= 16)
        return std::pair(MaschinenVariable("_zeiten>"), static_cast<int16_t>(zeile - 1));
    if (zeile >= 21 && zeile <= 28)
        return std::pair(MaschinenVariable("_zaehler>"), static_cast<int16_t>(zeile - 21));
    // Only the odd rows have a key. The even numbers 2, 4 and 6 belong to the variables that
    // UserControl_Initialize assigns to the three DDZahlEmpfang servers.
    if (zeile == 31 || zeile == 33 || zeile == 35)
        return std::pair(MaschinenVariable("_ddzaehler_" + std::to_string(zeile - 30) + ">"),
                         int16_t{0});
    return std::nullopt;
}

// Rounds first and formats afterwards, so ties are settled by std::round: 2.0625 becomes 2062.5,
// then 2063, and comes out as "2.063". Infinite and NaN input raises an overflow error inside the
// trap.
std::string Zyklora::LimitStr(const double& Zahl) {
    Trap trap("LimitStr");
    std::string ergebnis;
    trap([&] {
        if (!std::isfinite(Zahl))
            throw LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora");
        // Halves away from zero, as the number pattern "0.000" rounds.
        const double gerundet = std::round(Zahl * 1000.0) / 1000.0;
        // A finite input can still overflow in the multiplication: 1e306 * 1000 is beyond the
        // range of a double and becomes infinite.
        if (!std::isfinite(gerundet))
            throw LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora");
        // Large enough for any finite double in fixed notation: up to 309 digits before the point,
        // plus sign, point and three decimals.
        char puffer[400];
        auto [ende, fehler] =
            std::to_chars(puffer, puffer + sizeof puffer, gerundet, std::chars_format::fixed, 3);
        if (fehler != std::errc())
            throw LaufzeitFehler::klassisch(plattform::fehler::Ueberlauf, "Zyklora");
        std::string s(puffer, ende);
        // Small negative values round to negative zero, for example -0.0002 to -0.2 and then -0.0,
        // which is formatted with its sign.
        if (s == "-0.000") s = "0.000";
        for (char& c : s)
            if (c == ',') c = '.';
        // Assigned as the last step, so an error on the way leaves the result empty instead of
        // half built.
        ergebnis = s;
    });
    return ergebnis;
}

// Works in three passes: merge the operator's changes into the records, write the records to the
// database, then load the rows from the records again and renew their limits. The positions found
// in the first pass are kept for the third, so the key lookup runs once per row.
void Zyklora::IniSchreiben() {
    Trap trap("IniSchreiben");
    // Each row's record, or -1; rows without a key have none.
    std::array<int16_t, MaxZeile + 1> positionen{};
    // Only positions above 0 count as a record further down, so 0 is treated like -1.
    positionen.fill(-1);
    for (int zeile = 1; zeile <= MaxZeile; ++zeile) {
        const std::optional<std::pair<std::string, int16_t>> schluessel = Zeilenschluessel(zeile);
        if (!schluessel) continue;
        int16_t& position = positionen[static_cast<std::size_t>(zeile)];
        trap([&] { position = INI_Daten_Lesen(schluessel->first, schluessel->second); });
        if (position > 0) {
            trap([&] {
                // Only what the operator changed reaches the record: not what the page made of
                // it (an hours row's bound), nor a level it set only to lock an unused row.
                PresetDef& gespeichert = MService::PresetDefs[static_cast<std::size_t>(position)];
                const PresetDef& neu = ZeilenDef[zeile];
                const PresetDef& gebaut = ZeilenDefGebaut[zeile];
                // Copies one member if its value or its known flag differs from the built
                // definition. If Max was built as 100 and is now 80, the record gets 80; if it is
                // still 100, the record keeps its own value, even a different one. The known flag
                // is only ever added to the record here, not removed.
                auto uebernehmen = [&](auto PresetDef::*feld, PresetDef::Feld bit) {
                    if (neu.*feld == gebaut.*feld && neu.bekannt(bit) == gebaut.bekannt(bit))
                        return;
                    gespeichert.*feld = neu.*feld;
                    if (neu.bekannt(bit)) gespeichert.setzeBekannt(bit);
                };
                uebernehmen(&PresetDef::abs_min, PresetDef::Feld::abs_min);
                uebernehmen(&PresetDef::abs_max, PresetDef::Feld::abs_max);
                uebernehmen(&PresetDef::Min, PresetDef::Feld::Min);
                uebernehmen(&PresetDef::Max, PresetDef::Feld::Max);
                if (!neu.nurSeitenstufe) uebernehmen(&PresetDef::Pass, PresetDef::Feld::Pass);
            });
        }
    }
    // Starts as false, so a write that fails with an error counts as not stored, just like one
    // that returns false.
    bool gespeichert = false;
    trap([&] { gespeichert = INI_Datenbank_Schreiben(PresetDatenbank(), "alle"); });
    // The rows hold what the database holds: a change it refused is not enforced on the page.
    for (int zeile = 1; zeile <= MaxZeile; ++zeile) {
        if (!Zeilenschluessel(zeile)) continue;
        const int16_t position = positionen[static_cast<std::size_t>(zeile)];
        if (position > 0) {
            trap([&] {
                // Level and marker are saved before the takeover, because it works on this same
                // row and may replace them. They are put back afterwards so that a level set only
                // by the page survives storing.
                const bool seitenstufe = ZeilenDef[zeile].nurSeitenstufe;
                const int16_t stufe = ZeilenDef[zeile].Pass;
                Seitenaufbau::Uebernehmen(*this, zeile,
                                          MService::PresetDefs[static_cast<std::size_t>(position)]);
                if (seitenstufe) {
                    ZeilenDef[zeile].Pass = stufe;
                    ZeilenDef[zeile].nurSeitenstufe = true;
                }
            });
        }
        // Runs for each row with a key, even if no record was found, and in a step separate from
        // the takeover above.
        trap([&] { Seitenaufbau::Grenzen(*this, zeile); });
    }
    // Reported once, after the rows have been reset, so the page already shows the state the
    // message describes.
    if (!gespeichert)
        trap([&] {
            MGlobal::Meldung(Meldungstext(GrenzenNichtGespeichert,
                                          "The new limits could not be stored in the preset "
                                          "database. The page keeps the limits the database "
                                          "holds."));
        });
}

// The order matters: the module name and the machine number come first, then the designation, then
// the variables and text keys built from them. Scaling follows, and the row formats come last
// because they adjust positions that are already scaled.
void Zyklora::UserControl_Initialize() {
    using namespace MGlobal;
    Trap trap("UserControl_Initialize");
    trap([&] { OCXName = HoleOCXNamen(); });
    trap([&] {
        int16_t status = 0;
        Variablen().schreiben("Ch-1.intern<.ocxname>", Wert(OCXName), status);
    });
    // The number selects the key of the next read: machine 2 leads to
    // "parameter<.maschinenbez_2>".
    trap([&] { Maschine = Variablen().lesen("Ch-1.intern<.aktuelle_maschine>").alsInteger(); });
    trap([&] {
        MaschinenBez = Variablen()
                           .lesen("parameter<.maschinenbez_" + std::to_string(Maschine) + ">")
                           .alsString();
    });
    trap([&] { Geaendert = false; });
    trap([&] { GrenzModus = false; });
    trap([&] { OkEscAktiv = false; });
    trap([&] { Eingabemaske->setMaskeAktiv(false); });
    trap([&] { Eingabemaske->setVisible(false); });
    trap([&] { IniEingabe->setIniAktiv(false); });
    trap([&] { IniEingabe->setVisible(false); });
    trap([&] { EingabeErlaubt = Umgebung().Bedienung(); });
    trap([&] { PasswortStufe = Variablen().lesen("Ch-1.intern<.passwort>").alsInteger(); });
    // These keys need MaschinenBez, which was read above; the DDZahlEmpfang handlers pass on the
    // same numbers 2, 4 and 6.
    trap([&] { DDZahlEmpfang_2->setVariable(MaschinenVariable("_ddzaehler_2>")); });
    trap([&] { DDZahlEmpfang_4->setVariable(MaschinenVariable("_ddzaehler_4>")); });
    trap([&] { DDZahlEmpfang_6->setVariable(MaschinenVariable("_ddzaehler_6>")); });
    trap([&] { Überschrift1->setTextSchluessel(TextSchluessel(0)); });
    trap([&] { Überschrift2->setTextSchluessel(TextSchluessel(1)); });
    // Keys count from 1 and element 0 stays unused. The light grey has three equal channels, so
    // its byte order makes no difference.
    for (int taste = 1; taste <= 11; ++taste) trap([&] { TastenFarbe[taste] = 0xC0C0C0; });
    // Must come before the sizes below, which are multiplied by FaktorX and FaktorY.
    trap([&] { HoleAufloesung(EntwurfBreite, container_); });
    // Design height in twips: 1024 pixels * 15. UserControl_Resize repeats the same two products,
    // so a change here has to be made there too.
    trap([&] { container_.setHeight(FaktorY * 15360); });
    trap([&] { container_.setWidth(FaktorX * 19200); });

    // Every child scaled: a nonzero value is set as it is, 0 rescales the child's own.
    auto pos = [&](plattform::Steuerelement* objekt, float hoehe, float links, float oben,
                   float breite, bool schrift) {
        // A child the design does not contain arrives as a null pointer. It is turned into a
        // runtime error here, because PosObjekt is given a dereferenced object.
        trap([&] {
            if (objekt == nullptr)
                throw LaufzeitFehler::klassisch(plattform::fehler::ObjektNichtGesetzt, "Zyklora");
            PosObjekt(*objekt, hoehe, links, oben, breite, schrift ? Ja : Nein, MinSchrift,
                      EntwurfBreite, EntwurfTwips, EntwurfTwips, Nein);
        });
    };
    // The footer ends flush with the page: 13740 + 1620 = 15360, the design height.
    pos(Fußzeile, 1620 * FaktorY, 0, 13740 * FaktorY, 19200 * FaktorX, false);
    pos(Header, 1560 * FaktorY, 0, 0, 19200 * FaktorX, false);
    pos(Überschrift1, 0, 0, 0, 0, true);
    pos(Überschrift2, 0, 0, 0, 0, true);
    pos(IniEingabe, 0, 0, 0, 0, false);
    pos(Eingabemaske, 0, 0, 0, 0, false);
    // The same 27 rows for which Zeilenschluessel returns a key. A new row with a record has to be
    // added in both places.
    for (int zeile : {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                      15, 16, 21, 22, 23, 24, 25, 26, 27, 28, 31, 33, 35}) {
        pos(Beschriftung[zeile], 0, 0, 0, 0, true);
        pos(Sollwert[zeile], 0, 0, 0, 0, true);
        pos(Einheit[zeile], 0, 0, 0, 0, true);
    }
    // Rows 32, 34 and 36 show a value in a label instead of a setpoint field, so they are
    // positioned through their own arrays.
    for (int zeile : {32, 34, 36}) pos(Istwert[zeile], 0, 0, 0, 0, true);
    for (int zeile : {32, 34, 36}) pos(DDBeschriftung[zeile], 0, 0, 0, 0, true);
    for (int zeile : {32, 34, 36}) pos(DDEinheit[zeile], 0, 0, 0, 0, true);
    pos(Feld[1], 0, 0, 0, 0, false);
    pos(Feld[2], 0, 0, 0, 0, false);

    // The horizontal divider starts two pixels inside the vertical one.
    trap([&] { Feld[2]->setLeft(Feld[1]->Left() + Feld[1]->Width() - 2 * TwipsProPixelY); });
    trap([&] {
        Mit3DD = LoadIniBoolean("Machine1", "ZykloraWith3DD", "Parameter\\Program.ini", Ja, Nein);
    });
    // The third pair is made of row 35 with its setpoint and row 36 with its displayed value, and
    // both appear or disappear together. Access through kind turns an empty slot into error 9
    // instead of a null dereference.
    trap([&] { kind(Beschriftung, 35).setVisible(Mit3DD); });
    trap([&] { kind(DDBeschriftung, 36).setVisible(Mit3DD); });
    trap([&] { kind(Sollwert, 35).setVisible(Mit3DD); });
    trap([&] { kind(Istwert, 36).setVisible(Mit3DD); });
    trap([&] { kind(Einheit, 35).setVisible(Mit3DD); });
    trap([&] { kind(DDEinheit, 36).setVisible(Mit3DD); });

    // Element 0 of ZeilenFormat stays unused. For machine 3 and row 5 the value comes from section
    // "Machine3", key "ZykloraFormat5".
    for (int i = 1; i <= 16; ++i) {
        trap([&] {
            ZeilenFormat[i] = LoadIniInteger("Machine" + std::to_string(Maschine),
                                             "ZykloraFormat" + std::to_string(i),
                                             "Parameter\\Program.ini", Ja, Nein);
        });
        // Anything outside 1 to 3 falls back to format 1, including the initial 0 that remains if
        // nothing could be loaded.
        if (trap.test([&] { return ZeilenFormat[i] < 1 || ZeilenFormat[i] > 3; }))
            trap([&] { ZeilenFormat[i] = 1; });
        if (trap.test([&] { return ZeilenFormat[i] == 2 || ZeilenFormat[i] == 3; })) {
            // The long-time formats show minutes or hours in a narrower field with a wider unit.
            trap([&] { kind(Sollwert, i).setWidth(945 * FaktorX); });
            trap([&] { kind(Sollwert, i).setAnzeigeSkalierung(0); });
            // The left edge moves by 825 design twips, or 55 pixels, and the width grows by the
            // same amount, so the right edge stays where it was. The values read here are already
            // scaled, hence only the offset is multiplied by FaktorX.
            trap([&] { kind(Einheit, i).setLeft(kind(Einheit, i).Left() - 825 * FaktorX); });
            trap([&] { kind(Einheit, i).setWidth(kind(Einheit, i).Width() + 825 * FaktorX); });
        }
    }
}

// The factors come from MGlobal and not from the container's new size, so repeated calls set the
// same values.
void Zyklora::UserControl_Resize() {
    Trap trap("UserControl_Resize");
    // Whatever size the host gives, the page keeps its scaled design size.
    trap([&] { container_.setHeight(MGlobal::FaktorY * 15360); });
    trap([&] { container_.setWidth(MGlobal::FaktorX * 19200); });
}

void Zyklora::UserControl_Show() {
    Seitenaufbau::UserControl_Show(*this);
}

void Zyklora::EingabeDarstellen(const bool& MitGruen) {
    Zeilendarstellung::EingabeDarstellen(*this, MitGruen);
}

void Zyklora::FußzeileFreigabe(const bool& Freigabe) {
    Fusszeilensteuerung::FußzeileFreigabe(*this, Freigabe);
}

void Zyklora::Rahmen(const Wert& x1, const Wert& y1, const Wert& X2, const int16_t& Y2) {
    Hintergrund::Rahmen(*this, x1, y1, X2, Y2);
}

void Zyklora::WerteLesen() {
    Werteuebertragung::WerteLesen(*this);
}

// The return value must not be ignored: on false the entries are still pending, and
// WerteNichtGeschrieben is there to tell the operator.
bool Zyklora::WerteSchreiben() {
    return Werteuebertragung::WerteSchreiben(*this);
}

// Brings up OK and ESC before the message that asks the operator to use them. The trap carries the
// name of the footer key handler, not of this method.
void Zyklora::WerteNichtGeschrieben() {
    Trap trap("Fußzeile_TasteClick");
    trap([&] { Sollwerteingabe::OkEscZeigen(*this); });
    trap([&] {
        MGlobal::Meldung(Meldungstext(NichtGeschrieben,
                                      "The values could not be written to the machine. They are "
                                      "still pending: OK tries again, ESC reads the machine's "
                                      "values back."));
    });
}

// Falls back to the given text in three cases: the lookup raises a LaufzeitFehler, which includes
// a missing VWLanguage, the text is empty, or it begins with '@' like an unresolved key. The empty
// test has to come first because the second one reads the first character. Other exception types
// pass through.
std::string Zyklora::Meldungstext(const char* schluessel, const std::string& ersatz) const {
    std::string text;
    try {
        text = objekt(VWLanguage).text(schluessel);
    } catch (const LaufzeitFehler&) {
    }
    return text.empty() || text[0] == '@' ? ersatz : text;
}

// The range is checked before the array is touched, so any index may be passed, and 0 yields
// false. DefinitionenGelesen applies to the page as a whole: while it is false, no row counts as
// known, whatever its flags say.
bool Zyklora::ZeileBekannt(int zeile) const {
    if (zeile < 1 || zeile > MaxZeile) return false;
    const PresetDef& d = ZeilenDef[static_cast<std::size_t>(zeile)];
    return DefinitionenGelesen && d.grenzenBekannt() && d.bekannt(PresetDef::Feld::Pass);
}

// From here on the handlers registered in the constructor pass the page and the event's data on.
// They keep no state of their own, so behaviour is changed in the functions they call.
void Zyklora::Sollwert_MouseDown(int16_t index) {
    Sollwerteingabe::Sollwert_MouseDown(*this, index);
}
void Zyklora::Eingabemaske_EingabeAenderung() {
    Sollwerteingabe::Eingabemaske_EingabeAenderung(*this);
}
void Zyklora::Eingabemaske_Eingabefertig() {
    Sollwerteingabe::Eingabemaske_Eingabefertig(*this);
}
void Zyklora::IniEingabe_EingabeFertig() {
    Grenzeingabe::IniEingabe_EingabeFertig(*this);
}
void Zyklora::IniEingabe_LostFocus() {
    Grenzeingabe::IniEingabe_LostFocus(*this);
}
// Label and unit of a row lead to the same function; the text argument tells it which event it was
// called for.
void Zyklora::Beschriftung_MouseDown(int16_t index) {
    Grenzeingabe::Label_MouseDown(*this, "Beschriftung_MouseDown", index);
}
void Zyklora::Einheit_MouseDown(int16_t index) {
    Grenzeingabe::Label_MouseDown(*this, "Einheit_MouseDown", index);
}
void Zyklora::Fußzeile_TasteClick(int16_t taste) {
    Fusszeilenbefehle::Fußzeile_TasteClick(*this, taste);
}
// The number tells the shared function which server reported and equals the last digit of the
// variable assigned in UserControl_Initialize.
void Zyklora::DDZahlEmpfang_2_Change(const Wert& wert) {
    Fusszeilenbefehle::DDZahlEmpfang_Change(*this, 2, wert);
}
void Zyklora::DDZahlEmpfang_4_Change(const Wert& wert) {
    Fusszeilenbefehle::DDZahlEmpfang_Change(*this, 4, wert);
}
void Zyklora::DDZahlEmpfang_6_Change(const Wert& wert) {
    Fusszeilenbefehle::DDZahlEmpfang_Change(*this, 6, wert);
}

// Acts only if errors were counted and a reporter exists. Closing comes before reset, since
// CloseMe needs the object that reset gives up.
void Zyklora::UserControl_Terminate() {
    Trap trap("UserControl_Terminate");
    if (trap.test([&] { return MGlobal::FehlerAnzahl > 0 && MGlobal::Fehlermelder != nullptr; })) {
        trap([&] {
            if (MGlobal::Fehlermelder) MGlobal::Fehlermelder->CloseMe();
        });
        trap([&] { MGlobal::Fehlermelder.reset(); });
    }
}

// Returns a snapshot as name and value pairs: page state, shared MGlobal values and the
// container's size, followed by two arrays. The values are read at the time of the call, and later
// changes to the page need a new call.
std::vector<std::pair<std::string, Wert>> Zyklora::zustand() const {
    std::vector<std::pair<std::string, Wert>> z = {
        {"OCXName", Wert(OCXName)},
        {"Maschine", Wert(Maschine)},
        {"MaschinenBez", Wert(MaschinenBez)},
        {"PasswortStufe", Wert(PasswortStufe)},
        {"EingabeErlaubt", Wert(EingabeErlaubt)},
        {"Geaendert", Wert(Geaendert)},
        {"GrenzModus", Wert(GrenzModus)},
        {"OkEscAktiv", Wert(OkEscAktiv)},
        {"AktZeile", Wert(AktZeile)},
        {"AnzahlRechts", Wert(AnzahlRechts)},
        {"DefinitionenGelesen", Wert(DefinitionenGelesen)},
        {"Mit3DD", Wert(Mit3DD)},
        {"Aufloesung", Wert(MGlobal::Aufloesung)},
        {"AufloesungStr", Wert(MGlobal::AufloesungStr)},
        {"FaktorX", Wert(MGlobal::FaktorX)},
        {"FaktorY", Wert(MGlobal::FaktorY)},
        {"TwipsProPixelX", Wert(MGlobal::TwipsProPixelX)},
        {"TwipsProPixelY", Wert(MGlobal::TwipsProPixelY)},
        {"Arabisch", Wert(MGlobal::Arabisch)},
        {"FehlerAnzahl", Wert(MGlobal::FehlerAnzahl)},
        {"Width", Wert(container_.Width())},
        {"Height", Wert(container_.Height())},
    };
    // The page counts formats from 1 and the exported array from 0, so ZeilenFormat[1] lands in
    // element 0 and ZeilenFormat[16] in element 15. TastenFarbe is shifted the same way, with 11
    // elements.
    Wert formate = Wert::feld(plattform::WertTyp::Integer, 16);
    for (int i = 1; i <= 16; ++i)
        formate.setzeElement(static_cast<std::size_t>(i - 1), Wert(ZeilenFormat[i]));
    z.emplace_back("ZeilenFormat", formate);
    Wert farben = Wert::feld(plattform::WertTyp::Long, 11);
    for (int i = 1; i <= 11; ++i)
        farben.setzeElement(static_cast<std::size_t>(i - 1), Wert(TastenFarbe[i]));
    z.emplace_back("TastenFarbe", farben);
    return z;
}

}  // namespace zyklora
