/*
 * Turns the events of the child controls, the container and the watched machine variables into
 * calls on the page's helper classes, which get the session, row definitions, footer, entry and
 * value state by reference. The constructor only connects handlers. UserControl_Initialize then
 * reads the machine and scales the children, and UserControl_Show reads definitions and values and
 * draws. A Routine object spans most handlers. Reported setpoint changes are collected in one flag
 * and read by faelligesLesen once no routine runs and no entry panel is open. Terminate and the
 * destructor cut the connections again.
 */
#include "module/Zyklora.h"

#include "config/Profilwerte.h"
#include "core/Dateien.h"
#include "core/Dienste.h"
#include "core/Fehlerbericht.h"
#include "core/Skalierung.h"
#include "core/Trap.h"
#include "editing/Fusszeilenbefehle.h"
#include "editing/Grenzeingabe.h"
#include "editing/Sollwerteingabe.h"
#include "editing/Vorschlaege.h"
#include "editing/Werteuebertragung.h"
#include "page/Fusszeilensteuerung.h"
#include "page/Hintergrund.h"
#include "page/Seitenaufbau.h"
#include "page/Zeilendarstellung.h"
#include "platform/Farben.h"
#include "platform/LaufzeitFehler.h"

namespace zyklora {

using plattform::LaufzeitFehler;
using plattform::Wert;

namespace {

// Layout constants of the design screen.
constexpr int16_t EntwurfBreite = 1280;
// Handed to PosObjekt for both directions. 1280 × 15 gives 19200, the unscaled page width used
// below, and the unscaled height 15360 is 1024 × 15.
constexpr int16_t EntwurfTwips = 15;
constexpr int16_t MinSchrift = 8;
// Truth values as 16-bit integers, -1 having all bits set, for the helpers that take an int16_t in
// place of a bool.
constexpr int16_t Ja = -1;
constexpr int16_t Nein = 0;

}  // namespace

// Connects handlers and reads nothing from the machine. Each handler captures `this`, so whatever
// is connected here needs its counterpart in the destructor. Children the container does not have
// are null and are skipped.
Zyklora::Zyklora(plattform::Seitencontainer& container) : kinder_(container) {
    Seitenkinder& k = kinder_;
    container.beiResize([this] { UserControl_Resize(); });
    // The children's events, each handled to its end before the next.
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        // The row number itself is the index into the child arrays, so a slot may be empty where a
        // row has no such control.
        const std::size_t z = static_cast<std::size_t>(zeile.nummer);
        if (k.Sollwert[z])
            k.Sollwert[z]->beiMouseDown(
                [this](int16_t i, int16_t, int16_t, float, float) { Sollwert_MouseDown(i); });
        // The handler passes on the index the control reports, not the loop's row, and drops
        // button, shift state and position. Labels and units lead to the limit entry, the setpoint
        // field to the value entry.
        if (k.Beschriftung[z])
            k.Beschriftung[z]->beiMouseDown(
                [this](int16_t i, int16_t, int16_t, float, float) { Beschriftung_MouseDown(i); });
        if (k.Einheit[z])
            k.Einheit[z]->beiMouseDown(
                [this](int16_t i, int16_t, int16_t, float, float) { Einheit_MouseDown(i); });
    }
    if (k.Eingabemaske) {
        k.Eingabemaske->beiEingabeAenderung([this] { Eingabemaske_EingabeAenderung(); });
        k.Eingabemaske->beiEingabefertig([this] { Eingabemaske_Eingabefertig(); });
        k.Eingabemaske->beiMaschinenwert([this] { Eingabemaske_Maschinenwert(); });
    }
    if (k.IniEingabe) {
        k.IniEingabe->beiEingabeFertig([this] { IniEingabe_EingabeFertig(); });
        k.IniEingabe->beiLostFocus([this] { IniEingabe_LostFocus(); });
    }
    if (k.Fußzeile) k.Fußzeile->beiTasteClick([this](int16_t taste) { Fußzeile_TasteClick(taste); });
    // Receivers are stored by pair number, not by row number. The pair is copied into the handler,
    // as the event delivers nothing but the new value.
    for (const Zeile* ist : Zeilentabelle::zeilen(Zeilenart::DDIstwert))
        if (plattform::VWSVarServer* w = k.DDZahlEmpfang[static_cast<std::size_t>(ist->ddPaar)])
            w->beiChange([this, paar = ist->ddPaar](const Wert& neu) { DDZahlEmpfang_Change(paar, neu); });
}

