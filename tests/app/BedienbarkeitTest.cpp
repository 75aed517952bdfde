#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>
#include <cmath>
#include <filesystem>
#include <functional>

#include "app/host/Aenderungsansicht.h"
#include "app/host/Anmeldedialog.h"
#include "app/host/Maschinenwahl.h"
#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/Rezeptdialog.h"
#include "app/host/SeitenModul.h"
#include "platform/Plattform.h"
#include "platform/qt/Fehleranzeige.h"
#include "platform/qt/Pruefliste.h"
#include "platform/qt/Texteingabe.h"
#include "platform/qt/QtEingabemaske.h"
#include "platform/qt/QtIniEingabe.h"
#include "tests/fixtures/ImDialog.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

// The panel on a copy of the demo folder at a resolution and in a language, at level 5, with
// an operator: its dialogs open as on the shop floor.
class Bedienbarkeit : public ::testing::Test, protected Panelaufbau {
  protected:
    void starten(int breite, const std::string& sprache = "de") {
        steuerung.reset();
        fenster.reset();
        dienste.reset();
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
        panel.schreiben("Parameter/Panel.ini",
                        "[Panel]\nResolution=" + std::to_string(breite) + "\nLanguage=" + sprache +
                            "\nStartLevel=5\nLogoutAfter=0\nReviewBeforeWrite=true\n"
                            "Machines=5\n[Machines]\n"
                            "Designation1=X7\nDesignation2=AB\nDesignation3=C1\n"
                            "Designation4=C2\nDesignation5=C3\n");
        ASSERT_EQ(aufbauen(panel.ordner()), "");
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    }
    ~Bedienbarkeit() override {
        abbauen();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "Fehlermelder") w->hide();
    }
    // The key height the panel promises at `breite`: 48 px at 800, in proportion above.
    static int taste(int breite) { return static_cast<int>(std::lround(48.0 * breite / 800)); }

    // Every visible button of `dialog` at least `hoehe` high and wide and wholly inside it.
    static void tastenPruefen(const QWidget& dialog, int hoehe, const char* was) {
        int gezaehlt = 0;
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
            if (!b->isVisibleTo(&dialog)) continue;
            ++gezaehlt;
            const QString name = b->objectName().isEmpty() ? b->text() : b->objectName();
            EXPECT_GE(b->height(), hoehe) << was << " " << name.toStdString();
            EXPECT_GE(b->width(), hoehe) << was << " " << name.toStdString();
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()))
                << was << " " << name.toStdString() << ": its label is cut";
            const QRect r(b->mapTo(&dialog, QPoint(0, 0)), b->size());
            EXPECT_TRUE(dialog.rect().contains(r))
                << was << " " << name.toStdString() << ": cut off by the dialog's edge";
        }
        EXPECT_GT(gezaehlt, 0) << was;
    }
    // Opens the modal dialog of type T `oeffnen` shows, looks at it with `pruefen`, then
    // closes it as its cancel key does.
    template <class T>
    static void dialogPruefen(const std::function<void()>& oeffnen,
                              const std::function<void(T&)>& pruefen) {
        EXPECT_TRUE(
            imDialog<T>(oeffnen, pruefen, [](T& dialog) { dialog.done(QDialog::Rejected); }))
            << "the dialog opened: " << T::staticMetaObject.className();
    }
    // The window active again, then the dialog of type T that hardware key `taste` opens,
    // looked at with `pruefen`.
    template <class T>
    void tasteDialogPruefen(Qt::Key taste, const std::function<void(T&)>& pruefen) {
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
        dialogPruefen<T>([&] { QTest::keyClick(fenster->windowHandle(), taste); }, pruefen);
    }
    static void boxPruefen(const std::function<void()>& oeffnen,
                           const std::function<void(QMessageBox&)>& pruefen) {
        dialogPruefen<QMessageBox>(oeffnen, pruefen);
    }
    static void klickeEsc(QWidget& ini) {
        QTest::mouseClick(ini.findChild<QWidget*>("IniESC"), Qt::LeftButton);
    }
    template <class T>
    T& kind(const char* name) {
        T* k = fenster->container()->findChild<T*>(name);
        if (k == nullptr) throw std::runtime_error(std::string("no child ") + name);
        return *k;
    }

    Testpanel panel;
};

