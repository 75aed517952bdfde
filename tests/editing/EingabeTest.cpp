/*
 * Exercises operator entry on the page, from a tap on a row to the value arriving on the machine.
 * A tap opens the keypad, or the limit panel once F4 has switched the mode. A confirmed keypad
 * value stays pending in its field until F10 writes it, or F11 discards it and reads the machine
 * again. Limits confirmed in the limit panel go to the preset table at once, without F10. zeigen
 * writes the configuration, texts and table before it starts the page, so tests change zeilen or
 * weitereTexte first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include "config/PresetDatenbank.h"
#include "core/Skalierung.h"
#include "platform/qt/QtEingabemaske.h"
#include "platform/qt/QtIniEingabe.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/editing/Bedienung.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {
namespace {

using plattform::Wert;

class Eingabe : public Bedienung {};

TEST_F(Eingabe, TippenEingebenBestaetigenUndOkSchreibtDieMaschine) {
    zeigen();
    tap(5);
    ASSERT_TRUE(maske().isVisible());
    EXPECT_TRUE(seite->kinder().Eingabemaske->MaskeAktiv());
    EXPECT_FLOAT_EQ(maske().Left(), 9600) << "over the other column";
    EXPECT_FALSE(seite->kinder().Sollwert[1]->Enabled()) << "every field locked while the panel is open";
    EXPECT_FALSE(seite->kinder().Fußzeile->tasteFreigabe(11));
    // The keypad names the row and its unit and states the range as the row shows values.
    EXPECT_EQ(maske().findChild<QLabel*>("Zeile")->text(), "Cooling time (s)");
    EXPECT_EQ(maske().findChild<QLabel*>("Bereich")->text(), "Allowed: 5 … 104 s");
    EXPECT_EQ(maske().findChild<QLabel*>("Vorher")->text(), "Now: 5 s");
    tippen("7.5");
    QTest::mouseClick(maske().findChild<QToolButton*>("OK"), Qt::LeftButton);
    EXPECT_FALSE(maske().isVisible());
    // The pending value is a double, 7.5 times 1000, while the machine's array holds int32_t; F10
    // writes it as int32_t{7500}.
    EXPECT_EQ(seite->kinder().Sollwert[5]->value(), Wert(7500.0)) << "stored in the field's raw unit";
    EXPECT_EQ(seite->kinder().Sollwert[5]->ForeColor(), 0x008000) << "pending values are dark green";
    EXPECT_TRUE(seite->eingabe().Geaendert);
    EXPECT_TRUE(seite->eingabe().OkEscAktiv);
    EXPECT_EQ(seite->kinder().Fußzeile->tasteBild(10), "Standard\\OK.wmf");
    EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(10), 10000) << "OK";
    EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(11), 10001) << "ESC, another label than OK";
    // Rows count from 1 and array elements from 0, so row 5 is element 4. Checking it before F10
    // as well would show a write that came too early.
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{5000})) << "nothing written before OK";

    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{7500}));
    EXPECT_EQ(maschine("Ch1.X7_T_zeiten<.mX7_zeiten_aender>"), Wert(int16_t{1}));
    EXPECT_FALSE(seite->eingabe().Geaendert);
    EXPECT_FALSE(seite->eingabe().OkEscAktiv);
    EXPECT_EQ(seite->kinder().Sollwert[5]->ForeColor(), 0x000000);
    EXPECT_TRUE(berichte().empty());
}

// The cases run on one page, so each relies on the one before having left nothing pending. Keys 3,
// 9 and 11 are reported to the host, but key 11 only while no entry is pending: with one it is ESC
// and the host hears nothing.
TEST_F(Eingabe, DieSeiteSagtDemHostWasIhreTastenBedeuten) {
    using plattform::Hostaktion;
    zeigen();
    std::vector<Hostaktion> gemeldet;
    seite->beiHostaktion([&](Hostaktion a) { gemeldet.push_back(a); });
    struct Fall {
        const char* was;
        bool eingabe;  // an entry is pending before the key
        int taste;
        std::vector<Hostaktion> erwartet;
    };
    // The order matters: key 4 switches to limit mode at level 5, where a tap no longer opens the
    // keypad, so eingeben would not work in a case placed after it.
    const Fall faelle[] = {
        {"key 3 is the panel's log-in", false, 3, {Hostaktion::Anmelden}},
        {"key 9 is the panel's next machine", false, 9, {Hostaktion::NaechsteMaschine}},
        {"key 11 with nothing pending ends the panel", false, 11, {Hostaktion::Beenden}},
        {"key 11 with an entry pending is ESC only", true, 11, {}},
        {"OK writes and asks the host for nothing", true, 10, {}},
        {"key 4 is the page's own", false, 4, {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        gemeldet.clear();
        if (f.eingabe) {
            eingeben(1, "2.5");
            EXPECT_TRUE(seite->offeneEingaben());
            EXPECT_TRUE(seite->escBereit());
        } else {
            EXPECT_FALSE(seite->offeneEingaben());
            EXPECT_FALSE(seite->escBereit());
        }
        // Keys 10 and 11 through the footer's hardware keys; 3 and 9 are not configured in this
        // folder, so their press goes to the footer's handler directly.
        if (f.taste >= 10)
            taste(static_cast<Qt::Key>(Qt::Key_F1 + f.taste - 1));
        else
            seite->Fußzeile_TasteClick(static_cast<int16_t>(f.taste));
        EXPECT_EQ(gemeldet, f.erwartet);
        EXPECT_FALSE(seite->offeneEingaben()) << "written or discarded";
        EXPECT_FALSE(seite->escBereit());
    }
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{2500})) << "only OK wrote";
}

// A time and a counter, which live in different arrays, are entered and one F11 must drop both.
// The fields go back to the machine's own int32_t and int16_t values, not to converted copies of
// the typed doubles.
TEST_F(Eingabe, ZweiEingabenUndEscVerwerfenBeideMitEinemLesen) {
    zeigen();
    tap(1);
    tippen("2");
    QTest::keyClick(&maske(), Qt::Key_Return);
    tap(22);
    EXPECT_FLOAT_EQ(maske().Left(), 4200) << "from the right column over the left one, up to the middle";
    tippen("9");
    QTest::keyClick(&maske(), Qt::Key_Enter);
    EXPECT_EQ(seite->kinder().Sollwert[22]->value(), Wert(9.0));
    plattform->variablen().maschinenLesen = 0;
    taste(Qt::Key_F11);
    EXPECT_EQ(plattform->variablen().maschinenLesen, 5) << "one read of all values";
    EXPECT_EQ(seite->kinder().Sollwert[1]->value(), Wert(int32_t{1000}));
    EXPECT_EQ(seite->kinder().Sollwert[22]->value(), Wert(int16_t{2}));
    EXPECT_FALSE(seite->eingabe().Geaendert);
    EXPECT_EQ(maschine(Zeiten).element(0), Wert(int32_t{1000}));
}

// The limit is rounded to what the row can show, and so is the input before it is checked. With a
// minimum of 2.5 on a row of whole numbers the keypad offers 3; 2 is refused, while 2.6 becomes 3
// and passes.
TEST_F(Eingabe, DasTastenfeldNenntZeileEinheitUndBereichInDerSpracheUndFormDerZeile) {
    // A counter row shows whole numbers: its lower limit 2.5 takes 3 at the least.
    zeilen[16].min = 2.5;
    weitereTexte =
        "Panel.Allowed=Erlaubt: %1\nPanel.KeypadRow=%1 in %2\n"
        "Panel.OutsideLimits=%1 liegt außerhalb. Erlaubt: %2\n";
    zeigen();
    tap(21);
    ASSERT_TRUE(maske().isVisible());
    EXPECT_EQ(maske().findChild<QLabel*>("Zeile")->text(), "Counter 31 in pcs");
    EXPECT_EQ(maske().findChild<QLabel*>("Bereich")->text(), "Erlaubt: 3 … 1000 pcs");
    EXPECT_EQ(maske().findChild<QLabel*>("Vorher")->text(), "Now: 1 pcs")
        << "a key the table lacks: the built-in English";
    tippen("2");
    EXPECT_EQ(meldungstext(), "2 pcs liegt außerhalb. Erlaubt: 3 … 1000 pcs");
    EXPECT_FALSE(maske().findChild<QToolButton*>("OK")->isEnabled());
    tippen(".6");
    EXPECT_TRUE(maske().findChild<QToolButton*>("OK")->isEnabled()) << "2.6 is taken as 3";
}

// The range is enforced in two places: typing disables OK and shows the reason, and Return, which
// does not go through that button, is refused as well. Escape then leaves the field with the
// machine's int32_t 5000 and nothing pending.
TEST_F(Eingabe, EinWertAusserhalbDerGrenzenWirdAbgewiesen) {
    zeigen();
    tap(5);
    tippen("200");
    EXPECT_FALSE(maske().findChild<QToolButton*>("OK")->isEnabled());
    EXPECT_EQ(meldungstext(), "200 s is outside the limits. Allowed: 5 … 104 s");
    QTest::keyClick(&maske(), Qt::Key_Return);
    EXPECT_TRUE(maske().isVisible()) << "refused: the panel stays open";
    QTest::keyClick(&maske(), Qt::Key_Escape);
    EXPECT_FALSE(maske().isVisible());
    EXPECT_EQ(seite->kinder().Sollwert[5]->value(), Wert(int32_t{5000}));
    EXPECT_FALSE(seite->eingabe().Geaendert);
    EXPECT_TRUE(seite->kinder().Fußzeile->tasteFreigabe(10))
        << "nothing pending: key 10 is the recipes, as configured";
    EXPECT_EQ(seite->kinder().Fußzeile->tasteBild(10), "Standard\\save.gif");
    EXPECT_EQ(seite->kinder().Fußzeile->tasteTextNr(10), 1110);
}

// The open keypad stays bound to the row that opened it. The taps on row 7 go straight to the
// page's handlers, past the locked fields; if they moved the current row, the 6 would land in row
// 7.
TEST_F(Eingabe, EinZweitesTippenBeiOffenemFeldAendertNichts) {
    zeigen();
    tap(5);
    plattform::VWSVarIn* feld = seite->kinder().Sollwert[5];
    seite->Sollwert_MouseDown(7);  // as forwarded from a caption
    seite->Beschriftung_MouseDown(7);
    tippen("6");
    QTest::keyClick(&maske(), Qt::Key_Return);
    EXPECT_EQ(feld->value(), Wert(6000.0));
    EXPECT_EQ(seite->kinder().Sollwert[7]->value(), Wert(int32_t{7000}));
}

TEST_F(Eingabe, OhneErlaubnisNurDieMeldung) {
    zeigen(1280, "StartLevel=5\nInputPermitted=false");
    tap(5);
    EXPECT_FALSE(maske().isVisible());
    ASSERT_FALSE(plattform->protokoll().meldungen().empty());
    EXPECT_EQ(plattform->protokoll().meldungen().back(), "Input is not permitted here");
    taste(Qt::Key_F4);
    tap(5);
    EXPECT_FALSE(ini().isVisible()) << "in either mode";
}

// Limits change their unit on the way: a lower limit of 5 s enters the panel as 5000, is edited
// there as 5, and goes into the table in seconds again.
TEST_F(Eingabe, GrenzmodusSpeichertGrenzenInSekundenUndSperrtSofort) {
    zeigen();
    taste(Qt::Key_F4);
    EXPECT_TRUE(seite->eingabe().GrenzModus);
    EXPECT_EQ(seite->kinder().Fußzeile->TasteHintergrundLesen(4), 0x00FF00);
    tap(5);
    ASSERT_TRUE(ini().isVisible());
    EXPECT_FLOAT_EQ(ini().Left(), 9600);
    EXPECT_DOUBLE_EQ(ini().IniMin(), 5000) << "a format 1 row travels in milliseconds";
    auto* untere = ini().findChild<QLineEdit*>("Untere");
    auto* obere = ini().findChild<QLineEdit*>("Obere");
    auto* stufe = ini().findChild<QLineEdit*>("Stufe");
    EXPECT_EQ(untere->text(), "5") << "shown in seconds, as on the row";
    untere->setText("0.75");
    obere->setText("700");
    // Nothing is stored and the panel keeps its texts, so the 0.75 typed above is still there when
    // the second attempt corrects the upper limit and the level.
    QTest::mouseClick(ini().findChild<QToolButton*>("IniOK"), Qt::LeftButton);
    EXPECT_TRUE(ini().isVisible()) << "700 is above the absolute bound 600";
    EXPECT_NE(ini().findChild<QLabel*>("IniMeldung")->text().indexOf("absolute bounds"), -1);
    obere->setText("0.9");
    stufe->setText("4");
    QTest::mouseClick(ini().findChild<QToolButton*>("IniOK"), Qt::LeftButton);
    EXPECT_FALSE(ini().isVisible());
    EXPECT_EQ(tabelle.inhalt("id = 5")[0], "5|'" + Zeiten + "'|'X7'|4|0.0|600.0|0.75|0.9|4");
    EXPECT_EQ(seite->kinder().Sollwert[5]->untereGrenze(), "0.750");
    EXPECT_EQ(seite->kinder().Sollwert[5]->obereGrenze(), "0.900");
    EXPECT_TRUE(seite->eingabe().GrenzModus) << "the mode stays on";

    // The page takes what the panel confirms unchecked: a level above the operator's locks.
    tap(6);
    // The panel itself refuses a level above 5, so 6 is set from code and the handler is called
    // directly. The tap before it makes row 6 the current row, the one the handler applies the
    // level to. The operator is at level 5, so the row locks at once.
    seite->kinder().IniEingabe->setIniPass(6);
    seite->IniEingabe_EingabeFertig();
    EXPECT_FALSE(seite->kinder().Sollwert[6]->Enabled());
    EXPECT_EQ(seite->kinder().Beschriftung[6]->textFarbe(), 0x808080);
}

TEST_F(Eingabe, DasGrenzpanelNimmtDenFokusZurueckUndAbbrechenGibtDieWerteZurueck) {
    zeigen();
    taste(Qt::Key_F4);
    tap(22);
    EXPECT_FLOAT_EQ(ini().Left(), 0) << "over the whole left column";
    const double min = ini().IniMin(), max = ini().IniMax();
    ini().findChild<QLineEdit*>("Untere")->setText("17");
    QTest::mouseClick(ini().findChild<QToolButton*>("IniESC"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[22].Min, min);
    EXPECT_DOUBLE_EQ(seite->zeilen().ZeilenDef[22].Max, max);
    EXPECT_FALSE(ini().isVisible());
}

struct Ladefall {
    int zeile;
    const char* format;
    double min, max;
    const char* param1;
};

TEST_F(Eingabe, DasGrenzpanelWirdJeZeilenartGeladen) {
    // zeigen leaves this Program.ini alone because the member programm is empty here. It has to
    // exist before the page starts, as it gives row 6 its format 2.
    panel.schreiben("Parameter/Program.ini", "[Machine1]\nZykloraFormat6=2\n");
    zeigen();
    // Both rows get the same limits so that the format alone makes the difference: 0.5 and 30
    // become 500 and 30000 for format 1 and stay as they are for format 2.
    Seitenzugang(*seite).zeilen().ZeilenDef[5].Min = Seitenzugang(*seite).zeilen().ZeilenDef[6].Min = 0.5;
    Seitenzugang(*seite).zeilen().ZeilenDef[5].Max = Seitenzugang(*seite).zeilen().ZeilenDef[6].Max = 30;
    const Ladefall faelle[] = {
        {5, "format 1: milliseconds", 500, 30000, "param_l1"},
        {6, "format 2: as stored", 0.5, 30, "param_l1"},
        {22, "counter", seite->zeilen().ZeilenDef[22].Min, seite->zeilen().ZeilenDef[22].Max, "param_w1"},
        {33, "DD", seite->zeilen().ZeilenDef[33].Min, seite->zeilen().ZeilenDef[33].Max, "param_l1"},
    };
    taste(Qt::Key_F4);
    for (const Ladefall& f : faelle) {
        SCOPED_TRACE(f.format);
        seite->Sollwert_MouseDown(static_cast<int16_t>(f.zeile));
        EXPECT_DOUBLE_EQ(ini().IniMin(), f.min);
        EXPECT_DOUBLE_EQ(ini().IniMax(), f.max);
        QJsonObject z;
        ini().zustandSchreiben(z);
        EXPECT_EQ(z["param1"].toString(), f.param1);
        EXPECT_EQ(seite->eingabe().AktZeile, f.zeile);
        QTest::mouseClick(ini().findChild<QToolButton*>("IniESC"), Qt::LeftButton);
    }
}

struct Grenzfall {
    const char *untere, *obere, *stufe, *meldung;
};

TEST_F(Eingabe, DasGrenzpanelWeistFalscheWerteMitIhremGrundAb) {
    zeigen();
    taste(Qt::Key_F4);
    tap(22);
    // Each case breaks a single rule, so its message can be told apart: 50 and 10 both lie within
    // 0 to 32767 but are in the wrong order, while -1 and 10 are in order but leave the bounds.
    const Grenzfall faelle[] = {
        {"50", "10", "1", "The lower limit 50 is above the upper limit 10."},
        {"-1", "10", "1", "The limits must lie within the absolute bounds 0 to 32767."},
        {"1", "10", "6", "The password level must be 0 to 5, not 6."},
        {"x", "10", "1", "Lower limit: 'x' is no number"},
    };
    for (const Grenzfall& f : faelle) {
        ini().findChild<QLineEdit*>("Untere")->setText(f.untere);
        ini().findChild<QLineEdit*>("Obere")->setText(f.obere);
        ini().findChild<QLineEdit*>("Stufe")->setText(f.stufe);
        EXPECT_FALSE(ini().bestaetigen());
        EXPECT_TRUE(ini().findChild<QLabel*>("IniMeldung")->text().startsWith(f.meldung))
            << ini().findChild<QLabel*>("IniMeldung")->text().toStdString();
        EXPECT_TRUE(ini().isVisible());
    }
}

// The events are processed after each setFocus so that the panel can react before the focus is
// checked. The focus may return to the panel itself or to one of its fields; both count as held.
TEST_F(Eingabe, DasGrenzpanelHaeltDenFokus) {
    zeigen();
    taste(Qt::Key_F4);
    tap(5);
    ini().findChild<QLineEdit*>("Untere")->setFocus();
    QApplication::processEvents();
    container->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(ini().isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == &ini())
        << "it takes the focus back";
    QTest::mouseClick(ini().findChild<QToolButton*>("IniESC"), Qt::LeftButton);
    container->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), container.get()) << "closed, it lets the focus go";
}

TEST_F(Eingabe, EinTippAufDieBeschriftungIstEinTippAufDenSollwert) {
    zeigen(1280, "StartLevel=1");
    QTest::mouseClick(kind("Beschriftung_1"), Qt::LeftButton);
    EXPECT_TRUE(maske().isVisible()) << "row 1 is open at level 1";
    QTest::keyClick(&maske(), Qt::Key_Escape);
    ASSERT_FALSE(seite->kinder().Sollwert[5]->Enabled()) << "row 5 needs level 4";
    QTest::mouseClick(kind("Einheit_5"), Qt::LeftButton);
    EXPECT_FALSE(maske().isVisible()) << "a locked row ignores its labels";
}

// Key 4 needs level 5 and no pending entry, and each condition is broken alone. The page is ended
// in between because the level comes from the ini that zeigen writes.
TEST_F(Eingabe, Taste4NurAufStufe5UndOhneOffenes) {
    zeigen(1280, "StartLevel=4");
    seite->Fußzeile_TasteClick(4);
    EXPECT_FALSE(seite->eingabe().GrenzModus);
    beenden();
    zeigen();
    tap(5);
    tippen("6");
    QTest::keyClick(&maske(), Qt::Key_Return);
    seite->Fußzeile_TasteClick(4);
    EXPECT_FALSE(seite->eingabe().GrenzModus) << "not while entries are pending";
    // Entries pending while OK and ESC are not armed (as inside OK's own routine): key 11 is
    // neither ESC nor the panel's exit.
    std::vector<plattform::Hostaktion> gemeldet;
    seite->beiHostaktion([&](plattform::Hostaktion a) { gemeldet.push_back(a); });
    // Cleared by hand to get Geaendert without OkEscAktiv. Key 11 must then take neither of its
    // two branches: one would lose the entry, the other would end the panel with it still open.
    Seitenzugang(*seite).eingabe().OkEscAktiv = false;
    seite->Fußzeile_TasteClick(11);
    EXPECT_TRUE(seite->eingabe().Geaendert) << "key 11 does nothing unless OK/ESC is armed";
    EXPECT_TRUE(gemeldet.empty()) << "and it does not end the panel";
}

// A DD value reaches its label without a tap or a key: schreiben changes it and zustellen delivers
// the change. The direct calls show two labels per index, with 2 going to Istwert 34 and 3 to
// Istwert 36.
TEST_F(Eingabe, DdWertWirdLiveGezeigt) {
    zeigen();
    int16_t status = 0;
    plattform->laufzeit().schreiben("Ch1.X7_T_zeiten<.mX7_ddzaehler_2>", Wert(250), status);
    plattform->laufzeit().zustellen();
    EXPECT_EQ(seite->kinder().Istwert[32]->caption(), "250");
    seite->DDZahlEmpfang_Change(3, Wert(12.5));
    EXPECT_EQ(seite->kinder().Istwert[36]->caption(), "12.5");
    seite->DDZahlEmpfang_Change(2, Wert::null());
    EXPECT_EQ(seite->kinder().Istwert[34]->caption(), "0000000")
        << "Null has no text: the label keeps its own";
}

TEST_F(Eingabe, ZaehlerUeber32767SiehtManNachDemLesenWieEingegeben) {
    zeigen();
    // The sixteen times take ids 1 to 16, so id 18 is the second counter, row 22. The page works
    // with the limits it has loaded until UserControl_Show reads the table again.
    tabelle.sql("UPDATE PRESET_DEFS SET Max = 65535, abs_max = 65535 WHERE id = 18");
    seite->UserControl_Show();
    ASSERT_EQ(seite->kinder().Sollwert[22]->obereGrenze(), "65535.000");
    tap(22);
    tippen("40000");
    QTest::keyClick(&maske(), Qt::Key_Return);
    taste(Qt::Key_F10);
    // The word has 16 bits, so 40000 is stored as 40000 - 65536 = -25536. Reading must undo this,
    // or the operator would see a negative counter after entering 40000.
    EXPECT_EQ(maschine("Ch1.X7_T_zeiten<.mX7_zaehler>").element(1), Wert(int16_t{-25536}))
        << "the 16-bit word";
    seite->WerteLesen();
    EXPECT_EQ(seite->kinder().Sollwert[22]->value(), Wert(int32_t{40000})) << "read back as entered";
}

// A refused write must lose nothing: the entry stays pending and key 10 stays OK, so the second
// F10 writes the same 9 s as 9000 without any new typing.
TEST_F(Eingabe, EinFehlgeschlagenesSchreibenBleibtOffenUndWirdGesagt) {
    zeigen();
    tap(5);
    tippen("9");
    QTest::keyClick(&maske(), Qt::Key_Return);
    plattform->variablen().schreibenVerweigert = {Zeiten};
    taste(Qt::Key_F10);
    EXPECT_TRUE(seite->eingabe().Geaendert) << "still pending";
    EXPECT_TRUE(seite->eingabe().OkEscAktiv);
    EXPECT_EQ(seite->kinder().Fußzeile->tasteBild(10), "Standard\\OK.wmf");
    EXPECT_NE(maschine("Ch1.X7_T_zeiten<.mX7_zeiten_aender>"), Wert(int16_t{1}))
        << "no change notice";
    ASSERT_FALSE(plattform->protokoll().meldungen().empty());
    EXPECT_NE(plattform->protokoll().meldungen().back().find("could not be written"),
              std::string::npos);
    plattform->variablen().schreibenVerweigert.clear();
    taste(Qt::Key_F10);
    EXPECT_EQ(maschine(Zeiten).element(4), Wert(int32_t{9000}));
    EXPECT_FALSE(seite->eingabe().Geaendert);
}

}  // namespace
}  // namespace zyklora::test