// Undoes the constructor's connections one by one and ends the watches of UserControl_Initialize.
// A new event connected above has to be cleared here too.
Zyklora::~Zyklora() {
    // The children outlive the page in their container: none may call back into it.
    Seitenkinder& k = kinder_;
    k.container.beiResize(nullptr);
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        const std::size_t z = static_cast<std::size_t>(zeile.nummer);
        if (k.Sollwert[z]) k.Sollwert[z]->beiMouseDown(nullptr);
        if (k.Beschriftung[z]) k.Beschriftung[z]->beiMouseDown(nullptr);
        if (k.Einheit[z]) k.Einheit[z]->beiMouseDown(nullptr);
    }
    if (k.Eingabemaske) {
        k.Eingabemaske->beiEingabeAenderung(nullptr);
        k.Eingabemaske->beiEingabefertig(nullptr);
        k.Eingabemaske->beiMaschinenwert(nullptr);
    }
    if (k.IniEingabe) {
        k.IniEingabe->beiEingabeFertig(nullptr);
        k.IniEingabe->beiLostFocus(nullptr);
    }
    if (k.Fußzeile) k.Fußzeile->beiTasteClick(nullptr);
    // Walks the whole array instead of the row table, so receivers are released whatever pair they
    // belong to.
    for (plattform::VWSVarServer* w : k.DDZahlEmpfang)
        if (w) w->beiChange(nullptr);
    // Does nothing more if UserControl_Terminate has already run, since the list of watches is
    // then empty.
    beobachtungBeenden();
}

// Called before new watches are set up, on terminate and from the destructor. An exception must
// not leave it: with noexcept that would end the process.
void Zyklora::beobachtungBeenden() noexcept {
    // The runtime outlives the page: no watch may call into a page that is gone.
    for (plattform::ProzessVariablen::Abo abo : abos_) {
        // The try stands inside the loop, so one watch that cannot be cancelled does not keep the
        // others alive.
        try {
            MGlobal::Variablen().abbestellen(abo);
        } catch (...) {
            // no runtime installed any more: nothing left to call the page
        }
    }
    // Emptying the list makes a repeated call harmless: no watch is cancelled twice.
    abos_.clear();
}