TEST_F(Bedienbarkeit, JedeTasteDerDialogeIstBei800WenigstensAchtundvierzigPixelHochUndWaechstMit) {
    const struct {
        int breite;
        int hoehe;
    } faelle[] = {{800, 48}, {1024, 61}, {1280, 77}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.breite);
        ASSERT_NO_FATAL_FAILURE(starten(fall.breite));
        ASSERT_EQ(taste(fall.breite), fall.hoehe);
        // The page's message box and question, and the panel's own question.
        plattform::Meldungen& meldungen = plattform::Plattform::instanz().meldungen();
        boxPruefen([&] { meldungen.zeige("Eine Meldung"); },
                   [&](QMessageBox& b) { tastenPruefen(b, fall.hoehe, "message"); });
        boxPruefen([&] { meldungen.frage("Eine Frage?"); },
                   [&](QMessageBox& b) { tastenPruefen(b, fall.hoehe, "question"); });
        boxPruefen([&] { steuerung->fragen("Verwerfen?"); },
                   [&](QMessageBox& b) { tastenPruefen(b, fall.hoehe, "panel question"); });
        boxPruefen([&] { steuerung->eingabenFragen("Schreiben, verwerfen oder bleiben?"); },
                   [&](QMessageBox& b) { tastenPruefen(b, fall.hoehe, "exit with entries"); });
        // The log-in (footer key 3) and the machine choice (key 9 on a line of five).
        tasteDialogPruefen<host::Anmeldedialog>(Qt::Key_F3, [&](host::Anmeldedialog& anmeldung) {
            tastenPruefen(anmeldung, fall.hoehe, "log-in");
            for (const QLineEdit* e : anmeldung.findChildren<QLineEdit*>())
                EXPECT_GE(e->height(), fall.hoehe) << "log-in field";
        });
        tasteDialogPruefen<host::Maschinenwahl>(Qt::Key_F9, [&](host::Maschinenwahl& wahl) {
            tastenPruefen(wahl, fall.hoehe, "machine choice");
            EXPECT_EQ(wahl.findChildren<QAbstractButton*>().size(), 6) << "five and ESC";
        });
        EXPECT_EQ(steuerung->maschine(), 1) << "ESC chose none";
        // The keypad, opened by a tap on a setpoint of the window, active again.
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
        QTest::mouseClick(&kind<QWidget>("Sollwert_1"), Qt::LeftButton);
        auto& maske = kind<plattform::QtEingabemaske>("Eingabemaske");
        ASSERT_TRUE(maske.isVisible());
        ASSERT_TRUE(maske.findChild<QWidget*>("Maschinenwert")->isVisibleTo(&maske))
            << "the machine value key is among the keys looked at";
        tastenPruefen(maske, fall.hoehe, "keypad");
        EXPECT_TRUE(fenster->container()->rect().contains(maske.geometry())) << "on the page";
        QTest::keyClick(&maske, Qt::Key_Escape);
        ASSERT_FALSE(maske.isVisible());
        // The limits panel: key 4, then a row.
        QTest::keyClick(fenster->windowHandle(), Qt::Key_F4);
        QTest::mouseClick(&kind<QWidget>("Sollwert_22"), Qt::LeftButton);
        auto& ini = kind<plattform::QtIniEingabe>("IniEingabe");
        ASSERT_TRUE(ini.isVisible());
        tastenPruefen(ini, fall.hoehe, "limits panel");
        EXPECT_TRUE(fenster->container()->rect().contains(ini.geometry())) << "on the page";
        ini.abbrechen();
        QTest::keyClick(fenster->windowHandle(), Qt::Key_F4);
        // The change log view (key 2) and, with nothing pending, the recipes (key 10).
        tasteDialogPruefen<host::Aenderungsansicht>(
            Qt::Key_F2, [&](host::Aenderungsansicht& ansicht) {
                tastenPruefen(ansicht, fall.hoehe, "change log view");
                for (const QWidget* w : ansicht.findChildren<QComboBox*>())
                    EXPECT_GE(w->height(), fall.hoehe) << "change log chooser";
            });
        tasteDialogPruefen<host::Rezeptdialog>(Qt::Key_F10, [&](host::Rezeptdialog& rezepte) {
            tastenPruefen(rezepte, fall.hoehe, "recipes");
            EXPECT_GE(rezepte.findChild<QLineEdit*>("Rezeptname")->height(), fall.hoehe)
                << "recipe name field";
            // The recipes and the differences' headings in the dialog's letters.
            const QFont schrift = rezepte.font();
            auto* tabelle = rezepte.findChild<QTableWidget*>("Unterschiede");
            for (const QWidget* w :
                 {static_cast<QWidget*>(rezepte.findChild<QListWidget*>("Rezeptliste")),
                  static_cast<QWidget*>(tabelle->horizontalHeader())})
                EXPECT_EQ(QFontInfo(w->font()).pixelSize(), QFontInfo(schrift).pixelSize())
                    << w->metaObject()->className();
        });
        // The on-screen keyboard of the recipe name.
        {
            plattform::Texteingabe eingabe(fenster.get(), "Name", "X7", 64);
            eingabe.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&eingabe));
            tastenPruefen(eingabe, fall.hoehe, "text dialog");
            EXPECT_GE(eingabe.findChild<QLineEdit*>("Text")->height(), fall.hoehe);
            EXPECT_LE(eingabe.width(), fall.breite) << "on the screen";
        }
        // The list to confirm before a write: an entry, then OK (key 10 while it is pending).
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
        QTest::mouseClick(&kind<QWidget>("Sollwert_21"), Qt::LeftButton);
        ASSERT_TRUE(maske.isVisible());
        QTest::mouseClick(maske.findChild<QWidget*>("Ziffer7"), Qt::LeftButton);
        QTest::keyClick(&maske, Qt::Key_Return);
        ASSERT_FALSE(maske.isVisible());
        tasteDialogPruefen<plattform::Pruefliste>(Qt::Key_F10, [&](plattform::Pruefliste& liste) {
            tastenPruefen(liste, fall.hoehe, "review list");
        });
        // The error window's close key.
        auto melder = plattform::Plattform::instanz().erzeugeFehlermelder();
        auto* anzeige = dynamic_cast<plattform::Fehleranzeige*>(melder.get());
        ASSERT_NE(anzeige, nullptr);
        anzeige->ErrMessage(91, "Object variable not set", "Zyklora", "UserControl_Show", true);
        tastenPruefen(*anzeige, fall.hoehe, "error window");
    }
}

