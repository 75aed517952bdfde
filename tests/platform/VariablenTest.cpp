/*
 * Tests the two stores of process variables and the runtime that joins them. The internal store
 * holds the panel's own values, and the simulated line holds typed variables for each machine and
 * keeps its presets in an ini file. The runtime picks the store from the channel at the start of a
 * name and queues change messages instead of calling observers during the change. The runtime
 * tests therefore follow one order: observe, change, run the queued tasks, then look at what
 * arrived. Failures are compared by error number.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/LaufzeitFehler.h"
#include "platform/variables/InternerSpeicher.h"
#include "platform/variables/SimulierteLinie.h"
#include "platform/variables/VariablenLaufzeit.h"
#include "tests/fixtures/Fehlernummer.h"
#include "tests/fixtures/Neudateien.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::plattform {
namespace {

using test::Testpanel;

using test::fehlerNummer;

// Builds a line variable's full name, in which the machine appears twice: AB with _zeiten> gives
// Ch1.AB_T_zeiten<.mAB_zeiten>. The suffix has to bring the closing bracket.
std::string name(const std::string& bez, const std::string& suffix) {
    return "Ch1." + bez + "_T_zeiten<.m" + bez + suffix;
}

TEST(InternerSpeicher, TraegtDieStartwerteUnterIhrenNamen) {
    InternerSpeicher::Startwerte w;
    w.aktuelleMaschine = 2;
    w.bezeichnungen = {"X7", "AB"};
    w.aufloesung = 1024;
    w.startStufe = 3;
    w.rechtsNachLinks = true;
    InternerSpeicher s = InternerSpeicher::ausStartwerten(w);
    EXPECT_EQ(s.lesen("Ch-1.intern<.aktuelle_maschine>"), Wert(int16_t{2}));
    EXPECT_EQ(s.lesen("parameter<.maschinenbez_1>").alsString(), "X7");
    EXPECT_EQ(s.lesen("parameter<.maschinenbez_2>").alsString(), "AB");
    EXPECT_EQ(s.lesen("parameter<.aufloesung>"), Wert(int16_t{1024}));
    EXPECT_EQ(s.lesen("parameter<.maschinenanzahl>"), Wert(int16_t{2}))
        << "one machine for each designation, a 16-bit integer as the page reads it";
    // The start level 3 is what this variable carries.
    EXPECT_EQ(s.lesen("Ch-1.intern<.passwort>"), Wert(int16_t{3}));
    EXPECT_EQ(s.lesen("Ch-1.param_client<.arabisch>"), Wert(true));
    EXPECT_EQ(s.lesen("Ch-1.param_client<.hintergrundgrafik>"), Wert(false));
    // Designations count from 1, so with two machines both 0 and 3 are unknown names and raise
    // error 5.
    EXPECT_EQ(fehlerNummer([&] { (void)s.lesen("parameter<.maschinenbez_0>"); }), 5);
    EXPECT_EQ(fehlerNummer([&] { (void)s.lesen("parameter<.maschinenbez_3>"); }), 5);
}

TEST(SimulierteLinie, HaeltDieVariablenJederMaschineMitIhrenTypen) {
    SimulierteLinie linie({"X7", "AB"}, "");
    Wert zeiten = linie.lesen(name("AB", "_zeiten>"));
    EXPECT_EQ(zeiten.elementTyp(), WertTyp::Long);
    EXPECT_EQ(zeiten.anzahl(), 16u);
    Wert zaehler = linie.lesen(name("AB", "_zaehler>"));
    EXPECT_EQ(zaehler.elementTyp(), WertTyp::Integer);
    EXPECT_EQ(zaehler.anzahl(), 8u);
    EXPECT_EQ(linie.lesen(name("X7", "_ddzaehler_6>")).typ(), WertTyp::Long);
    // Both places in the name must hold the same machine. X7 and AB both exist here, yet the mixed
    // name is refused like that of the unknown machine QQ.
    EXPECT_EQ(fehlerNummer([&] { (void)linie.lesen("Ch1.AB_T_zeiten<.mX7_zeiten>"); }), 5);
    EXPECT_EQ(fehlerNummer([&] { (void)linie.lesen(name("QQ", "_zeiten>")); }), 5);
}

TEST(SimulierteLinie, GeschriebeneVorgabenUeberlebenEinenNeustart) {
    Testpanel panel;
    const std::string datei = panel.pfad("Parameter/Line.ini");
    // The line does not create the folder for its file; without it the first write would fail.
    std::filesystem::create_directories(panel.pfad("Parameter"));
    {
        // The inner block ends this line's life before the second one reads the same file, so
        // values can pass between them only through the file.
        SimulierteLinie linie({"X7", "AB"}, datei);
        Wert zeiten = linie.lesen(name("AB", "_zeiten>"));
        // The Double becomes a Long on its way into the array, which is why 90000 is compared as a
        // 32-bit integer below.
        zeiten.setzeElement(2, Wert(90000.0));
        linie.schreiben(name("AB", "_zeiten>"), zeiten);
        Wert zaehler = linie.lesen(name("AB", "_zaehler>"));
        // This is 40000 seen as a signed 16-bit number: 40000 - 65536 = -25536. It must come back
        // from the file with its sign.
        zaehler.setzeElement(0, Wert(int16_t{-25536}));
        linie.schreiben(name("AB", "_zaehler>"), zaehler);
        linie.schreiben(name("AB", "_ddzaehler_3>"), Wert(250.0));
        // Raises the actual counters, among them _ddzaehler_4, which must be 0 again after the
        // restart because only presets are saved.
        linie.zaehlen(5);
    }
    EXPECT_EQ(test::neueDateienVon(datei), std::vector<std::string>{}) << "no new file left";
    SimulierteLinie neu({"X7", "AB"}, datei);
    EXPECT_EQ(neu.lesen(name("AB", "_zeiten>")).element(2), Wert(int32_t{90000}));
    EXPECT_EQ(neu.lesen(name("AB", "_zaehler>")).element(0), Wert(int16_t{-25536}));
    EXPECT_EQ(neu.lesen(name("AB", "_ddzaehler_3>")), Wert(int32_t{250}));
    EXPECT_EQ(neu.lesen(name("AB", "_ddzaehler_4>")), Wert(int32_t{0}))
        << "actual values are not presets";
    // Writing AB's times must not have touched those of X7.
    EXPECT_EQ(neu.lesen(name("X7", "_zeiten>")).element(2), Wert(int32_t{0}));
    EXPECT_TRUE(neu.hinweise().empty());
}

TEST(SimulierteLinie, EinWertDerNichtPasstAendertNichts) {
    SimulierteLinie linie({"X7"}, "");
    const std::string zaehlerName = name("X7", "_zaehler>");
    Wert zaehler = linie.lesen(zaehlerName);
    // The length is right and element 0 would fit, but element 7 holds 40000, above the 16-bit
    // limit of 32767. A write that converted in place would stop with error 6 after already
    // changing element 0.
    Wert zuGross = Wert::feld(WertTyp::Long, 8);
    zuGross.setzeElement(0, Wert(int32_t{7}));
    zuGross.setzeElement(7, Wert(int32_t{40000}));
    EXPECT_EQ(fehlerNummer([&] { linie.schreiben(zaehlerName, zuGross); }), 6);
    EXPECT_EQ(linie.lesen(zaehlerName), zaehler) << "element 0 must not have been taken";
    // Seven elements for an array of eight are a type mismatch, as are a single number for an
    // array and a word for a number below.
    EXPECT_EQ(fehlerNummer([&] { linie.schreiben(zaehlerName, Wert::feld(WertTyp::Integer, 7)); }),
              13);
    EXPECT_EQ(fehlerNummer([&] { linie.schreiben(name("X7", "_zeiten>"), Wert(5)); }), 13);
    EXPECT_EQ(fehlerNummer([&] { linie.schreiben(name("X7", "_ddzaehler_1>"), Wert("many")); }),
              13);
}

TEST(SimulierteLinie, EineVorgabeDieNichtGespeichertWerdenKannGiltAlsNichtGeschrieben) {
    Testpanel panel;
    // A folder that does not exist cannot take the file, whoever writes.
    SimulierteLinie linie({"X7"}, panel.pfad("Missing/Line.ini"));
    // Error 75 reports that the file could not be written. The value in memory must stay 0 as
    // well, or the page would show a preset that is lost at the next start.
    EXPECT_EQ(fehlerNummer([&] { linie.schreiben(name("X7", "_ddzaehler_1>"), Wert(99)); }), 75);
    EXPECT_EQ(linie.lesen(name("X7", "_ddzaehler_1>")), Wert(int32_t{0}));
}

TEST(SimulierteLinie, UnlesbareEintraegeWerdenGemeldetUndNull) {
    Testpanel panel;
    // Three entries are bad: Times has 3 values instead of 16, Counters ends in 99999, which no
    // 16-bit integer holds, and DD3 is not a number. DD1 is valid and must be read despite its
    // neighbours.
    panel.schreiben("Line.ini", "[X7]\nTimes=1,2,3\nCounters=1,2,3,4,5,6,7,99999\nDD1=12\nDD3=x\n");
    SimulierteLinie linie({"X7"}, panel.pfad("Line.ini"));
    EXPECT_EQ(linie.hinweise().size(), 3u);
    EXPECT_EQ(linie.lesen(name("X7", "_zeiten>")).element(0), Wert(int32_t{0}));
    EXPECT_EQ(linie.lesen(name("X7", "_ddzaehler_1>")), Wert(int32_t{12}));
}

// Joins both stores through a runtime whose tasks land in a list instead of a real event loop, so
// a test decides when deliveries happen.
class Laufzeit : public ::testing::Test {
  protected:
    std::vector<std::function<void()>> aufgaben;
    std::shared_ptr<InternerSpeicher> intern = std::make_shared<InternerSpeicher>();
    std::shared_ptr<SimulierteLinie> linie =
        std::make_shared<SimulierteLinie>(std::vector<std::string>{"X7"}, "");
    // Declared last because members are built in order: the stores and the task list must exist
    // before the runtime takes hold of them, and they outlive it on destruction.
    VariablenLaufzeit laufzeit{
        intern, linie, [this](std::function<void()> a) { aufgaben.push_back(std::move(a)); }};

    // Runs the tasks queued so far. The list is moved out first because a task may queue another
    // one; that would grow the vector during the loop, and instead it waits for the next call.
    void eventSchleife() {
        auto jetzt = std::move(aufgaben);
        aufgaben.clear();
        for (auto& a : jetzt) a();
    }
};

TEST_F(Laufzeit, DieLinieNimmtDieAenderungsmeldungZurueck) {
    const std::string notiz = name("X7", "_zeiten_aender>");
    std::vector<Wert> gesehen;
    laufzeit.beobachten(notiz, [&](const Wert& w) { gesehen.push_back(w); });
    int16_t status = 0;
    laufzeit.schreiben(notiz, Wert(int16_t{1}), status);
    // Delivering here matters: without it the change to 1 and the reset to 0 would merge into one
    // message, and the observer would never see the 1.
    eventSchleife();
    EXPECT_EQ(linie->lesen(notiz), Wert(int16_t{1}));
    // The line takes over the presets and sets the change note back to 0. A second call finds the
    // note already at 0 and reports nothing.
    linie->vorgabenUebernehmen();
    eventSchleife();
    EXPECT_EQ(linie->lesen(notiz), Wert(int16_t{0}));
    EXPECT_EQ(gesehen, (std::vector<Wert>{Wert(int16_t{1}), Wert(int16_t{0})}));
    linie->vorgabenUebernehmen();
    eventSchleife();
    EXPECT_EQ(gesehen.size(), 2u) << "nothing to take over: no change";
}

TEST_F(Laufzeit, LeitetNamenNachKanal) {
    // Starts at a value other than 0 so that the check below proves the write set it.
    int16_t status = 5;
    laufzeit.schreiben("Ch-1.intern<.ocxname>", Wert("Zyklora"), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(intern->lesen("Ch-1.intern<.ocxname>"), Wert("Zyklora"));
    // Names starting with Ch1 go to the line, where the 7 is stored as the variable's own type,
    // Long.
    laufzeit.schreiben(name("X7", "_ddzaehler_1>"), Wert(7), status);
    EXPECT_EQ(linie->lesen(name("X7", "_ddzaehler_1>")), Wert(int32_t{7}));
    EXPECT_EQ(fehlerNummer([&] { laufzeit.schreiben("Ch1.unknown", Wert(1), status); }), 5);
    EXPECT_EQ(fehlerNummer([&] { (void)intern->lesen("Ch1.unknown"); }), 5)
        << "machine names never reach the panel";
}

TEST_F(Laufzeit, AenderungenKommenSpaeterEinzelnUndMitDemNeuestenWert) {
    std::vector<Wert> gesehen;
    const std::string dd2 = name("X7", "_ddzaehler_2>");
    laufzeit.beobachten(dd2, [&](const Wert& w) { gesehen.push_back(w); });
    // Each call adds 1, so a single delivery must carry 2, the value at delivery time, and not the
    // 1 of the first change.
    linie->zaehlen(1);
    linie->zaehlen(1);
    EXPECT_TRUE(gesehen.empty()) << "nothing is delivered inside the change itself";
    EXPECT_EQ(aufgaben.size(), 1u) << "one delivery is queued for both changes";
    eventSchleife();
    ASSERT_EQ(gesehen.size(), 1u);
    EXPECT_EQ(gesehen[0], Wert(int32_t{2}));
    EXPECT_EQ(laufzeit.wartend(), 0u);
}

TEST_F(Laufzeit, EinBeobachterDarfSichWaehrendDerZustellungAbmelden) {
    const std::string dd2 = name("X7", "_ddzaehler_2>");
    int erster = 0, zweiter = 0;
    // Declared before the first observer, which captures it by reference: the number is known only
    // once the second observer has registered, and a copy would still hold 0.
    ProzessVariablen::Abo abo2 = 0;
    laufzeit.beobachten(dd2, [&](const Wert&) {
        ++erster;
        laufzeit.abbestellen(abo2);
    });
    abo2 = laufzeit.beobachten(dd2, [&](const Wert&) { ++zweiter; });
    linie->zaehlen(1);
    eventSchleife();
    EXPECT_EQ(erster, 1);
    EXPECT_EQ(zweiter, 0);
    // The first observer now cancels a subscription that is already gone, which must neither fail
    // nor disturb its own.
    linie->zaehlen(1);
    eventSchleife();
    EXPECT_EQ(erster, 2);
    EXPECT_EQ(zweiter, 0);
}

}  // namespace
}  // namespace zyklora::plattform
