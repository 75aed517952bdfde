/*
 * Checks the review of values before they are written: first the ReviewBeforeWrite switch, then
 * the list that sets old beside new values and asks for a yes. The switch tests feed ini text to
 * the parser and to platforms made on a panel folder. The list tests use the Pruefen fixture:
 * starten builds platform and message service, then fragen opens the list, runs a step on it and
 * returns the answer, so starten has to come first. The last test asks without an operator and
 * reads the protocol instead.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <functional>
#include <sstream>

#include "platform/Plattform.h"
#include "platform/qt/Pruefliste.h"
#include "platform/qt/QtMeldungen.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/UmgebungsDienst.h"
#include "tests/fixtures/ImDialog.h"
#include "tests/fixtures/TestPlattform.h"

namespace zyklora::plattform {
namespace {

using test::Testpanel;
using test::TestPlattform;
using Zeilen = std::vector<Meldungen::Pruefzeile>;

// Every case takes two ways, through the parser alone and through the environment service of a
// platform on a folder with the same line, and both have to give the same value.
TEST(Pruefeinstellung, ReviewBeforeWriteIstEinSchalterMitDerVorgabeAus) {
    const struct {
        const char* zeile;
        bool erwartet;
        bool hinweis;
    } faelle[] = {
        {"", false, false},
        {"ReviewBeforeWrite=true", true, false},
        {"ReviewBeforeWrite=false", false, false},
        {"ReviewBeforeWrite=yes", true, false},
        {"ReviewBeforeWrite=0", false, false},
        {"ReviewBeforeWrite=vielleicht", false, true},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.zeile);
        // The section header goes in front, so the empty case parses a [Panel] section without the
        // key.
        std::istringstream ini(std::string("[Panel]\n") + f.zeile + "\n");
        const PanelEinstellungen e = PanelEinstellungen::lesen(ini, "Panel.ini");
        EXPECT_EQ(e.vorSchreibenPruefen, f.erwartet);
        bool genannt = false;
        for (const std::string& h : e.hinweise)
            genannt |= h.find("[Panel] ReviewBeforeWrite='vielleicht' is not true or false; "
                              "the default is used") != std::string::npos;
        EXPECT_EQ(genannt, f.hinweis);
        // The panel folder's environment service tells the page the same.
        Testpanel panel;
        panel.panelIni(1280, f.zeile);
        TestPlattform plattform(panel);
        EXPECT_EQ(Plattform::instanz().umgebung().VorSchreibenPruefen(), f.erwartet);
    }
}

TEST(Pruefeinstellung, DieSeiteErfaehrtSieUeberDieUmgebungDerPlattform) {
    {
        // The block ends the life of the first platform before the next is made, as the checks of
        // both go through Plattform::instanz().
        Testpanel ohneDatei;
        TestPlattform ohne(ohneDatei);
        EXPECT_FALSE(Plattform::instanz().umgebung().VorSchreibenPruefen())
            << "no Panel.ini: the default";
    }
    Testpanel panel;
    panel.panelIni(1280, "reviewbeforewrite=TRUE");
    TestPlattform plattform(panel);
    EXPECT_TRUE(Plattform::instanz().umgebung().VorSchreibenPruefen());
}

// The review list on a panel folder at a resolution and in a language, shown to an operator.
class Pruefen : public ::testing::Test {
  protected:
    void starten(int breite, const std::string& sprache = "de") {
        // The old platform has to go first: the assignment below would free it only after
        // make_unique had built the new one, and for a moment both would live.
        plattform.reset();
        panel.panelIni(breite, "Language=" + sprache);
        panel.schreiben("Texte/ar.txt", "Panel.ReviewWrite=كتابة\nPanel.ReviewBack=رجوع\n"
                                        "Panel.ReviewRow=السطر\n");
        panel.schreiben("Texte/de.txt", "Panel.ReviewWrite=Schreiben\nPanel.ReviewBack=Zurück\n"
                                        "Panel.ReviewRow=Zeile\nPanel.ReviewNow=In der Maschine\n");
        plattform = std::make_unique<TestPlattform>(panel);
        protokoll = std::make_shared<Protokoll>("", false);
        // true means that an operator is there, so pruefen shows the list; the last test passes
        // false.
        meldungen = std::make_shared<QtMeldungen>(protokoll, true);
    }
    // Asks `zeilen` and runs `schritt` on the list once it shows (then Back, when the step
    // answered nothing); the answer.
    bool fragen(const Zeilen& zeilen, const std::function<void(Pruefliste&)>& schritt) {
        bool antwort = false;
        EXPECT_TRUE(test::imDialog<Pruefliste>(
            [&] { antwort = meldungen->pruefen("Diese Werte schreiben?", zeilen); }, schritt,
            [](Pruefliste& liste) { liste.reject(); }))
            << "the list was shown";
        return antwort;
    }
    // An ASSERT leaves just this function, not the test. The list then stays unanswered and fragen
    // closes it with Back, so a missing key fails the test without hanging it.
    static void klicke(Pruefliste& liste, const char* name) {
        auto* knopf = liste.findChild<QPushButton*>(name);
        ASSERT_NE(knopf, nullptr) << name;
        QTest::mouseClick(knopf, Qt::LeftButton);
    }

    // Members are destroyed in reverse order, so the folder outlives the platform made on it.
    Testpanel panel;
    std::unique_ptr<TestPlattform> plattform;
    std::shared_ptr<Protokoll> protokoll;
    std::shared_ptr<QtMeldungen> meldungen;
};

// Texts in the order row, value in the machine, new value, unit. The numbers are already
// formatted, so the list has only to pass them on.
const Zeilen Drei = {{"Zeit 1", "1,50", "2,00", "s"},
                     {"Zeit 2", "0,20", "0,25", "s"},
                     {"Stückzahl", "40000", "39999", "Stk"}};

TEST_F(Pruefen, DieListeZeigtGenauDieZeilenUndNurSchreibenSchreibt) {
    starten(1024);
    EXPECT_TRUE(fragen(Drei, [](Pruefliste& liste) {
        EXPECT_EQ(liste.findChild<QLabel*>("Text")->text(), "Diese Werte schreiben?");
        auto* tabelle = liste.findChild<QTreeWidget*>("Zeilen");
        ASSERT_NE(tabelle, nullptr);
        EXPECT_EQ(tabelle->headerItem()->text(0), "Zeile") << "headed in the language";
        EXPECT_EQ(tabelle->headerItem()->text(1), "In der Maschine");
        ASSERT_EQ(tabelle->topLevelItemCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const QTreeWidgetItem* z = tabelle->topLevelItem(i);
            const Meldungen::Pruefzeile& soll = Drei[static_cast<std::size_t>(i)];
            EXPECT_EQ(z->text(0).toStdString(), soll.zeile);
            EXPECT_EQ(z->text(1).toStdString(), soll.jetzt);
            EXPECT_EQ(z->text(2).toStdString(), soll.neu);
            EXPECT_EQ(z->text(3).toStdString(), soll.einheit);
        }
        klicke(liste, "Schreiben");
    })) << "Write";
    EXPECT_FALSE(fragen(Drei, [](Pruefliste& liste) { klicke(liste, "Zurueck"); })) << "Back";
    // Return takes the default key, Back, as Escape does: a stray key writes nothing.
    EXPECT_FALSE(fragen(Drei, [](Pruefliste& liste) { QTest::keyClick(&liste, Qt::Key_Return); }));
    EXPECT_FALSE(fragen(Drei, [](Pruefliste& liste) { QTest::keyClick(&liste, Qt::Key_Escape); }));
    EXPECT_EQ(QtMeldungen::offen(), 0);
}

TEST_F(Pruefen, TastenEineDaumenbreiteBeiJederAufloesungUndLangeListenRollen) {
    Zeilen viele;
    for (int i = 1; i <= 60; ++i)
        viele.push_back({"Zeit " + std::to_string(i), std::to_string(i), std::to_string(i + 1), "s"});
    // hoehe is six percent of the width, rounded: 800 gives 48, 1024 gives 61.44 and so 61, 1280
    // gives 76.8 and so 77.
    const struct {
        int breite, hoehe;
    } faelle[] = {{800, 48}, {1024, 61}, {1280, 77}};
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.breite);
        starten(f.breite);
        fragen(viele, [&](Pruefliste& liste) {
            int tasten = 0;
            for (const QAbstractButton* b : liste.findChildren<QAbstractButton*>()) {
                // Hidden buttons among the children are no keys an operator could hit, and they
                // would spoil the count of two.
                if (!b->isVisibleTo(&liste)) continue;
                ++tasten;
                EXPECT_GE(b->height(), f.hoehe) << b->objectName().toStdString();
                EXPECT_GE(b->width(), f.hoehe) << b->objectName().toStdString();
                // mapTo turns the key's own origin into the dialog's coordinates, so the check
                // holds however deep the key is nested.
                EXPECT_TRUE(liste.rect().contains(QRect(b->mapTo(&liste, QPoint()), b->size())))
                    << b->objectName().toStdString() << " inside the list's dialog";
            }
            EXPECT_EQ(tasten, 2) << "Write and Back";
            auto* tabelle = liste.findChild<QTreeWidget*>("Zeilen");
            EXPECT_EQ(tabelle->topLevelItemCount(), 60);
            EXPECT_GT(tabelle->verticalScrollBar()->maximum(), 0) << "sixty lines scroll";
            // Whole-number division: 48 asks for 24 pixels, 61 for 30 and 77 for 38.
            EXPECT_GE(tabelle->verticalScrollBar()->width(), f.hoehe / 2) << "a thumb's bar";
            const QRect schirm = liste.screen()->availableGeometry();
            EXPECT_LE(liste.height(), schirm.height()) << "the keys stay on the screen";
        });
    }
}

TEST_F(Pruefen, ArabischLaeuftVonRechtsNachLinks) {
    // A std::string made from each literal, so that == below compares the text and not pointers.
    for (const std::string sprache : {"ar", "de"}) {
        SCOPED_TRACE(sprache);
        starten(1280, sprache);
        fragen(Drei, [&](Pruefliste& liste) {
            EXPECT_EQ(liste.layoutDirection(),
                      sprache == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_EQ(liste.findChild<QPushButton*>("Schreiben")->text(),
                      sprache == "ar" ? QString("كتابة") : QString("Schreiben"));
            // One comparison covers both directions: in de Write stands on the left, true == true;
            // in ar it stands on the right, false == false.
            auto* schreiben = liste.findChild<QPushButton*>("Schreiben");
            auto* zurueck = liste.findChild<QPushButton*>("Zurueck");
            // Mirrored: the keys change sides.
            EXPECT_EQ(schreiben->x() < zurueck->x(), sprache == "de");
        });
    }
}

TEST_F(Pruefen, OhneBedienerStehtDieListeImProtokollUndDieAntwortIstDieGesetzte) {
    starten(800);
    QtMeldungen ohne(protokoll, false);
    EXPECT_FALSE(ohne.pruefen("Schreiben?", Drei)) << "no unless set: nobody confirmed";
    ohne.setAntwortOhneBediener(true);
    EXPECT_TRUE(ohne.pruefen("Schreiben?", Drei));
    // Each question takes four entries, the text with its answer and then one line for each row,
    // indented by two blanks: Zeit 1 with 1,50, 2,00 and s becomes "  Zeit 1: 1,50 → 2,00 s". The
    // whole protocol is compared, so one entry more would fail too.
    const std::vector<std::string> erwartet = {
        "Schreiben? - no", "  Zeit 1: 1,50 → 2,00 s", "  Zeit 2: 0,20 → 0,25 s",
        "  Stückzahl: 40000 → 39999 Stk", "Schreiben? - yes", "  Zeit 1: 1,50 → 2,00 s",
        "  Zeit 2: 0,20 → 0,25 s", "  Stückzahl: 40000 → 39999 Stk"};
    EXPECT_EQ(protokoll->meldungen(), erwartet);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "nothing was shown";
}

}  // namespace
}  // namespace zyklora::plattform