// Prepares the page before it is shown. The order matters: the machine number comes before the
// names built from it, the resolution before the first scaled size, and the general scaling before
// the special widths of the time rows.
void Zyklora::UserControl_Initialize() {
    using namespace MGlobal;
    Routine routine(*this);
    Trap trap("UserControl_Initialize");
    Sitzung& s = sitzung_;
    Seitenkinder& k = kinder_;
    trap([&] { s.OCXName = HoleOCXNamen(); });
    trap([&] {
        int16_t status = 0;
        Variablen().schreiben("Ch-1.intern<.ocxname>", Wert(s.OCXName), status);
    });
    // Read first because the next variable's name contains it: for machine 2 the description comes
    // from `parameter<.maschinenbez_2>`, and the time formats further down from the section
    // `Machine2`.
    trap([&] { s.Maschine = Variablen().lesen("Ch-1.intern<.aktuelle_maschine>").alsInteger(); });
    trap([&] {
        s.MaschinenBez = Variablen()
                             .lesen("parameter<.maschinenbez_" + std::to_string(s.Maschine) + ">")
                             .alsString();
    });
    trap([&] { eingabe_.Geaendert = false; });
    trap([&] { eingabe_.GrenzModus = false; });
    trap([&] { eingabe_.OkEscAktiv = false; });
    // Both entry panels start inactive as well as hidden. faelligesLesen asks for the active
    // state, not the visibility, before it reads values again.
    trap([&] { k.Eingabemaske->setMaskeAktiv(false); });
    trap([&] { k.Eingabemaske->setVisible(false); });
    trap([&] { k.IniEingabe->setIniAktiv(false); });
    trap([&] { k.IniEingabe->setVisible(false); });
    trap([&] { s.EingabeErlaubt = Umgebung().Bedienung(); });
    trap([&] { s.PasswortStufe = Variablen().lesen("Ch-1.intern<.passwort>").alsInteger(); });
    for (const Zeile* ist : Zeilentabelle::zeilen(Zeilenart::DDIstwert))
        trap([&] {
            Seitenkinder::objekt(k.DDZahlEmpfang[static_cast<std::size_t>(ist->ddPaar)])
                .setVariable(s.MaschinenVariable(ist->variable));
        });
    // The machine's setpoints as another panel (or the machine) changes them.
    beobachtungBeenden();
    // The previous watches were ended just before, so running Initialize again leaves no variable
    // watched twice. Each variable has one watch, and all of them lead to the same handler.
    for (const Sollwertvariable& v : Zeilentabelle::sollwertVariablen())
        trap([&] {
            // The delivered value is ignored. The change only marks the page as due, and the
            // values are then read again together.
            abos_.push_back(Variablen().beobachten(s.MaschinenVariable(v.variable),
                                                   [this](const Wert&) { Sollwertvariable_Change(); }));
        });
    trap([&] { k.Überschrift1->setTextSchluessel(s.TextSchluessel(0)); });
    trap([&] { k.Überschrift2->setTextSchluessel(s.TextSchluessel(1)); });
    // Keys count from 1, as in the footer's events; zustand() shifts them to an array starting at
    // 0.
    for (int taste = 1; taste <= 11; ++taste)
        trap([&] { fuss_.TastenFarbe[taste] = plattform::farbe::Hellgrau; });
    // Has to stay ahead of the lines that multiply by FaktorX or FaktorY, from the container's own
    // size to the time rows.
    trap([&] { HoleAufloesung(EntwurfBreite, k.container); });
    // Page size in twips times the factor: at a factor of 0.8 the width becomes 19200 × 0.8 =
    // 15360 and the height 15360 × 0.8 = 12288. UserControl_Resize sets the same products.
    trap([&] { k.container.setHeight(FaktorY * 15360); });
    trap([&] { k.container.setWidth(FaktorX * 19200); });

    // Every child scaled: a nonzero value is set as it is, 0 rescales the child's own.
    auto pos = [&](plattform::Steuerelement* objekt, float hoehe, float links, float oben,
                   float breite, bool schrift) {
        // A missing child is raised as the runtime's "object not set" error inside the trap
        // instead of being dereferenced.
        trap([&] {
            if (objekt == nullptr)
                throw LaufzeitFehler::klassisch(plattform::fehler::ObjektNichtGesetzt, "Zyklora");
            PosObjekt(*objekt, hoehe, links, oben, breite, schrift ? Ja : Nein, MinSchrift,
                      EntwurfBreite, EntwurfTwips, EntwurfTwips, Nein);
        });
    };
    // The footer ends exactly at the page's lower edge: 13740 + 1620 = 15360. Its left edge is
    // given as 0, which by the rule above means its own position, rescaled.
    pos(k.Fußzeile, 1620 * FaktorY, 0, 13740 * FaktorY, 19200 * FaktorX, false);
    pos(k.Header, 1560 * FaktorY, 0, 0, 19200 * FaktorX, false);
    pos(k.Überschrift1, 0, 0, 0, 0, true);
    pos(k.Überschrift2, 0, 0, 0, 0, true);
    pos(k.IniEingabe, 0, 0, 0, 0, false);
    pos(k.Eingabemaske, 0, 0, 0, 0, false);
    const std::vector<const Zeile*> istwerte = Zeilentabelle::zeilen(Zeilenart::DDIstwert);
    for (const Zeile& zeile : Zeilentabelle::alle()) {
        // Rows that are not setpoints are left to the loops over the actual values below, which
        // use different child arrays.
        if (!zeile.istSollwert()) continue;
        pos(k.Beschriftung[static_cast<std::size_t>(zeile.nummer)], 0, 0, 0, 0, true);
        pos(k.Sollwert[static_cast<std::size_t>(zeile.nummer)], 0, 0, 0, 0, true);
        pos(k.Einheit[static_cast<std::size_t>(zeile.nummer)], 0, 0, 0, 0, true);
    }
    for (const Zeile* z : istwerte) pos(k.Istwert[static_cast<std::size_t>(z->nummer)], 0, 0, 0, 0, true);
    for (const Zeile* z : istwerte)
        pos(k.DDBeschriftung[static_cast<std::size_t>(z->nummer)], 0, 0, 0, 0, true);
    for (const Zeile* z : istwerte)
        pos(k.DDEinheit[static_cast<std::size_t>(z->nummer)], 0, 0, 0, 0, true);
    pos(k.Feld[1], 0, 0, 0, 0, false);
    pos(k.Feld[2], 0, 0, 0, 0, false);

    // The horizontal divider starts two pixels inside the vertical one.
    trap([&] { k.Feld[2]->setLeft(k.Feld[1]->Left() + k.Feld[1]->Width() - 2 * TwipsProPixelY); });
    // Read from the section `Machine1` whichever machine is current, unlike the row formats below,
    // which use the current machine's section.
    trap([&] {
        s.Mit3DD = LoadIniBoolean("Machine1", "ZykloraWith3DD", "Parameter\\Program.ini", Ja, Nein);
    });
    // The third DD pair, setpoint and actual value, only when configured.
    const int soll = Zeilentabelle::zeilen(Zeilenart::DDSollwert)[2]->nummer;
    // The 3 is a pair number counted from 1, the [2] above a list position counted from 0. Both
    // mean the third pair.
    const int ist = Zeilentabelle::ddIstwert(3)->nummer;
    trap([&] { Seitenkinder::kind(k.Beschriftung, soll).setVisible(s.Mit3DD); });
    trap([&] { Seitenkinder::kind(k.DDBeschriftung, ist).setVisible(s.Mit3DD); });
    trap([&] { Seitenkinder::kind(k.Sollwert, soll).setVisible(s.Mit3DD); });
    trap([&] { Seitenkinder::kind(k.Istwert, ist).setVisible(s.Mit3DD); });
    trap([&] { Seitenkinder::kind(k.Einheit, soll).setVisible(s.Mit3DD); });
    trap([&] { Seitenkinder::kind(k.DDEinheit, ist).setVisible(s.Mit3DD); });

    for (const Zeile* zeile : Zeilentabelle::zeilen(Zeilenart::Zeit)) {
        const int i = zeile->nummer;
        // A reference into the session, so the value read and its correction below are what later
        // users of the row format see.
        int16_t& format = s.ZeilenFormat[static_cast<std::size_t>(i)];
        trap([&] {
            format = LoadIniInteger("Machine" + std::to_string(s.Maschine),
                                    "ZykloraFormat" + std::to_string(i), "Parameter\\Program.ini",
                                    Ja, Nein);
        });
        // Formats run from 1 to 3. Anything else, such as 0 or 7, becomes 1, which keeps the
        // normal field width.
        if (trap.test([&] { return format < 1 || format > 3; })) trap([&] { format = 1; });
        if (trap.test([&] { return format == 2 || format == 3; })) {
            // The long-time formats show minutes or hours in a narrower field with a wider unit.
            trap([&] { Seitenkinder::kind(k.Sollwert, i).setWidth(945 * FaktorX); });
            trap([&] { Seitenkinder::kind(k.Sollwert, i).setAnzeigeSkalierung(0); });
            trap([&] {
                // The unit moves left by the amount its width grows next, so its right edge stays
                // put. At factor 1, left 5000 and width 1000 become 4175 and 1825, both ending at
                // 6000. This must follow the general scaling, which would otherwise scale the
                // shift a second time.
                Seitenkinder::kind(k.Einheit, i).setLeft(Seitenkinder::kind(k.Einheit, i).Left() -
                                                         825 * FaktorX);
            });
            trap([&] {
                Seitenkinder::kind(k.Einheit, i).setWidth(
                    Seitenkinder::kind(k.Einheit, i).Width() + 825 * FaktorX);
            });
        }
    }
}

