/*
 * Checks what the page shows and writes when the line to the machine drops, refuses a write or
 * carries another panel's changes. Tests alter the machine through kanal() and look at it with
 * aufMaschine, past the page. The page hears of a change when zustellen delivers the reports, or
 * finds it at F10, so the order of these calls decides what it knows. A conflict, a refusal or a
 * lost line stops the whole OK, and the entries stay pending unless the operator asks for the
 * machine's values.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Farben.h"
#include "platform/Meldungen.h"
#include "platform/Plattform.h"
#include "platform/qt/QtMeldungen.h"
#include "tests/editing/Bedienung.h"

namespace zyklora::test {
namespace {

using plattform::Wert;

// The page on a machine line that can be unreachable, refuse, or be written by another panel.
class Linie : public Bedienung {
  protected:
    Testkanal& kanal() { return plattform->kanal(); }
    /// The machine's value whatever the channel does.
    Wert aufMaschine(const std::string& name) { return plattform->linie().lesen(name); }
    /// The text a setpoint field shows.
    std::string feldtext(int zeile) {
        return container->findChild<QLabel*>(QString("Sollwert_%1").arg(zeile))->text().toStdString();
    }
    /// Hands the line's reports to the page, as the event loop does in the panel.
    void zustellen() { plattform->laufzeit().zustellen(); }
    /// Another panel sets the time of row `zeile` to `ms`.
    void anderesPanelSetzt(int zeile, int32_t ms) {
        // The array is written as a whole, so it is copied from the machine and one element
        // replaced; a copy of the page's values could put back old ones in other rows. Row 2 is
        // element 1.
        Wert zeiten = aufMaschine(Zeiten);
        zeiten.setzeElement(static_cast<std::size_t>(zeile - 1), Wert(ms));
        kanal().vonAnderemPanel(Zeiten, zeiten);
    }
    // Sets the answer a question gets without an operator. This needs the Qt message boxes: with
    // another kind installed through setzeMeldungen the cast yields null, and the assertion then
    // ends this helper, not the calling test.
    void antwort(bool ja) {
        auto* m = dynamic_cast<plattform::QtMeldungen*>(&plattform::Plattform::instanz().meldungen());
        ASSERT_NE(m, nullptr);
        m->setAntwortOhneBediener(ja);
    }
    static bool enthaelt(const std::string& text, const std::string& teil) {
        return text.find(teil) != std::string::npos;
    }
    // A row showing no current value: "?", grey, locked.
    void erwarteVeraltet(int zeile) {
        SCOPED_TRACE("row " + std::to_string(zeile));
        EXPECT_EQ(feldtext(zeile), "?");
        EXPECT_EQ(seite->kinder().Sollwert[zeile]->ForeColor(), plattform::farbe::Grau);
        EXPECT_FALSE(seite->kinder().Sollwert[zeile]->Enabled());
    }
    const std::string NichtAktuell = "The machine's values are not current";
};

TEST_F(Linie, WerteOhneVerbindungSindMarkiertBisFrischeKommen) {
    zeigen();
    ASSERT_EQ(feldtext(1), "1");
    kanal().setzeErreichbar(false);
    zustellen();
    // Rows 1 and 16 are the ends of the times, 21 and 28 the ends of the eight counters, so a
    // block marked one row short would be noticed. Row 31 lies outside both.
    for (int zeile : {1, 16, 21, 28, 31}) erwarteVeraltet(zeile);
    EXPECT_EQ(seite->kinder().Istwert[32]->caption(), "?") << "nor a DD count";
    EXPECT_TRUE(enthaelt(hinweis(), NichtAktuell)) << hinweis();
    tap(1);
    EXPECT_FALSE(maske().isVisible()) << "a row without a current value takes no entry";
    EXPECT_TRUE(berichte().empty()) << "no fault of the page: the rows and the header say it";

    kanal().setzeErreichbar(true);
    zustellen();
    EXPECT_EQ(feldtext(1), "1");
    EXPECT_EQ(seite->kinder().Sollwert[1]->ForeColor(), plattform::farbe::Schwarz);
    EXPECT_TRUE(seite->kinder().Sollwert[1]->Enabled());
    EXPECT_EQ(feldtext(21), "1");
    EXPECT_EQ(hinweis(), "");
    EXPECT_NE(seite->kinder().Istwert[32]->caption(), "?");
    eingeben(1, "7");
    taste(Qt::Key_F10);
    EXPECT_EQ(aufMaschine(Zeiten).element(0), Wert(int32_t{7000})) << "open for entries again";
}

TEST_F(Linie, EineSeiteOhneErreichbareMaschineZeigtKeinenWertUndSagtEs) {
    // Created before zeigen so that the channel can be cut off before the page's first read.
    // Cutting it afterwards would test the loss of values already shown.
    plattform = std::make_unique<TestPlattform>(panel);
    kanal().setzeErreichbar(false);
    zeigen();
    erwarteVeraltet(1);
    erwarteVeraltet(21);
    EXPECT_TRUE(enthaelt(hinweis(), NichtAktuell));
    // Both notices at once: the one of the definitions stays when the database is gone too.
    std::remove(panel.pfad("Zyklora/Zyklora.mdb").c_str());
    seite->UserControl_Show();
    EXPECT_TRUE(enthaelt(hinweis(), "The preset definitions could not be read")) << hinweis();
    EXPECT_TRUE(enthaelt(hinweis(), NichtAktuell)) << hinweis();
}

TEST_F(Linie, DieAenderungEinesAnderenPanelsErscheintLive) {
    zeigen();
    anderesPanelSetzt(2, 2500);
    EXPECT_EQ(feldtext(2), "2") << "not before the page's turn on the event loop";
    zustellen();
    EXPECT_EQ(feldtext(2), "2.5");

    // With an entry pending the other rows follow the machine; the entry stays.
    eingeben(1, "7");
    anderesPanelSetzt(1, 1100);
    anderesPanelSetzt(3, 3300);
    zustellen();
    EXPECT_EQ(feldtext(1), "7") << "an entry is never overwritten";
    EXPECT_EQ(seite->kinder().Sollwert[1]->ForeColor(), plattform::farbe::Dunkelgruen);
    EXPECT_EQ(feldtext(3), "3.3");
    EXPECT_TRUE(seite->eingabe().Geaendert);
    EXPECT_EQ(freieTasten(), "10 11");
    // OK still asks about the entered row the other panel changed.
    taste(Qt::Key_F10);
    // The 1 is what the page read before the entry. The delivered 1100 must not replace it, or OK
    // would find the machine unchanged and overwrite the other panel's value.
    EXPECT_TRUE(enthaelt(letzteMeldung(), "1 read, 1.1 on the machine now, 7 entered"))
        << letzteMeldung();
    EXPECT_EQ(aufMaschine(Zeiten).element(0), Wert(int32_t{1100}));
    EXPECT_EQ(feldtext(1), "7");

    // While the keypad is open nothing changes under it; the values come once it is closed.
    taste(Qt::Key_F11);
    tap(4);
    anderesPanelSetzt(4, 4400);
    zustellen();
    EXPECT_EQ(feldtext(4), "4");
    QTest::keyClick(&maske(), Qt::Key_Escape);
    // There is no zustellen between Escape and this check: closing the keypad is what brings in
    // the value that was held back.
    EXPECT_EQ(feldtext(4), "4.4");
}

// Message boxes during which the line goes on: the page's routine waits in the box.
class MeldungenMitLinie : public plattform::Meldungen {
  public:
    std::vector<std::string> texte;
    // Runs inside zeige, that is, while the page's OK routine has not returned yet; when empty,
    // the box closes at once.
    std::function<void()> waehrendDerMeldung;
    void zeige(const std::string& text) override {
        texte.push_back(text);
        if (waehrendDerMeldung) waehrendDerMeldung();
    }
    // A question is recorded and runs the hook too. The answer false is the one that keeps the
    // entries.
    bool frage(const std::string& text) override {
        zeige(text);
        return false;
    }
};

TEST_F(Linie, OkOhneErreichbareMaschineWirdAbgewiesenUndDieEingabenBleiben) {
    zeigen();
    eingeben(1, "7");
    eingeben(21, "9");
    // No zustellen follows, so the page still takes the machine for reachable and OK itself has to
    // find out.
    kanal().setzeErreichbar(false);  // not yet heard by the page
    auto meldungen = std::make_shared<MeldungenMitLinie>();
    plattform::Plattform::instanz().setzeMeldungen(meldungen);
    std::string feld3WaehrendDerMeldung;
    meldungen->waehrendDerMeldung = [&] {
        // The machine comes back while the box is open and another panel writes row 3.
        kanal().setzeErreichbar(true);
        anderesPanelSetzt(3, 3300);
        // Delivered in the middle of the page's routine. A read at this point would change values
        // under the OK that is still running, so the page has to put it off until that returns.
        zustellen();
        feld3WaehrendDerMeldung = feldtext(3);
    };
    taste(Qt::Key_F10);
    ASSERT_EQ(meldungen->texte.size(), 1u);
    EXPECT_TRUE(enthaelt(meldungen->texte[0], "The machine is not reachable")) << meldungen->texte[0];
    EXPECT_FALSE(enthaelt(meldungen->texte[0], "could not be written to the machine"));
    EXPECT_EQ(aufMaschine(Zeiten).element(0), Wert(int32_t{1000})) << "nothing written";
    EXPECT_EQ(aufMaschine(Zaehler).element(0), Wert(int16_t{1}));
    EXPECT_TRUE(seite->eingabe().Geaendert);
    EXPECT_EQ(freieTasten(), "10 11");
    EXPECT_EQ(feldtext(1), "7");
    EXPECT_EQ(feldtext(21), "9");
    EXPECT_EQ(feld3WaehrendDerMeldung, "?") << "marked at OK, and not read while the box is open";
    EXPECT_EQ(feldtext(3), "3.3") << "read once the page's routine returned";
    EXPECT_EQ(hinweis(), "");

    meldungen->waehrendDerMeldung = nullptr;
    taste(Qt::Key_F10);
    EXPECT_EQ(aufMaschine(Zeiten).element(0), Wert(int32_t{7000})) << "OK again once reachable";
    // Row 3 keeps the other panel's 3300: the page has read it since, so this OK does not bring
    // back the 3000 from before.
    EXPECT_EQ(aufMaschine(Zeiten).element(2), Wert(int32_t{3300}));
    EXPECT_EQ(aufMaschine(Zaehler).element(0), Wert(int16_t{9}));
    EXPECT_FALSE(seite->eingabe().Geaendert);
}

TEST_F(Linie, EinKonfliktBeimOkNenntDieZeilenUndBietetDieWerteDerMaschine) {
    for (bool ansehen : {false, true}) {
        SCOPED_TRACE(ansehen ? "look at the machine's values" : "keep the entries");
        zeigen();
        eingeben(1, "7");
        eingeben(21, "9");
        Wert zeiten = aufMaschine(Zeiten);
        zeiten.setzeElement(1, Wert(int32_t{2200}));
        zeiten.setzeElement(0, Wert(int32_t{1100}));
        // Held ready in the channel and not delivered, so at F10 the page still has 1 and 2 as the
        // values it read. Row 1 has an entry and row 2 has none, which gives both forms of the
        // message's row text.
        kanal().konfliktDurch = {{Zeiten, zeiten}};
        antwort(ansehen);
        taste(Qt::Key_F10);
        const std::string m = letzteMeldung();
        EXPECT_TRUE(enthaelt(m, "changed on the machine since the page read them")) << m;
        EXPECT_TRUE(enthaelt(m, "row 1: 1 read, 1.1 on the machine now, 7 entered")) << m;
        EXPECT_TRUE(enthaelt(m, "row 2: 2 read, 2.2 on the machine now")) << m;
        EXPECT_FALSE(enthaelt(m, "row 3")) << "only the rows that changed";
        EXPECT_TRUE(enthaelt(m, "Show the machine's values now?"));
        // Logged as refused for that reason, by its name, with what the line said after it.
        const std::string konflikt = std::string(plattform::Aenderung::Konflikt) + ": ";
        // Asserted because an empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(plattform->aenderungen().abgeschlossen.empty());
        for (const plattform::Aenderung& a : plattform->aenderungen().abgeschlossen) {
            EXPECT_EQ(a.grund.rfind(konflikt, 0), 0u) << a.grund;
            EXPECT_GT(a.grund.size(), konflikt.size()) << "and the line's words";
            EXPECT_EQ(a.bestaetigt, "");
        }
        EXPECT_EQ(aufMaschine(Zeiten).element(0), Wert(int32_t{1100})) << "nothing of this OK";
        // The counters had no conflict, yet the 9 is not written either: a change in one array
        // stops the whole OK.
        EXPECT_EQ(aufMaschine(Zaehler).element(0), Wert(int16_t{1}));
        EXPECT_EQ(seite->eingabe().Geaendert, !ansehen);
        EXPECT_EQ(freieTasten() == "10 11", !ansehen);
        zustellen();
        EXPECT_EQ(feldtext(1), ansehen ? "1.1" : "7");
        EXPECT_EQ(feldtext(21), ansehen ? "1" : "9");
        EXPECT_EQ(feldtext(2), "2.2") << "the machine's value either way";
        // The next round expects row 1 to be read as 1 again, so the conflict is taken out and the
        // page ended before zeigen starts it anew.
        kanal().konfliktDurch.clear();
        beenden();
    }
}

TEST_F(Linie, EineAbweisungNenntDenGrundDerMaschine) {
    zeigen();
    eingeben(1, "7");
    kanal().abweisung = "the machine is in automatic mode";
    taste(Qt::Key_F10);
    EXPECT_TRUE(enthaelt(letzteMeldung(), "The machine refused the values")) << letzteMeldung();
    EXPECT_TRUE(enthaelt(letzteMeldung(), "the machine is in automatic mode"));
    EXPECT_EQ(aufMaschine(Zeiten).element(0), Wert(int32_t{1000}));
    EXPECT_TRUE(seite->eingabe().Geaendert);
    EXPECT_EQ(freieTasten(), "10 11");
    EXPECT_EQ(feldtext(1), "7");
    // The entry was kept, so the same F10 succeeds once the reason is gone.
    kanal().abweisung.clear();
    taste(Qt::Key_F10);
    EXPECT_EQ(aufMaschine(Zeiten).element(0), Wert(int32_t{7000}));
}

}  // namespace
}  // namespace zyklora::test