TEST_F(Bedienbarkeit, DasGrenzpanelNimmtDieTastaturSofortBeimOeffnen) {
    ASSERT_NO_FATAL_FAILURE(starten(1024));
    QTest::keyClick(fenster->windowHandle(), Qt::Key_F4);
    QTest::mouseClick(&kind<QWidget>("Sollwert_22"), Qt::LeftButton);
    auto& ini = kind<plattform::QtIniEingabe>("IniEingabe");
    ASSERT_TRUE(ini.isVisible());
    auto* untere = ini.findChild<QLineEdit*>("Untere");
    const QString vorher = untere->text();
    // Typed at the window, as the keyboard does: the key goes where the focus is.
    QTest::keyClick(fenster->windowHandle(), Qt::Key_7, Qt::NoModifier);
    EXPECT_EQ(QApplication::focusWidget(), untere);
    EXPECT_EQ(untere->text(), vorher + "7") << "the first key typed into the first field";
    // A tap on one of the panel's own keys, or beside them, leaves the keyboard where it was.
    QTest::mouseClick(ini.findChild<QWidget*>("Ziffer8"), Qt::LeftButton);
    QTest::keyClick(fenster->windowHandle(), Qt::Key_9, Qt::NoModifier);
    QTest::mouseClick(&ini, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QTest::keyClick(fenster->windowHandle(), Qt::Key_0, Qt::NoModifier);
    EXPECT_EQ(untere->text(), vorher + "7890");
    EXPECT_EQ(QApplication::focusWidget(), untere);
    // Escape on the keyboard is the panel's ESC: closed, nothing taken.
    QTest::keyClick(fenster->windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(ini.isVisible()) << "Escape closes the limits panel";
    if (ini.isVisible()) klickeEsc(ini);
}

TEST_F(Bedienbarkeit, EineMeldungStehtMittigUeberDemPanelfensterAuchNebenDerFehleranzeige) {
    ASSERT_NO_FATAL_FAILURE(starten(800));
    // Away from the screen's middle, so that a box centred on the screen shows it.
    fenster->move(120, 90);
    // The error window is open (and the active window) when the page reports.
    auto melder = plattform::Plattform::instanz().erzeugeFehlermelder();
    auto* anzeige = dynamic_cast<plattform::Fehleranzeige*>(melder.get());
    ASSERT_NE(anzeige, nullptr);
    anzeige->ErrMessage(91, "Object variable not set", "Zyklora", "UserControl_Show", true);
    anzeige->activateWindow();
    QTest::qWaitForWindowActive(anzeige);
    const QPoint mitte = fenster->frameGeometry().center();
    boxPruefen([] { plattform::Plattform::instanz().meldungen().zeige("Datei fehlt"); },
               [&](QMessageBox& box) {
                   const QPoint m = box.frameGeometry().center();
                   EXPECT_LE((m - mitte).manhattanLength(), 4)
                       << "box at " << m.x() << "," << m.y() << ", window centre " << mitte.x()
                       << "," << mitte.y();
                   EXPECT_GE(box.button(QMessageBox::Ok)->height(), 48);
               });
}

TEST_F(Bedienbarkeit, ArabischeTextePassenInIhreFelderBeiAllenDreiAufloesungen) {
    for (int breite : {800, 1024, 1280}) {
        SCOPED_TRACE(breite);
        ASSERT_NO_FATAL_FAILURE(starten(breite, "ar"));
        int geprueft = 0;
        for (const QLabel* l : fenster->container()->findChildren<QLabel*>()) {
            if (!l->isVisibleTo(fenster.get()) || l->text().isEmpty() || l->wordWrap()) continue;
            ++geprueft;
            const int noetig = l->fontMetrics().horizontalAdvance(l->text());
            EXPECT_LE(noetig, l->contentsRect().width())
                << l->objectName().toStdString() << " '" << l->text().toStdString() << "'";
            // The letters' ink with their dots, as the label centres the line: inside it, top
            // and bottom (Arabic fonts keep a line taller than their letters).
            const QFontMetrics m = l->fontMetrics();
            const QRect innen = l->contentsRect();
            const int grundlinie = innen.top() + (innen.height() - m.height()) / 2 + m.ascent();
            const QRect tinte = m.tightBoundingRect(l->text()).translated(0, grundlinie);
            EXPECT_GE(tinte.top(), 0) << l->objectName().toStdString() << ": dots cut above";
            EXPECT_LE(tinte.bottom(), l->height() - 1)
                << l->objectName().toStdString() << ": dots cut below";
        }
        EXPECT_GT(geprueft, 60) << "captions, units and values of the page";
        // The font drawing them holds the Arabic letters.
        const QLabel& einheit = kind<QLabel>("Einheit_21");
        EXPECT_EQ(einheit.text(), QString::fromUtf8("قطعة"));
        EXPECT_EQ(QFontInfo(einheit.font()).family(), "Noto Sans Arabic");
    }
}

}  // namespace
}  // namespace zyklora::test