// Repeats the two products from UserControl_Initialize, so a change of the page's design size has
// to be made in both places.
void Zyklora::UserControl_Resize() {
    Trap trap("UserControl_Resize");
    // Whatever size the host gives, the page keeps its scaled design size.
    trap([&] { kinder_.container.setHeight(MGlobal::FaktorY * 15360); });
    trap([&] { kinder_.container.setWidth(MGlobal::FaktorX * 19200); });
}

void Zyklora::UserControl_Show() {
    Routine routine(*this);
    Trap trap("UserControl_Show");
    // Definitions and limits, footer configuration, row labels, the notice; values and row
    // display; background, frame and separators; then the footer keys.
    trap([&] { Seitenaufbau::DefinitionenLesen(sitzung_, zeilen_, kinder_); });
    // Read before the values, because WerteLesen is given the footer state as well as the
    // definitions.
    trap([&] { Fusszeilensteuerung::TastenLesen(sitzung_, fuss_, kinder_); });
    trap([&] { Seitenaufbau::Beschriftungen(sitzung_, zeilen_, kinder_); });
    trap([&] { Seitenaufbau::HinweisZeigen(zeilen_, stand_, kinder_); });
    trap([&] { WerteLesen(); });
    gezeigt_ = true;
    // `gezeigt_` is set just before, after the first reading. Until then faelligesLesen returns at
    // once and a reported change stays noted.
    trap([&] { EingabeDarstellen(false); });
    trap([&] { Hintergrund::Zeichnen(kinder_); });
    trap([&] { Fusszeilensteuerung::TastenZeigen(sitzung_, fuss_, kinder_); });
}

