/*
 * Drives an operator page through its keys and keypad and checks how setpoint values are offered,
 * taken back, compared and undone. An offer only marks rows as pending; the machine changes when
 * F10 confirms, and F11 drops the entries. Values passed to and from the page are in base units
 * such as milliseconds, while the keypad and messages use the row's own form, so 2500 is typed as
 * 2.5. The tests share a change log kept in memory, which the fixture hands to the platform after
 * the page is shown, so anzeigen has to run before any step on the page.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>
#include <QtTest/QTest>
#include <map>

#include "platform/Aenderungen.h"
#include "platform/Plattform.h"
#include "tests/editing/Bedienung.h"

namespace zyklora::test {
namespace {

using plattform::Aenderung;
using plattform::Hostaktion;
using plattform::Sollwert;
using plattform::Wert;

// The variable behind row 31. It holds one value and not an array, so the tests write it whole,
// without maschineSchreiben.
const std::string DD1 = "Ch1.X7_T_zeiten<.mX7_ddzaehler_1>";

bool enthaelt(const std::string& text, const std::string& teil) {
    return text.find(teil) != std::string::npos;
}

// The change log as this test needs it: in memory, each write it is told of kept as the last
// write of its machine (when the machine confirmed something of it); the test may also set
// the entries of a write itself.
class Speicherlog : public plattform::Aenderungen {
  public:
    // Keyed by machine name. A later write replaces the list, so the map holds one write per
    // machine and no history.
    std::map<std::string, std::vector<Aenderung>> letzte;

    class Lauf : public Vorgang {
      public:
        explicit Lauf(Speicherlog& log) : log_(log) {}
        // The whole list goes under the machine of the first confirmed write entry, and the loop
        // stops there because nothing is left to add. A list without a confirmed write leaves the
        // earlier one in place, so an undo still refers to the last write that took effect.
        bool abschliessen(const std::vector<Aenderung>& mit, std::string&) override {
            for (const Aenderung& a : mit)
                if (a.art == Aenderung::Art::Schreiben && !a.bestaetigt.empty()) {
                    log_.letzte[a.maschine] = mit;
                    break;
                }
            return true;
        }

      private:
        // A reference, not a copy: the log has to outlive each operation started on it.
        Speicherlog& log_;
    };
    // The entries announced at the start are ignored. Only those passed to abschliessen are kept,
    // since confirmation is known only then.
    std::unique_ptr<Vorgang> beginnen(const std::vector<Aenderung>&, std::string&) override {
        return std::make_unique<Lauf>(*this);
    }
    // Ignores the requested count and returns the last write whole, or an empty list for a machine
    // without one. It uses find because operator[] would insert an entry and cannot be called in a
    // const method.
    std::vector<Aenderung> eintraege(const std::string& maschine, std::size_t,
                                     std::string&) const override {
        auto w = letzte.find(maschine);
        return w == letzte.end() ? std::vector<Aenderung>{} : w->second;
    }
    std::vector<Aenderung> letzterSchreibvorgang(const std::string& maschine) const override {
        auto w = letzte.find(maschine);
        return w == letzte.end() ? std::vector<Aenderung>{} : w->second;
    }
    void setzeBenutzer(const std::string&, int) override {}
};

// One written element as the log holds it: base-unit number texts.
Aenderung geschrieben(const std::string& element, const std::string& alt, const std::string& neu) {
    // The confirmed value equals the new one, which makes this a write that took effect. A row
    // going from 1 s to 2.5 s is logged as "1000" and "2500", not as "1" and "2.5".
    Aenderung a;
    a.art = Aenderung::Art::Schreiben;
    a.maschine = "X7";
    a.element = element;
    a.alt = alt;
    a.neu = neu;
    a.bestaetigt = neu;
    return a;
}

// Adds to the shared operating steps what offers need: a log, a way to change the machine behind
// the page's back, and a test for the pending mark.
class Vorschlag : public Bedienung {
  protected:
    std::shared_ptr<Speicherlog> log = std::make_shared<Speicherlog>();

    // The log is set on the platform's single instance, which is not part of this fixture, so each
    // test that shows the page puts its own log there. The default level 5 leaves row 5 open; at
    // level 3 it is locked.
    void anzeigen(const std::string& weitere = "StartLevel=5") {
        zeigen(1280, weitere);
        plattform::Plattform::instanz().setzeAenderungen(log);
    }
    // Looks the key up anew on each call and gives null if the panel has none, so a row has to be
    // tapped first.
    QToolButton* maschinenwertTaste() { return maske().findChild<QToolButton*>("Maschinenwert"); }
    int16_t status = 0;
    // Acts as another panel would: reads the whole array, replaces one element and writes the
    // array back, so the neighbours keep their values. Elements count from 0, so row 1 is element
    // 0 and counter row 21 is element 0 of the counters. zustellen then delivers the change.
    void maschineSchreiben(const std::string& name, std::size_t element, Wert wert) {
        Wert w = maschine(name);
        w.setzeElement(element, std::move(wert));
        plattform->laufzeit().schreiben(name, w, status);
        plattform->laufzeit().zustellen();
    }
    // Green text marks a pending value, whether typed or offered. A row that shows the machine's
    // own value is not green.
    bool gruen(int zeile) { return seite->kinder().Sollwert[zeile]->ForeColor() == 0x008000; }
};

// Two rows are entered so that the first one taken back leaves something pending. Only when the
// second goes too may the footer leave its OK state.
TEST_F(Vorschlag, DieTasteMaschinenwertNimmtEineZeileZurueckUndDieLetzteWieEsc) {
    anzeigen();
    std::vector<Hostaktion> gemeldet;
    seite->beiHostaktion([&](Hostaktion a) { gemeldet.push_back(a); });
    eingeben(1, "2.5");
    eingeben(2, "7");
    tap(1);
    ASSERT_NE(maschinenwertTaste(), nullptr);
    EXPECT_EQ(maschinenwertTaste()->text(), "Machine value");
    // Touch size: as high as a digit key, and at least as wide.
    const QToolButton* ziffer = maske().findChild<QToolButton*>("Ziffer7");
    EXPECT_GE(maschinenwertTaste()->height(), ziffer->minimumHeight());
    EXPECT_GE(maschinenwertTaste()->width(), ziffer->width());
    QTest::mouseClick(maschinenwertTaste(), Qt::LeftButton);
    EXPECT_FALSE(maske().isVisible());
    EXPECT_EQ(seite->kinder().Sollwert[1]->value().alsDouble(), 1000) << "the machine's value";
    EXPECT_FALSE(gruen(1));
    EXPECT_FALSE(seite->eingabe().Eingegeben[1]);
    EXPECT_TRUE(gruen(2)) << "the other entry stays";
    EXPECT_TRUE(seite->eingabe().Geaendert);
    EXPECT_TRUE(seite->eingabe().OkEscAktiv);
    EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(10), 10000) << "still OK";

    tap(2);
    QTest::mouseClick(maschinenwertTaste(), Qt::LeftButton);
    EXPECT_EQ(seite->kinder().Sollwert[2]->value().alsDouble(), 2000);
    EXPECT_FALSE(gruen(2));
    EXPECT_FALSE(seite->eingabe().Geaendert) << "nothing pending: as after ESC";
    EXPECT_FALSE(seite->eingabe().OkEscAktiv);
    EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(10), 1110);
    EXPECT_EQ(seite->kinder().Fußzeile->tasteBild(10), "Standard\\save.gif");
    EXPECT_EQ(seite->kinder().Fußzeile->tasteBild(11), "Standard\\F_Exit_1280.gif");
    EXPECT_EQ(freieTasten(), "4 9 10 11");
    // With nothing pending, F10 is passed to the host. Had either entry survived, the key would
    // have written it and the host would have heard nothing.
    taste(Qt::Key_F10);
    EXPECT_EQ(gemeldet, std::vector<Hostaktion>{Hostaktion::Rezepte}) << "no OK any more";
    // Neither 2500 nor 7000 reached the machine: taking a row back only touches the page.
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{1000}));
    EXPECT_EQ(maschine(Zeiten).element(1), Wert(int32_t{2000}));
    EXPECT_TRUE(berichte().empty());
}

// An entry in the text table replaces the built-in English caption. It is set before the page is
// shown.
TEST_F(Vorschlag, DieTasteMaschinenwertSprichtDieSpracheDerTabelle) {
    weitereTexte = "Panel.MachineValue=Maschinenwert\n";
    anzeigen();
    tap(1);
    EXPECT_EQ(maschinenwertTaste()->text(), "Maschinenwert");
}

// One value offered to one row. The value is in base units even where the row shows minutes, and
// the row number may lie outside the page.
struct Grenzfall {
    const char* was;
    int zeile;
    double wert;
    bool ok;
    // Empty for accepted cases, which give no refusal to search.
    const char* genannt;  // the row's caption in the refusal
};

// Each limit is tried on both sides. The minutes row shows why the check has to use milliseconds:
// 3 min is 180000, and 179999 would look like 3 on the display yet lies below the limit.
TEST_F(Vorschlag, AngeboteneWerteGeltenNurInnerhalbDerGrenzenDesTastenfelds) {
    // Level 3: row 5 (level 4) is locked. Row 16 has no record: its limits are unknown.
    zeilen.erase(zeilen.begin() + 15);
    programm = "[Machine1]\nZykloraFormat3=2\n";  // row 3 in minutes: 3 … 102 min
    weitereTexte = "@Zyklora.X7.41=DD one\n@Zyklora.X7.43=DD two\n@Zyklora.X7.26=Last time\n";
    anzeigen("StartLevel=3");
    // An offer equal to the machine's value is no entry. With 5000 in row 1, the accepted offers
    // of 1000 and 100000 both differ from it and so turn the row green.
    maschineSchreiben(Zeiten, 0, Wert(int32_t{5000}));  // so that row 1's limits differ from it
    const Grenzfall faelle[] = {
        {"exactly the lower limit 1 s", 1, 1000, true, ""},
        {"one millisecond below it", 1, 999, false, "row 1"},
        {"exactly the upper limit 100 s", 1, 100000, true, ""},
        {"one millisecond above it", 1, 100001, false, "row 1"},
        {"exactly 3 min on the minutes row", 3, 180000, true, ""},
        {"one millisecond below, 3 min as the row shows it", 3, 179999, false, "row 3"},
        {"the last shown row at its upper limit", 33, 5003, true, ""},
        {"the last shown row one above", 33, 5004, false, "DD two"},
        {"a row locked at the level", 5, 6000, false, "Cooling time"},
        {"a row with unknown limits", 16, 15000, false, "Last time"},
        {"the hidden third DD row", 35, 7, false, "row 35"},
        {"a counter one above its limit", 22, 1002, false, "Counter 32"},
        {"no row of the page", 41, 1, false, "row 41"},
        {"below the first row", -3, 1, false, "row -3"},
        {"no whole number of milliseconds", 1, 1500.5, false, "row 1"},
    };
    // Each case has to leave nothing pending, because an offer is refused while entries are open.
    // Accepted cases therefore end with ESC, and refused ones must not have changed anything.
    for (const Grenzfall& f : faelle) {
        SCOPED_TRACE(f.was);
        // The range is tested before the array is touched: for row -3 the first comparison already
        // fails, so the cast never turns it into a huge index. Rows without a field have no
        // earlier value to compare.
        const bool feld = f.zeile >= 1 && f.zeile <= Zeilentabelle::MaxZeile &&
                          seite->kinder().Sollwert[static_cast<std::size_t>(f.zeile)] != nullptr;
        const Wert vorher = feld ? seite->kinder().Sollwert[f.zeile]->value() : Wert();
        const plattform::Vorschlagsergebnis r =
            seite->vorschlagen({{static_cast<int16_t>(f.zeile), f.wert}});
        EXPECT_EQ(r.ok, f.ok) << r.meldung;
        if (f.ok) {
            EXPECT_TRUE(gruen(f.zeile));
            EXPECT_TRUE(seite->eingabe().OkEscAktiv);
            EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(10), 10000);
            taste(Qt::Key_F11);  // ESC: back to the machine's values
        } else {
            EXPECT_TRUE(enthaelt(r.meldung, f.genannt)) << r.meldung;
            EXPECT_TRUE(enthaelt(r.meldung, "nothing was changed")) << r.meldung;
            // A refusal must leave the field as it was, not merely unmarked.
            if (feld) {
                EXPECT_EQ(seite->kinder().Sollwert[f.zeile]->value(), vorher);
            }
        }
        EXPECT_FALSE(seite->eingabe().Geaendert);
    }
    // All or nothing: one row refused leaves the good one unmarked too.
    const plattform::Vorschlagsergebnis r = seite->vorschlagen({{1, 50000}, {2, 999}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(enthaelt(r.meldung, "row 2")) << r.meldung;
    // Only the row at fault is named, so the operator is not sent to row 1, whose 50000 was within
    // its limits.
    EXPECT_FALSE(enthaelt(r.meldung, "row 1")) << r.meldung;
    EXPECT_FALSE(gruen(1));
    EXPECT_FALSE(seite->eingabe().Geaendert);
    // A value the machine holds already is no entry; a locked row holding it is no refusal.
    EXPECT_TRUE(seite->vorschlagen({{1, 5000}, {5, 5000}}).ok);
    EXPECT_FALSE(seite->eingabe().Geaendert);
    EXPECT_FALSE(gruen(1));
    EXPECT_TRUE(berichte().empty());
}

// Three states block an offer: pending entries, an open panel and limits-edit mode. Each is ended
// with its own key before the next begins, so each message can only come from the state under
// test.
TEST_F(Vorschlag, MitOffenenEingabenOderOffenemPanelWirdNichtsAngeboten) {
    anzeigen();
    eingeben(2, "9");
    plattform::Vorschlagsergebnis r = seite->vorschlagen({{1, 5000}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(enthaelt(r.meldung, "Entries are pending")) << r.meldung;
    EXPECT_EQ(seite->kinder().Sollwert[1]->value().alsDouble(), 1000);
    // ESC drops the typed 9. Otherwise the next refusal could still be about pending entries and
    // not about the panel.
    taste(Qt::Key_F11);
    tap(3);
    r = seite->vorschlagen({{1, 5000}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(enthaelt(r.meldung, "panel is open")) << r.meldung;
    EXPECT_EQ(seite->kinder().Sollwert[1]->value().alsDouble(), 1000);
    EXPECT_FALSE(seite->eingabe().Geaendert);
    QTest::keyClick(&maske(), Qt::Key_Escape);
    taste(Qt::Key_F4);
    ASSERT_TRUE(seite->eingabe().GrenzModus);
    r = seite->vorschlagen({{1, 5000}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(enthaelt(r.meldung, "Limits-edit mode")) << r.meldung;
    EXPECT_FALSE(seite->eingabe().Geaendert);
    // F4 switches the mode off again. The offer that was refused three times is now accepted, so
    // the refusals left nothing behind.
    taste(Qt::Key_F4);
    EXPECT_TRUE(seite->vorschlagen({{1, 5000}}).ok) << "free again";
}

// Takes the setpoints as a recipe, lets every time and counter and one DD value change, then
// offers the recipe and confirms it. The machine has to end with exactly the old values, which
// works only if no value is rounded to what its row can show.
TEST_F(Vorschlag, SollwerteUndVorschlagenBringenJedesElementZurueck) {
    programm = "[Machine1]\nZykloraFormat3=2\nZykloraFormat4=3\n";
    zeilen[16].abs_max = zeilen[16].max = 65535;  // counter row 21 holds words above 32767
    anzeigen();
    // Values a keypad could not type: milliseconds on the minutes and hours rows.
    int16_t s = 0;
    Wert zeiten = maschine(Zeiten);
    zeiten.setzeElement(0, Wert(int32_t{1234}));
    zeiten.setzeElement(2, Wert(int32_t{180030}));    // 3.0005 min
    zeiten.setzeElement(3, Wert(int32_t{14400001}));  // 4.0000003 h
    plattform->laufzeit().schreiben(Zeiten, zeiten, s);
    // The counter is a signed 16-bit word, so 40000 is stored as 40000 - 65536 = -25536. The row
    // cannot be negative, so it has to be read back as 40000.
    maschineSchreiben(Zaehler, 0, Wert(int16_t{-25536}));  // 40000 as the machine's word
    plattform->laufzeit().schreiben(DD1, Wert(int32_t{4321}), s);
    plattform->laufzeit().zustellen();
    const Wert zeitenVorher = maschine(Zeiten), zaehlerVorher = maschine(Zaehler);
    const Wert ddVorher = maschine(DD1);

    const std::vector<Sollwert> rezept = seite->sollwerte("");
    std::map<int, double> wert;
    // Keyed by row, so a row listed twice would count once. The expected 26 are 16 times, 8
    // counters and 2 DD rows.
    for (const Sollwert& w : rezept) wert[w.zeile] = w.wert;
    EXPECT_EQ(wert.size(), 16u + 8u + 2u) << "every shown setpoint row, the hidden DD row not";
    EXPECT_EQ(wert[1], 1234);
    EXPECT_EQ(wert[3], 180030) << "milliseconds, whatever the row shows";
    EXPECT_EQ(wert[4], 14400001);
    EXPECT_EQ(wert[21], 40000) << "unsigned on a row that cannot be negative";
    EXPECT_EQ(wert[31], 4321);

    // Another panel changes every one of them.
    Wert anders = zeitenVorher;
    // Gives 20000 for row 1 up to 35000 for row 16, each different from the value saved before.
    // Row 4 then gets 18000000, which is 5 h.
    for (std::size_t i = 0; i < 16; ++i)
        anders.setzeElement(i, Wert(int32_t{20000 + 1000 * int32_t(i)}));
    anders.setzeElement(3, Wert(int32_t{18000000}));
    plattform->laufzeit().schreiben(Zeiten, anders, s);
    Wert andereZaehler = zaehlerVorher;
    for (std::size_t i = 0; i < 8; ++i) andereZaehler.setzeElement(i, Wert(int16_t(100 + i)));
    plattform->laufzeit().schreiben(Zaehler, andereZaehler, s);
    plattform->laufzeit().schreiben(DD1, Wert(int32_t{77}), s);
    plattform->laufzeit().zustellen();
    ASSERT_NE(maschine(Zeiten), zeitenVorher);

    const plattform::Vorschlagsergebnis r = seite->vorschlagen(rezept);
    ASSERT_TRUE(r.ok) << r.meldung;
    // Covers a plain row, both converted rows, a counter and a DD row. Row 33 was not changed by
    // the other panel, so its recipe value equals the machine's and it stays unmarked.
    EXPECT_TRUE(gruen(1) && gruen(3) && gruen(4) && gruen(21) && gruen(31));
    EXPECT_FALSE(gruen(33)) << "the machine holds it: not marked";
    EXPECT_EQ(maschine(Zeiten), anders) << "nothing written before OK";
    taste(Qt::Key_F10);
    // Whole arrays are compared, so the 30 ms beyond 3 min and the single millisecond beyond 4 h
    // must have survived the rows in minutes and hours.
    EXPECT_EQ(maschine(Zeiten), zeitenVorher);
    EXPECT_EQ(maschine(Zaehler), zaehlerVorher);
    EXPECT_EQ(maschine(DD1), ddVorher);
    EXPECT_FALSE(seite->eingabe().Geaendert);
    EXPECT_TRUE(berichte().empty());
}

// An empty name means the shown machine; "AB" reads that machine's variables without changing the
// page. The times are copied from X7 with only row 1 changed, so 4242 can only come from AB.
TEST_F(Vorschlag, SollwerteEinerAnderenMaschineKommenUnterIhrerBezeichnung) {
    anzeigen();
    int16_t s = 0;
    Wert zeiten = maschine(Zeiten);
    zeiten.setzeElement(0, Wert(int32_t{4242}));
    plattform->laufzeit().schreiben("Ch1.AB_T_zeiten<.mAB_zeiten>", zeiten, s);
    std::map<int, double> wert;
    for (const Sollwert& w : seite->sollwerte("AB")) wert[w.zeile] = w.wert;
    EXPECT_EQ(wert.size(), 16u + 8u + 2u);
    EXPECT_EQ(wert[1], 4242) << "machine AB's own value";
    EXPECT_EQ(seite->sollwerte("")[0].wert, 1000) << "the shown machine's";
    // Makes AB's counters unreadable. Their 8 rows drop out of the 26 and the rest are still
    // returned.
    plattform->variablen().unbekannt = {"Ch1.AB_T_zeiten<.mAB_zaehler>"};
    EXPECT_EQ(seite->sollwerte("AB").size(), 16u + 2u) << "unreadable rows left out";
    // The assignment replaces the earlier set, so now only the shown machine's times fail. Those
    // are rows 1 to 16, hence the test for rows above 16.
    plattform->variablen().unbekannt = {Zeiten};
    for (const Sollwert& w : seite->sollwerte(""))
        EXPECT_GT(w.zeile, 16) << "unreadable rows left out";
}

// The right side is deliberately out of order: rows are matched by number, not by position. Row 5
// is equal on both sides and drops out; row 3 turns 90000 and 120000 ms into 1.5 and 2 min. A
// missing side is shown as a dash, not as 0.
TEST_F(Vorschlag, VergleichenNenntDieAbweichendenZeilenInIhrerForm) {
    programm = "[Machine1]\nZykloraFormat3=2\n";
    weitereTexte = "@Zyklora.X7.2=min\n";
    anzeigen();
    const std::vector<plattform::Unterschied> u =
        seite->vergleichen({{1, 1500}, {3, 90000}, {5, 7000}, {21, 40000}},
                           {{5, 7000}, {22, 5}, {1, 2500}, {3, 120000}});
    std::vector<std::string> liste;
    // Joining the fields into one text per row lets a single comparison check order, caption, both
    // values and unit.
    for (const plattform::Unterschied& d : u)
        liste.push_back(std::to_string(d.zeile) + "|" + d.beschriftung + "|" + d.links + "|" +
                        d.rechts + "|" + d.einheit);
    EXPECT_EQ(liste, (std::vector<std::string>{
                         "1|row 1|1.5|2.5|s",
                         "3|row 3|1.5|2|min",
                         "21|Counter 31|40000|\u2013|pcs",
                         "22|Counter 32|\u2013|5|pcs",
                     }))
        << "in row order, in each row's form; a row of one side only is a difference";
    EXPECT_TRUE(seite->vergleichen({{5, 7000}}, {{5, 7000}}).empty());
}

TEST_F(Vorschlag, DasLetzteSchreibenWirdZurueckgenommenWennDieMaschineEsNochHaelt) {
    anzeigen();
    eingeben(1, "2.5");
    eingeben(21, "7");
    taste(Qt::Key_F10);
    ASSERT_EQ(maschine(Zeiten).element(0), Wert(int32_t{2500}));
    // Each entry names a variable and a zero-based element, from which the page finds the row:
    // times [0] is row 1, counters [0] is row 21. The logged new values match what the machine now
    // holds, which is the condition for an undo.
    log->letzte["X7"] = {geschrieben(Zeiten + "[0]", "1000", "2500"),
                         geschrieben(Zaehler + "[0]", "1", "7")};
    const plattform::Vorschlagsergebnis r = seite->letztesSchreibenZuruecknehmen();
    ASSERT_TRUE(r.ok) << r.meldung;
    EXPECT_TRUE(gruen(1));
    EXPECT_TRUE(gruen(21));
    EXPECT_EQ(seite->kinder().Sollwert[1]->value().alsDouble(), 1000);
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{2500})) << "offered, not written";
    // The undo is confirmed like any other entry; only now do the old values 1000 and 1 go back to
    // the machine.
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{1000}));
    EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{1}));
    EXPECT_TRUE(berichte().empty());
}

// Two rows were written and one has changed since. The undo is refused as a whole, although row 1
// still holds its 2500, because restoring half a write would leave a mixture that nobody had set.
TEST_F(Vorschlag, NachDemSchreibenEinesAnderenPanelsWirdNichtsZurueckgenommen) {
    anzeigen();
    eingeben(1, "2.5");
    eingeben(2, "3.5");
    taste(Qt::Key_F10);
    log->letzte["X7"] = {geschrieben(Zeiten + "[0]", "1000", "2500"),
                         geschrieben(Zeiten + "[1]", "2000", "3500")};
    // Element 1 is row 2. It goes from the written 3500 to 9000, which the message gives in the
    // row's form as 3.5 and 9.
    maschineSchreiben(Zeiten, 1, Wert(int32_t{9000}));  // another panel
    const plattform::Vorschlagsergebnis r = seite->letztesSchreibenZuruecknehmen();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(enthaelt(r.meldung, "changed on the machine since that write")) << r.meldung;
    EXPECT_TRUE(enthaelt(r.meldung, "row 2: 3.5 written, 9 on the machine now")) << r.meldung;
    EXPECT_FALSE(enthaelt(r.meldung, "row 1")) << r.meldung;
    EXPECT_FALSE(seite->eingabe().Geaendert);
    EXPECT_FALSE(gruen(1));
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{2500}));
    EXPECT_EQ(maschine(Zeiten).element(1), Wert(int32_t{9000}));
}

// Three ways to have nothing to undo: an empty log, a logged element that belongs to no row of the
// page, and no log at all. Each has to refuse and leave the page without entries.
TEST_F(Vorschlag, OhneSchreibenOderOhneLogGibtEsNichtsZurueckzunehmen) {
    anzeigen();
    plattform::Vorschlagsergebnis r = seite->letztesSchreibenZuruecknehmen();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(enthaelt(r.meldung, "no write of this machine")) << r.meldung;
    // The write is confirmed, but its variable matches no row, so the page cannot tell which row
    // to restore.
    log->letzte["X7"] = {geschrieben("Ch1.X7_T_zeiten<.mX7_fremd>[0]", "1", "2")};
    r = seite->letztesSchreibenZuruecknehmen();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(enthaelt(r.meldung, "cannot tell what the last write changed")) << r.meldung;
    plattform::Plattform::instanz().setzeAenderungen(nullptr);
    r = seite->letztesSchreibenZuruecknehmen();
    EXPECT_FALSE(r.ok) << "no log: fail closed";
    EXPECT_FALSE(seite->eingabe().Geaendert);
}

TEST_F(Vorschlag, DieTastenZweiUndZehnGebenDemHostListeUndRezepte) {
    anzeigen();
    panel.schreiben("Zyklora/Zyklora.ini",
                    "[Machine1]\nF2=TRUE\nF10=TRUE\n[Footer]\nF2=Standard\\F_list.gif\n"
                    "F10=Standard\\F_save.gif\nF3=pw\n");
    // The settings were changed after the page was first shown, so it is shown again to take them
    // up. Key 2 then joins the free keys.
    seite->UserControl_Show();
    EXPECT_EQ(freieTasten(), "2 4 9 10 11");
    std::vector<Hostaktion> gemeldet;
    seite->beiHostaktion([&](Hostaktion a) { gemeldet.push_back(a); });
    taste(Qt::Key_F2);
    taste(Qt::Key_F10);
    EXPECT_EQ(gemeldet,
              (std::vector<Hostaktion>{Hostaktion::Aenderungsliste, Hostaktion::Rezepte}));
    // Cleared so that the next check sees only what F10 reports while an entry is pending:
    // nothing, since the key then means OK and writes 2500.
    gemeldet.clear();
    eingeben(1, "2.5");
    taste(Qt::Key_F10);
    EXPECT_TRUE(gemeldet.empty()) << "OK while an entry is pending";
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{2500}));
    taste(Qt::Key_F10);
    EXPECT_EQ(gemeldet, std::vector<Hostaktion>{Hostaktion::Rezepte})
        << "written: the recipes again";
}

}  // namespace
}  // namespace zyklora::test
