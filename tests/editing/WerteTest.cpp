/*
 * Checks the path of setpoints between the machine's variables and the page's rows, with
 * WerteLesen filling the fields and WerteSchreiben sending entries back. The fixture sets fields
 * and their entered marks directly instead of typing, so values can be tried that bypass the
 * keypad. vorbereiten has to run first because it writes the settings and starts the page. Counts
 * of machine reads and writes, together with the error reports, show what each call did.
 */
#include <gtest/gtest.h>

#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

using plattform::Wert;
using plattform::WertTyp;

// Row 1 is element 0 and row 16 is element 15.
const std::string Zeiten = "Ch1.X7_T_zeiten<.mX7_zeiten>";
// Row 21 is element 0, so row 23 is element 2.
const std::string Zaehler = "Ch1.X7_T_zeiten<.mX7_zaehler>";

class Werte : public Seitentest {
  protected:
    // The files have to exist before starten. Row 3 is set to minutes and row 5 to hours; the line
    // file supplies the machine's values, such as 90000 ms for row 3.
    void vorbereiten(int aufloesung = 1280) {
        panel.panelIni(aufloesung);
        panel.schreiben("Parameter/Program.ini",
                        "[Machine1]\nZykloraFormat3=2\nZykloraFormat5=3\n");
        panel.schreiben(
            "Parameter/Line.ini",
            "[X7]\nTimes=1500,2500,90000,4000,5400000,800,12000,3000,45000,600,7500,1000,20000,250,"
            "60000,9000\nCounters=12,250,40,8,1000,3,75,500\nDD1=1200\nDD3=600\nDD5=300\n");
        starten();
    }
    // Reads from the runtime and not from the field, so it shows what really reached the machine.
    Wert maschine(const std::string& name) { return plattform->laufzeit().lesen(name); }
    // Changes only what the field shows. Without the entered mark the value is not written.
    void setzen(int zeile, Wert w) { seite->kinder().Sollwert[zeile]->setValue(std::move(w)); }
    // A value the operator entered: OK writes it.
    void eingeben(int zeile, Wert w) {
        setzen(zeile, std::move(w));
        Seitenzugang(*seite).eingabe().Eingegeben[static_cast<std::size_t>(zeile)] = true;
    }
};

// 90000 / 60000 and 5400000 / 3600000 both give 1.5, as a floating-point value. Rows that are not
// converted keep the integer type of their element, which the typed comparisons check too.
TEST_F(Werte, LangzeitzeilenZeigenMinutenUndStundenUndKommenUnveraendertZurueck) {
    vorbereiten();
    const Wert vorher = maschine(Zeiten);
    seite->WerteLesen();
    EXPECT_EQ(seite->kinder().Sollwert[3]->value(), Wert(1.5)) << "90 000 ms in minutes";
    EXPECT_EQ(seite->kinder().Sollwert[5]->value(), Wert(1.5)) << "5 400 000 ms in hours";
    EXPECT_EQ(seite->kinder().Sollwert[1]->value(), Wert(int32_t{1500})) << "format 1: the element itself";
    EXPECT_EQ(seite->kinder().Sollwert[21]->value(), Wert(int16_t{12}));
    EXPECT_EQ(seite->kinder().Sollwert[35]->value(), Wert(int32_t{300}));
    seite->WerteSchreiben();
    EXPECT_EQ(maschine(Zeiten), vorher) << "untouched rows go through the division and back";
    EXPECT_TRUE(berichte().empty());
}

struct Zaehlerfall {
    double feld;
    // Empty when the value has to be refused.
    std::optional<int16_t> maschine;
};

// Values up to 65535 fit the 16-bit word and appear as negative numbers above 32767: 65535 becomes
// -1. 7.5 is rounded to 8, while 100000 does not fit and is refused rather than cut off.
TEST_F(Werte, ZaehlerWerdenAls16BitWortGeschrieben) {
    vorbereiten();
    seite->WerteLesen();
    const Zaehlerfall faelle[] = {{40000, -25536}, {65535, -1}, {32767, 32767},
                                  {100000, {}},    {-5, -5},    {7.5, 8}};
    for (const Zaehlerfall& f : faelle) {
        SCOPED_TRACE(f.feld);
        // Taken anew for each case because accepted cases change the element. Before the refused
        // 100000 it holds 32767.
        const Wert vorher = maschine(Zaehler).element(2);
        eingeben(23, Wert(f.feld));
        std::size_t berichteVorher = berichte().size();
        seite->WerteSchreiben();
        if (f.maschine) {
            EXPECT_EQ(maschine(Zaehler).element(2), Wert(*f.maschine));
            EXPECT_EQ(berichte().size(), berichteVorher);
        } else {
            EXPECT_EQ(maschine(Zaehler).element(2), vorher) << "refused, the element stays";
            EXPECT_EQ(berichte().back(), "WerteSchreiben:6");
        }
    }
}