void Zyklora::IniSchreiben() {
    Routine routine(*this);
    Grenzeingabe::IniSchreiben(sitzung_, zeilen_, kinder_);
}

std::string Zyklora::LimitStr(const double& Zahl) {
    return Seitenaufbau::LimitStr(Zahl);
}

void Zyklora::EingabeDarstellen(const bool& MitGruen) {
    Zeilendarstellung::EingabeDarstellen(sitzung_, zeilen_, stand_, kinder_, MitGruen);
}

void Zyklora::FußzeileFreigabe(const bool& Freigabe) {
    Fusszeilensteuerung::FußzeileFreigabe(sitzung_, fuss_, kinder_, Freigabe);
}

void Zyklora::Rahmen(const Wert& x1, const Wert& y1, const Wert& X2, const int16_t& Y2) {
    Hintergrund::Rahmen(kinder_, x1, y1, X2, Y2);
}

void Zyklora::WerteLesen() {
    Routine routine(*this);
    Werteuebertragung::WerteLesen(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_);
}

// Changes reported while the write runs are only noted; the refresh waits until no routine is
// running, so it cannot alter the rows in the middle of a write.
bool Zyklora::WerteSchreiben() {
    Routine routine(*this);
    return Werteuebertragung::WerteSchreiben(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_);
}

