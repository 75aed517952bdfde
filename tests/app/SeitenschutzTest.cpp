/*
 * Checks how the panel treats a page whose routine is held up in a modal message box: the log-out
 * waits, other actions are refused, and the half-built page stays covered. Such a box blocks the
 * test's own call, so a timer ticking in the box's event loop runs the test's hook and then
 * presses OK. The hook stores what it saw in local variables, which the test checks once the
 * blocked call has returned. Hook and delay must therefore be set before the call that opens the
 * box. The last test instead measures the error window against heading and footer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "platform/Plattform.h"
#include "platform/qt/Fehleranzeige.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtHeader.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

// Acknowledges the page's message boxes as an operator would, each after `offenMs`;
// `beimOeffnen` looks at the panel while a box is open.
class Boxschliesser {
  public:
    // A modal box runs an event loop of its own, so the ticks keep coming while the code that
    // opened the box is blocked.
    Boxschliesser() {
        QObject::connect(&takt_, &QTimer::timeout, [this] { pruefen(); });
        takt_.start(20);
    }
    // Least time a box stays open, in milliseconds from the tick that first sees it. With 0 the
    // hook still runs, and the box is closed in that same tick.
    int offenMs = 0;
    std::function<void(QMessageBox&)> beimOeffnen;
    int geschlossen = 0;

  private:
    void pruefen() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->objectName() != "Meldung" || !box->isVisible()) return;
        // The QPointer turns null when its box is destroyed, so a later box counts as new even at
        // the same address.
        if (box != offen_) {
            offen_ = box;
            seit_.start();
            if (beimOeffnen) beimOeffnen(*box);
        }
        if (seit_.elapsed() < offenMs) return;
        // Forgotten before the click, so that the same box object shown again would get its hook
        // call and full delay anew.
        offen_ = nullptr;
        ++geschlossen;
        box->button(QMessageBox::Ok)->click();
    }
    QTimer takt_;
    QPointer<QMessageBox> offen_;
    QElapsedTimer seit_;
};

// The panel on a copy of the demo folder without its preset database, with an operator: the
// page's "can not be loaded" box really opens, modally, at every build of the page.
class Seitenschutz : public ::testing::Test {
  protected:
    Seitenschutz() {
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
        std::filesystem::remove(panel.pfad("Zyklora/Zyklora.mdb"));
    }
    // The extra lines land before [Machines], so they belong to [Panel] and must end in a line
    // break. A failed ASSERT leaves only this method, hence the ASSERT_NO_FATAL_FAILURE around the
    // calls.
    void starten(const std::string& panelIniWeitere) {
        panel.schreiben("Parameter/Panel.ini",
                        "[Panel]\nMachines=2\nResolution=1280\n" + panelIniWeitere +
                            "[Machines]\nDesignation1=X7\nDesignation2=AB\n");
        dienste =
            std::make_unique<host::PanelDienste>(QString::fromStdString(panel.ordner()), true);
        modul = std::make_unique<host::SeitenModul>(host::SeitenModul::vorgabeDatei());
        fenster = std::make_unique<host::PanelFenster>(*modul);
        ASSERT_TRUE(fenster->seiteStarten()) << modul->fehler().toStdString();
        steuerung = std::make_unique<host::Panelsteuerung>(*dienste, *fenster, false);
        steuerung->verbinden();
        std::string fehler;
        ASSERT_TRUE(steuerung->benutzerdatei().setzen("meister", "geheim5", 5, fehler)) << fehler;
    }
    // The control goes before the window it holds by reference. The remaining members follow in
    // reverse order of declaration: module, services, folder and last the box closer.
    ~Seitenschutz() override {
        steuerung.reset();
        fenster.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Fehlermelder") w->hide();
    }
    bool notiert(const std::string& teil) {
        for (const std::string& n : dienste->protokoll().hinweise())
            if (n.find(teil) != std::string::npos) return true;
        return false;
    }

    // Declared first, so it already ticks when starten builds the page; without it the first box
    // would block the test.
    Boxschliesser schliesser;
    Testpanel panel;
    std::unique_ptr<host::PanelDienste> dienste;
    std::unique_ptr<host::SeitenModul> modul;
    std::unique_ptr<host::PanelFenster> fenster;
    std::unique_ptr<host::Panelsteuerung> steuerung;
};

// Page builds are counted by their boxes: start, log-in, and start level after the log-out. The 1
// s log-out time runs out inside the second box, held open for 2.5 s, so a log-out that did not
// wait would show as a changed level or page.
TEST_F(Seitenschutz, DieAbmeldungWartetBisDieMeldungDerSeiteGeschlossenIst) {
    ASSERT_NO_FATAL_FAILURE(starten("LogoutAfter=1\n"));
    ASSERT_EQ(schliesser.geschlossen, 1) << "the first build reported the missing database";
    // The level-5 page reports it again; its box stays open while the logout time passes.
    schliesser.offenMs = 2500;
    // A page destroyed after the hook ran reads as null here, not as a dangling address.
    QPointer<QWidget> seiteWaehrendDerBox;
    int stufeWaehrendDerBox = -1;
    schliesser.beimOeffnen = [&](QMessageBox&) {
        seiteWaehrendDerBox = fenster->container();
        stufeWaehrendDerBox = steuerung->stufe();
        schliesser.beimOeffnen = nullptr;
    };
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    EXPECT_EQ(schliesser.geschlossen, 2);
    EXPECT_EQ(stufeWaehrendDerBox, 5);
    EXPECT_FALSE(seiteWaehrendDerBox.isNull())
        << "the page that opened the box was destroyed while its routine waited in it";
    EXPECT_EQ(seiteWaehrendDerBox.data(), fenster->container());
    EXPECT_EQ(steuerung->stufe(), 5) << "no logout inside the box";
    EXPECT_TRUE(notiert("a page routine is running: the panel's action waits for it"));
    // Once the page's routine has returned, the logout comes.
    schliesser.offenMs = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return steuerung->stufe() == 0; }, 5000));
    EXPECT_TRUE(notiert("logged out after 1 s without input"));
    EXPECT_EQ(schliesser.geschlossen, 3) << "the page of the start level was built once";
}

TEST_F(Seitenschutz, EineMeldungNachEinemTippenHaeltDieAbmeldungAuf) {
    // A page with its database and no input on this panel: only a tap on a setpoint opens a
    // box, after the page is built, outside any host event of the window.
    std::filesystem::copy_file(std::string(ZYKLORA_DEMO_DIR) + "/Zyklora/Zyklora.mdb",
                               panel.pfad("Zyklora/Zyklora.mdb"));
    ASSERT_NO_FATAL_FAILURE(starten("LogoutAfter=1\nInputPermitted=false\n"));
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    ASSERT_EQ(schliesser.geschlossen, 0) << "no box while the page was built";
    QPointer<QWidget> seite = fenster->container();
    auto* feld = seite->findChild<QWidget*>("Sollwert_1");
    ASSERT_NE(feld, nullptr);
    QString text;
    schliesser.offenMs = 2500;
    schliesser.beimOeffnen = [&](QMessageBox& box) { text = box.text(); };
    // Looked at while the box is still open, well past the logout time.
    int stufeBeiOffenerBox = -1;
    bool seiteBeiOffenerBox = false, boxOffen = false;
    // Started before the click, which blocks until the box is closed. It fires in the box's event
    // loop at about 2 s, after the 1 s log-out time and before the box has been open for 2.5 s.
    QTimer::singleShot(2000, [&] {
        boxOffen = QApplication::activeModalWidget() != nullptr;
        stufeBeiOffenerBox = steuerung->stufe();
        // Without the null check, a destroyed page and a missing container would compare equal as
        // two null pointers.
        seiteBeiOffenerBox = !seite.isNull() && fenster->container() == seite.data();
    });
    QTest::mouseClick(feld, Qt::LeftButton);
    EXPECT_EQ(schliesser.geschlossen, 1);
    EXPECT_EQ(text, "Eingabe an diesem Bedienfeld nicht erlaubt");
    EXPECT_TRUE(boxOffen);
    EXPECT_EQ(stufeBeiOffenerBox, 5) << "no logout while the page's box is open";
    EXPECT_TRUE(seiteBeiOffenerBox) << "the page that opened the box was re-created under it";
    EXPECT_TRUE(notiert("a page routine is running: the panel's action waits for it"));
    // Once the tap's routine has returned, the logout comes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return steuerung->stufe() == 0; }, 5000));
    EXPECT_TRUE(seite.isNull()) << "the page was built anew at the start level";
    EXPECT_TRUE(notiert("logged out after 1 s without input"));
}

TEST_F(Seitenschutz, WaehrendEinMeldungOffenIstWirdKeineAktionDesPanelsAusgefuehrt) {
    ASSERT_NO_FATAL_FAILURE(starten("LogoutAfter=0\n"));
    // All start as true, so a hook that did not run fails the checks below.
    bool ergebnisse[5] = {true, true, true, true, true};
    std::string anmeldeMeldung;
    schliesser.offenMs = 300;
    bool versucht = false;
    // Once only; the function is kept, so that nothing it holds goes while it runs.
    schliesser.beimOeffnen = [&](QMessageBox&) {
        // exchange returns the old value: false for the first box, which goes on, and true for a
        // later one, which stops here.
        if (std::exchange(versucht, true)) return;
        ergebnisse[0] = steuerung->maschineWaehlen(2);
        ergebnisse[1] = steuerung->spracheWaehlen("en");
        ergebnisse[2] = steuerung->beenden();
        ergebnisse[3] = steuerung->abmelden();
        // Name and password are right, so a failed password check can not be the cause of the
        // refusal.
        ergebnisse[4] = steuerung->anmelden("meister", "geheim5");
        anmeldeMeldung = steuerung->anmeldeMeldung();
    };
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    for (bool e : ergebnisse) EXPECT_FALSE(e) << "refused while the page's routine runs";
    EXPECT_NE(anmeldeMeldung.find("beschäftigt"), std::string::npos)
        << "the refused log-in says why: '" << anmeldeMeldung << "'";
    EXPECT_TRUE(notiert("machine change refused: a page routine is running"));
    EXPECT_EQ(steuerung->maschine(), 1);
    EXPECT_EQ(steuerung->sprache(), "de");
    EXPECT_NE(fenster->seite(), nullptr);
}

TEST_F(Seitenschutz, WaehrendDesAufbausZeigtDieSeiteKeineEntwurfstexte) {
    QImage bild;
    QString abdeckung;
    // Set before starten, because the first build already opens the box.
    schliesser.beimOeffnen = [&](QMessageBox&) {
        bild = fenster->grab().toImage();
        if (auto* a = fenster->findChild<QWidget*>("Abdeckung"))
            abdeckung = a->isVisible() ? "visible" : "hidden";
    };
    ASSERT_NO_FATAL_FAILURE(starten("LogoutAfter=0\n"));
    ASSERT_FALSE(bild.isNull()) << "the box opened while the page was being built";
    EXPECT_EQ(bild.size(), QSize(1280, 1024));
    EXPECT_EQ(abdeckung, "visible");
    // One colour all over: no caption, field or key of the half-built page shows.
    const QRgb grund = bild.pixel(0, 0);
    int andere = 0;
    // Every third pixel each way gives 427 columns by 342 rows, 146034 samples; each comparison
    // adds 0 or 1.
    for (int y = 0; y < bild.height(); y += 3)
        for (int x = 0; x < bild.width(); x += 3) andere += bild.pixel(x, y) != grund;
    EXPECT_EQ(andere, 0);
    // A cover that was merely hidden would still be found as a child of the window.
    EXPECT_EQ(fenster->findChild<QWidget*>("Abdeckung"), nullptr) << "gone once built";
    const QImage danach = fenster->grab().toImage();
    int unterschiede = 0;
    for (int y = 0; y < danach.height(); y += 3)
        for (int x = 0; x < danach.width(); x += 3) unterschiede += danach.pixel(x, y) != grund;
    EXPECT_GT(unterschiede, 1000) << "the built page shows";
}

TEST_F(Seitenschutz, DieFehleranzeigeLaesstKopfUndFusszeileFreiUndSchliesstMitIhrerTaste) {
    for (int breite : {1280, 800}) {
        SCOPED_TRACE(breite);
        schliesser.offenMs = 0;
        // Users go before what they use. Otherwise starten, assigning to the same pointers, would
        // delete the first round's services while its control still refers to them.
        steuerung.reset();
        fenster.reset();
        dienste.reset();
        ASSERT_NO_FATAL_FAILURE(starten("LogoutAfter=0\nResolution=" + std::to_string(breite) +
                                        "\n"));
        auto melder = plattform::Plattform::instanz().erzeugeFehlermelder();
        auto* anzeige = dynamic_cast<plattform::Fehleranzeige*>(melder.get());
        ASSERT_NE(anzeige, nullptr);
        anzeige->ErrMessage(91, "Object variable not set", "Zyklora", "UserControl_Show", true);
        ASSERT_TRUE(anzeige->isVisible());
        const QRect rahmen = anzeige->frameGeometry();
        // The frame geometry of a top-level window is in screen coordinates, so header and footer
        // are mapped to the screen before the rectangles are compared.
        auto global = [](const QWidget* w) {
            return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
        };
        const QRect kopf = global(fenster->container()->findChild<plattform::QtHeader*>());
        const QRect fuss = global(fenster->container()->findChild<plattform::QtFusszeile*>());
        EXPECT_FALSE(rahmen.intersects(kopf)) << "the heading stays in view";
        EXPECT_FALSE(rahmen.intersects(fuss)) << "the footer keys stay in view";
        EXPECT_TRUE(global(fenster.get()).contains(rahmen)) << "over the panel's rows";
        auto* schliessen = anzeige->findChild<QPushButton*>("Schliessen");
        ASSERT_NE(schliessen, nullptr);
        QTest::mouseClick(schliessen, Qt::LeftButton);
        EXPECT_FALSE(anzeige->isVisible());
        // Each round reports once to an object of its own, so the count is 1 for both widths.
        EXPECT_EQ(anzeige->anzahlZeilen(), 1) << "closing keeps the list";
    }
}

}  // namespace
}  // namespace zyklora::test