// The five variables are the times, the counters and three DD values. Entries in rows 16 and 21
// touch two arrays and so cost two writes, not five. The neighbour in row 15 keeps its 60000.
TEST_F(Werte, OkLiestAllesSchreibtNurDasEingegebeneUndLiestEsZurueck) {
    vorbereiten();
    plattform->variablen().maschinenLesen = 0;
    seite->WerteLesen();
    EXPECT_EQ(plattform->variablen().maschinenLesen, 5);
    plattform->variablen().maschinenLesen = 0;
    plattform->variablen().maschinenSchreiben = 0;
    eingeben(16, Wert(int32_t{9500}));
    eingeben(21, Wert(int16_t{13}));
    EXPECT_TRUE(seite->WerteSchreiben());
    EXPECT_EQ(plattform->variablen().maschinenLesen, 10) << "five before, five to read back";
    EXPECT_EQ(plattform->variablen().maschinenSchreiben, 2) << "the times and the counters";
    EXPECT_EQ(maschine(Zeiten).element(15), Wert(int32_t{9500})) << "the last row is written";
    EXPECT_EQ(maschine(Zeiten).element(14), Wert(int32_t{60000}));
    EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{13}));

    // The first write cleared the entered marks, so a second call finds nothing to send.
    plattform->variablen().maschinenSchreiben = 0;
    EXPECT_TRUE(seite->WerteSchreiben()) << "nothing entered: nothing to write";
    EXPECT_EQ(plattform->variablen().maschinenSchreiben, 0);
}

TEST_F(Werte, DanachIstNichtsOffenUndDieTastenZehnUndElfSindNormal) {
    vorbereiten(1024);
    // Key 10 gets a picture of its own, to show that the reset takes the configured one and not a
    // fixed default.
    Seitenzugang(*seite).fusszeile().Tasten[10].Bild = "key10.gif";
    const std::function<void()> methoden[] = {[&] { seite->WerteLesen(); },
                                              [&] { seite->WerteSchreiben(); }};
    for (const auto& methode : methoden) {
        // The pending state is set up again for each method, since the one before has just cleared
        // it.
        Seitenzugang(*seite).eingabe().Geaendert = true;
        seite->kinder().Fußzeile->setTasteBild(10, "Standard\\OK.wmf");
        seite->kinder().Fußzeile->setTasteTextNr(11, 10001);
        methode();
        EXPECT_FALSE(seite->eingabe().Geaendert);
        EXPECT_EQ(seite->kinder().Fußzeile->tasteBild(10), "key10.gif");
        EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(10), 1110);
        EXPECT_EQ(seite->kinder().Fußzeile->tasteBild(11), "Standard\\F_Exit_1024.gif");
        EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(11), 1111);
        EXPECT_TRUE(seite->kinder().Fußzeile->tasteFreigabe(11));
    }
}

// Hiding the third DD row affects only the display: its variable is still read, and an entry in it
// is still written.
TEST_F(Werte, DieDritteDDZeileNimmtAuchVerborgenTeil) {
    vorbereiten();
    ASSERT_FALSE(seite->sitzung().Mit3DD);
    seite->WerteLesen();
    EXPECT_EQ(seite->kinder().Sollwert[35]->value(), Wert(int32_t{300}));
    eingeben(35, Wert(int32_t{301}));
    seite->WerteSchreiben();
    EXPECT_EQ(maschine("Ch1.X7_T_zeiten<.mX7_ddzaehler_5>"), Wert(int32_t{301}));
}

TEST_F(Werte, NachEinemFehlgeschlagenenLesenWirdDieseVariableUebersprungen) {
    vorbereiten();
    seite->WerteLesen();
    // 7777 and 99 differ from the machine's values, so a field that the next read leaves alone
    // would give itself away.
    setzen(1, Wert(int32_t{7777}));
    setzen(21, Wert(int16_t{99}));
    plattform->variablen().unbekannt = {Zeiten};
    seite->WerteLesen();
    EXPECT_EQ(seite->kinder().Sollwert[1]->value(), Wert("?"))
        << "no earlier value is shown as if the machine held it";
    EXPECT_TRUE(seite->wertestand().Veraltet[1]);
    EXPECT_EQ(seite->kinder().Sollwert[21]->value(), Wert(int16_t{12})) << "the other variables are read";
    EXPECT_EQ(berichte(), (std::vector<std::string>{"WerteLesen:5"}));

    eingeben(1, Wert(int32_t{7777}));
    eingeben(21, Wert(int16_t{99}));
    // The counters could be read, yet their entry is held back as well: the count must not move
    // while the times are unreadable.
    const int geschrieben = plattform->variablen().maschinenSchreiben;
    EXPECT_FALSE(seite->WerteSchreiben());
    EXPECT_EQ(plattform->variablen().maschinenSchreiben, geschrieben)
        << "a variable that cannot be read first writes nothing at all";
    EXPECT_TRUE(seite->eingabe().Geaendert) << "the entries stay pending";
    // The times are made readable again before the checks look at them.
    plattform->variablen().unbekannt.clear();
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{1500}));
    EXPECT_EQ(maschine(Zaehler).element(0), Wert(int16_t{12}));
}

}  // namespace
}  // namespace zyklora::test