void Zyklora::Sollwert_MouseDown(int16_t index) {
    Routine routine(*this);
    Sollwerteingabe::Sollwert_MouseDown(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_, index);
}
void Zyklora::Eingabemaske_EingabeAenderung() {
    Routine routine(*this);
    Sollwerteingabe::Eingabemaske_EingabeAenderung(eingabe_, kinder_);
}
void Zyklora::Eingabemaske_Eingabefertig() {
    Routine routine(*this);
    Sollwerteingabe::Eingabemaske_Eingabefertig(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_);
}
void Zyklora::Eingabemaske_Maschinenwert() {
    Routine routine(*this);
    Sollwerteingabe::Eingabemaske_Maschinenwert(sitzung_, zeilen_, fuss_, eingabe_, stand_,
                                                kinder_);
}
void Zyklora::IniEingabe_EingabeFertig() {
    Routine routine(*this);
    Grenzeingabe::IniEingabe_EingabeFertig(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_);
}
// Hands over the children alone and opens no Routine, so losing the focus does not by itself lead
// back to a waiting refresh.
void Zyklora::IniEingabe_LostFocus() {
    Grenzeingabe::IniEingabe_LostFocus(kinder_);
}
// Labels and units share one handler; the event's name is passed along to tell the two apart.
void Zyklora::Beschriftung_MouseDown(int16_t index) {
    Routine routine(*this);
    Grenzeingabe::Label_MouseDown(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_,
                                  "Beschriftung_MouseDown", index);
}
void Zyklora::Einheit_MouseDown(int16_t index) {
    Routine routine(*this);
    Grenzeingabe::Label_MouseDown(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_,
                                  "Einheit_MouseDown", index);
}
void Zyklora::Fußzeile_TasteClick(int16_t taste) {
    Routine routine(*this);
    // The command finishes before the host hears of it. What the host has to do comes back as a
    // value and is passed on afterwards.
    const std::optional<plattform::Hostaktion> aktion = Fusszeilenbefehle::Fußzeile_TasteClick(
        sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_, taste);
    Trap trap("Fußzeile_TasteClick");
    // Nothing is called when the key asks for no host action or when no callback is set.
    if (aktion && hostaktion_) trap([&] { hostaktion_(*aktion); });
}
// Passes an actual value to the display only. Setpoints, entries and the refresh flag are not
// involved, so no Routine is opened.
void Zyklora::DDZahlEmpfang_Change(int paar, const Wert& wert) {
    Fusszeilenbefehle::DDZahlEmpfang_Change(kinder_, paar, wert);
}

// Changes arriving while a refresh has to wait merge into one: three variables changed during a
// key press set the same flag and need a single reading.
void Zyklora::Sollwertvariable_Change() {
    stand_.NeuLesenFaellig = true;
    faelligesLesen();
}

void Zyklora::faelligesLesen() {
    // Leaves when nothing is due, when a routine is still running, or when the page is not yet
    // shown or already ended. The flag is left as it is, so a waiting change is not lost.
    if (!stand_.NeuLesenFaellig || laufend_ > 0 || !gezeigt_) return;
    Trap trap("Sollwertvariable_Change");
    // An open panel edits a field: the values are read once it is closed (its end event is a
    // routine of the page, which comes back here).
    bool offen = false;
    trap([&] { offen = Seitenkinder::objekt(kinder_.Eingabemaske).MaskeAktiv(); });
    trap([&] { offen = offen || Seitenkinder::objekt(kinder_.IniEingabe).IniAktiv(); });
    // Returns with the flag still set, so the reading is made up for later.
    if (offen) return;
    // Opened only after the test of `laufend_` above, which has to see the routines already
    // running and not this one.
    Routine routine(*this);
    // Refreshes instead of calling WerteLesen, which would discard what the operator has entered.
    Werteuebertragung::WerteAuffrischen(sitzung_, zeilen_, eingabe_, stand_, kinder_);
}

void Zyklora::UserControl_Terminate() {
    Routine routine(*this);
    Trap trap("UserControl_Terminate");
    // Ended: nothing is read any more, and no change reaches the page.
    gezeigt_ = false;
    // With `gezeigt_` already false, a change still reported up to this point is noted but no
    // longer read.
    beobachtungBeenden();
    // The error display is closed and released only if errors were counted and one exists;
    // otherwise it stays as it is.
    if (trap.test([&] { return MGlobal::FehlerAnzahl > 0 && MGlobal::Fehlermelder != nullptr; })) {
        trap([&] {
            if (MGlobal::Fehlermelder) MGlobal::Fehlermelder->CloseMe();
        });
        // Released in a step of its own, separate from closing it, so that the shared pointer no
        // longer refers to a closed display.
        trap([&] { MGlobal::Fehlermelder.reset(); });
    }
}

std::vector<plattform::Sollwert> Zyklora::sollwerte(const std::string& bezeichnung) {
    Routine routine(*this);
    return Vorschlaege::sollwerte(sitzung_, zeilen_, bezeichnung);
}

plattform::Vorschlagsergebnis Zyklora::vorschlagen(const std::vector<plattform::Sollwert>& werte) {
    Routine routine(*this);
    return Vorschlaege::vorschlagen(sitzung_, zeilen_, fuss_, eingabe_, stand_, kinder_, werte);
}

// Works on the two lists it is given, with the session and the children. Entries and read values
// are not passed, so a comparison leaves them alone.
std::vector<plattform::Unterschied> Zyklora::vergleichen(
    const std::vector<plattform::Sollwert>& links, const std::vector<plattform::Sollwert>& rechts) {
    return Vorschlaege::vergleichen(sitzung_, kinder_, links, rechts);
}

plattform::Vorschlagsergebnis Zyklora::letztesSchreibenZuruecknehmen() {
    Routine routine(*this);
    return Vorschlaege::letztesSchreibenZuruecknehmen(sitzung_, zeilen_, fuss_, eingabe_, stand_,
                                                      kinder_);
}

// Builds a snapshot of named values, copied when called; later changes of the page do not reach
// it. Scaling, resolution and error count come from MGlobal, not from the page's own members.
std::vector<std::pair<std::string, Wert>> Zyklora::zustand() const {
    const Sitzung& s = sitzung_;
    const plattform::Seitencontainer& c = kinder_.container;
    std::vector<std::pair<std::string, Wert>> z = {
        {"OCXName", Wert(s.OCXName)},
        {"Maschine", Wert(s.Maschine)},
        {"MaschinenBez", Wert(s.MaschinenBez)},
        {"PasswortStufe", Wert(s.PasswortStufe)},
        {"EingabeErlaubt", Wert(s.EingabeErlaubt)},
        {"Geaendert", Wert(eingabe_.Geaendert)},
        {"GrenzModus", Wert(eingabe_.GrenzModus)},
        {"OkEscAktiv", Wert(eingabe_.OkEscAktiv)},
        {"AktZeile", Wert(eingabe_.AktZeile)},
        {"AnzahlRechts", Wert(zeilen_.AnzahlRechts)},
        {"DefinitionenGelesen", Wert(zeilen_.DefinitionenGelesen)},
        {"Mit3DD", Wert(s.Mit3DD)},
        {"Aufloesung", Wert(MGlobal::Aufloesung)},
        {"AufloesungStr", Wert(MGlobal::AufloesungStr)},
        {"FaktorX", Wert(MGlobal::FaktorX)},
        {"FaktorY", Wert(MGlobal::FaktorY)},
        {"TwipsProPixelX", Wert(MGlobal::TwipsProPixelX)},
        {"TwipsProPixelY", Wert(MGlobal::TwipsProPixelY)},
        {"Arabisch", Wert(MGlobal::Arabisch)},
        {"FehlerAnzahl", Wert(MGlobal::FehlerAnzahl)},
        {"Width", Wert(c.Width())},
        {"Height", Wert(c.Height())},
    };
    // Rows count from 1 and array elements from 0, so the format of row 1 is element 0.
    Wert formate = Wert::feld(plattform::WertTyp::Integer, Zeilentabelle::AnzahlZeiten);
    for (int i = 1; i <= Zeilentabelle::AnzahlZeiten; ++i)
        formate.setzeElement(static_cast<std::size_t>(i - 1), Wert(s.ZeilenFormat[i]));
    z.emplace_back("ZeilenFormat", formate);
    // The same shift for the eleven footer keys: the colour of key 11 ends up in element 10.
    Wert farben = Wert::feld(plattform::WertTyp::Long, 11);
    for (int i = 1; i <= 11; ++i)
        farben.setzeElement(static_cast<std::size_t>(i - 1), Wert(fuss_.TastenFarbe[i]));
    z.emplace_back("TastenFarbe", farben);
    return z;
}

}  // namespace zyklora
