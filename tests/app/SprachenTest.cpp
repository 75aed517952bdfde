#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest/QTest>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "app/host/Anmeldedialog.h"
#include "app/host/PanelDienste.h"
#include "app/host/PanelFenster.h"
#include "app/host/Panelsteuerung.h"
#include "app/host/SeitenModul.h"
#include "platform/Plattform.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtHeader.h"
#include "platform/qt/QtSprachtext.h"
#include "platform/qt/Texteingabe.h"
#include "tests/fixtures/Aussenschreiben.h"
#include "tests/fixtures/NurLesbar.h"
#include "tests/fixtures/Panelaufbau.h"
#include "tests/fixtures/Sqleingriff.h"
#include "tests/fixtures/Testpanel.h"

namespace zyklora::test {
namespace {

const char* const Sprachen[] = {"de", "en", "ar"};

// The demo's language tables as the panel folder holds them, and what of them belongs to one
// language only: a text of the panel is cut at its placeholders into pieces; a piece of
// another language's table that no text of the active table holds is that other language's.
class Sprachpruefung {
  public:
    Sprachpruefung(const Testpanel& panel, std::set<QString> erlaubt)
        : erlaubt_(std::move(erlaubt)) {
        for (const char* s : Sprachen) {
            std::ifstream datei(panel.pfad(std::string("Texte/") + s + ".txt"));
            std::string zeile;
            while (std::getline(datei, zeile)) {
                if (zeile.empty() || zeile[0] == '#') continue;
                const std::size_t gleich = zeile.find('=');
                if (gleich == std::string::npos) continue;
                const QString wert = QString::fromStdString(zeile.substr(gleich + 1));
                werte_[s].push_back(wert);
                for (const QString& stueck : wert.split(QRegularExpression("%[1-9]")))
                    if (stueck.trimmed().contains(QRegularExpression("\\p{L}")))
                        stuecke_[s].insert(stueck.trimmed());
            }
        }
    }

    /// What of `text` is not of `sprache`: pieces of another language's table, and for Arabic
    /// any Latin word but the ones allowed (designations, user names, Zyklora): the OK and ESC
    /// keys too have the names the footer gives them.
    std::vector<QString> fremd(const std::string& sprache, const QString& text) const {
        std::vector<QString> funde;
        for (const auto& [andere, stuecke] : stuecke_) {
            if (andere == sprache) continue;
            for (const QString& stueck : stuecke)
                if (enthaelt(text, stueck) && !eigenes(sprache, stueck))
                    funde.push_back(QString::fromStdString(andere) + " '" + stueck + "'");
        }
        if (sprache == "ar") {
            auto w = QRegularExpression("[A-Za-z]{2,}").globalMatch(text);
            while (w.hasNext()) {
                const QString wort = w.next().captured();
                if (!erlaubt_.count(wort)) funde.push_back("Latin '" + wort + "'");
            }
        }
        return funde;
    }
    /// True when `stueck` stands in `text` as words of its own, not inside a longer word.
    static bool enthaelt(const QString& text, const QString& stueck) {
        for (qsizetype i = text.indexOf(stueck); i >= 0; i = text.indexOf(stueck, i + 1)) {
            const qsizetype ende = i + stueck.size();
            const bool vorn =
                i == 0 || !text[i - 1].isLetterOrNumber() || !stueck[0].isLetterOrNumber();
            const bool hinten = ende == text.size() || !text[ende].isLetterOrNumber() ||
                                !stueck.back().isLetterOrNumber();
            if (vorn && hinten) return true;
        }
        return false;
    }
    /// The table's text of `schluessel` in `sprache`.
    QString text(const std::string& sprache, const QString& schluessel,
                 const Testpanel& panel) const {
        std::ifstream datei(panel.pfad("Texte/" + sprache + ".txt"));
        std::string zeile;
        while (std::getline(datei, zeile))
            if (QString::fromStdString(zeile).startsWith(schluessel + "="))
                return QString::fromStdString(zeile).mid(schluessel.size() + 1);
        return {};
    }

  private:
    bool eigenes(const std::string& sprache, const QString& stueck) const {
        for (const QString& w : werte_.at(sprache))
            if (enthaelt(w, stueck)) return true;
        return false;
    }

    std::map<std::string, std::vector<QString>> werte_;
    std::map<std::string, std::set<QString>> stuecke_;
    std::set<QString> erlaubt_;
};

// A visible text of a window and where it was found.
struct Fund {
    QString text, wo;
};

// Every text the operator sees in `w` and its visible children: labels, keys, window
// titles, list headers and rows, placeholders, list entries. What the change log recorded
// (a row's caption and unit as the page showed them then, in the language of that moment) is
// the log's content, not a text of the panel: its row and unit columns and row chooser are
// left out.
void sammeln(QWidget* w, std::vector<Fund>& funde) {
    if (!w->isVisible()) return;
    // The on-screen keyboard's character keys are characters, not texts of a language.
    if (w->objectName().startsWith("Taste_")) return;
    auto dazu = [&](QString t, const char* art) {
        t.remove('&');
        if (!t.trimmed().isEmpty())
            funde.push_back(
                {t, w->metaObject()->className() + QString(" ") + w->objectName() + " " + art});
    };
    if (w->isWindow()) dazu(w->windowTitle(), "title");
    if (auto* l = qobject_cast<QLabel*>(w)) dazu(l->text(), "text");
    if (auto* b = qobject_cast<QAbstractButton*>(w)) dazu(b->text(), "key");
    if (auto* e = qobject_cast<QLineEdit*>(w)) dazu(e->placeholderText(), "placeholder");
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        QTreeWidgetItem* kopf = t->headerItem();
        for (int i = 0; i < t->columnCount(); ++i) dazu(kopf->text(i), "header");
        // The rows too, but not the columns of code names (an error report's source and
        // procedure): those are the page's own identifiers, the same in every language.
        std::set<QString> codenamen{plattform::sprachtextQt("Panel.ErrorSource", "Source"),
                                    plattform::sprachtextQt("Panel.ErrorProcedure", "Procedure")};
        if (t->objectName() == "Eintraege")
            codenamen.insert({plattform::sprachtextQt("Panel.LogRow", "Row"),
                              plattform::sprachtextQt("Panel.LogUnit", "Unit")});
        for (QTreeWidgetItemIterator z(t); *z; ++z)
            for (int i = 0; i < t->columnCount(); ++i)
                if (!codenamen.count(kopf->text(i))) dazu((*z)->text(i), "row");
    }
    if (auto* c = qobject_cast<QComboBox*>(w))
        for (int i = 0; i < (c->objectName() == "Zeilenwahl" ? 1 : c->count()); ++i)
            dazu(c->itemText(i), "entry");
    if (auto* l = qobject_cast<QListWidget*>(w))
        for (int i = 0; i < l->count(); ++i) dazu(l->item(i)->text(), "entry");
    if (auto* t = qobject_cast<QTableWidget*>(w))
        for (int s = 0; s < t->columnCount(); ++s) {
            if (t->horizontalHeaderItem(s)) dazu(t->horizontalHeaderItem(s)->text(), "header");
            for (int z = 0; z < t->rowCount(); ++z)
                if (t->item(z, s)) dazu(t->item(z, s)->text(), "cell");
        }
    for (QObject* k : w->children())
        if (auto* kw = qobject_cast<QWidget*>(k)) sammeln(kw, funde);
}

// The panel on a copy of the demo folder with four machines (the fourth brings the list to
// choose from), with an operator: questions and message boxes are shown.
class Sprachen_ : public ::testing::Test, protected Panelaufbau {
  protected:
    Sprachen_() {
        demoKopieren(ZYKLORA_DEMO_DIR, panel.ordner());
    }
    ~Sprachen_() override { abbauen(); }
    void starten(const std::string& sprache, const std::string& linie = "") {
        panel.schreiben(
            "Parameter/Panel.ini",
            "[Panel]\nMachines=4\nCurrentMachine=1\nResolution=1280\nLanguage=" + sprache +
                "\nStartLevel=0\nReviewBeforeWrite=true\n[Machines]\nDesignation1=X7\n"
                "Designation2=AB\n"
                "Designation3=CD\nDesignation4=EF\n" +
                linie);
        ASSERT_EQ(aufbauen(panel.ordner()), "");
        std::string fehler;
        ASSERT_TRUE(steuerung->benutzerdatei().setzen("meister", "geheim5", 5, fehler)) << fehler;
        pruefung = std::make_unique<Sprachpruefung>(
            panel, std::set<QString>{"Zyklora", "X7", "AB", "CD", "EF", "meister"});
    }
    QWidget* kind(const char* name) { return fenster->container()->findChild<QWidget*>(name); }
    plattform::QtFusszeile& fuss() {
        return *fenster->container()->findChild<plattform::QtFusszeile*>();
    }
    void klick(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // The language key of the header, pressed until `sprache` is shown.
    void spracheWaehlen(const std::string& sprache) {
        for (int i = 0; i < 3 && steuerung->sprache() != sprache; ++i) {
            const std::string vorher = steuerung->sprache();
            klick(fenster->container()->findChild<plattform::QtHeader*>()->findChild<QToolButton*>(
                "Sprache"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return steuerung->sprache() != vorher; }, 5000));
        }
        ASSERT_EQ(steuerung->sprache(), sprache);
    }
    // Walks every window on view; `was` names the step. Returns the texts seen.
    std::vector<Fund> rundgang(const std::string& sprache, const std::string& was) {
        std::vector<Fund> gesehen;
        for (QWidget* w : QApplication::topLevelWidgets()) sammeln(w, gesehen);
        for (const Fund& f : gesehen)
            for (const QString& fremd : pruefung->fremd(sprache, f.text))
                fehler.push_back(sprache + ", " + was + ": " + f.wo.toStdString() + " \"" +
                                 f.text.toStdString() + "\" holds " + fremd.toStdString());
        schritte.insert(was);
        return gesehen;
    }
    static bool gesehen(const std::vector<Fund>& funde, const QString& text) {
        for (const Fund& f : funde)
            if (f.text == text) return true;
        return false;
    }
    QString tabelle(const std::string& sprache, const char* schluessel) {
        return pruefung->text(sprache, schluessel, panel);
    }
    // Runs one step on each modal window shown while and after `ausloesen` runs; false when
    // a step found no window or one more came (it is closed).
    bool imDialog(std::function<void()> ausloesen,
                  std::deque<std::function<void(QWidget&)>> folge) {
        bool bereit = true, zuViel = false;
        QPointer<QWidget> verbunden;
        QTimer fahrer;
        QObject::connect(&fahrer, &QTimer::timeout, [&] {
            QWidget* d = QApplication::activeModalWidget();
            if (d == nullptr || !d->isVisible() || !bereit) return;
            if (d != verbunden) {
                if (auto* dialog = qobject_cast<QDialog*>(d))
                    QObject::connect(dialog, &QDialog::finished, &fahrer, [&] { bereit = true; });
                verbunden = d;
            }
            bereit = false;
            if (folge.empty()) {
                zuViel = true;
                if (auto* dialog = qobject_cast<QDialog*>(d)) dialog->reject();
                return;
            }
            auto schritt = std::move(folge.front());
            folge.pop_front();
            schritt(*d);
        });
        fahrer.start(20);
        ausloesen();
        const bool fertig = QTest::qWaitFor(
            [&] { return folge.empty() && QApplication::activeModalWidget() == nullptr; }, 30000);
        QTest::qWait(50);
        return fertig && !zuViel;
    }
    static void knopf(QWidget& box, QMessageBox::StandardButton welcher) {
        QTest::mouseClick(qobject_cast<QMessageBox*>(&box)->button(welcher), Qt::LeftButton);
    }

    Testpanel panel;
    std::unique_ptr<Sprachpruefung> pruefung;
    std::vector<std::string> fehler;
    std::set<std::string> schritte;
};

TEST_F(Sprachen_, JedesFensterDesPanelsSprichtDieGewaehlteSprache) {
    starten("ar");
    fenster->show();
    for (const char* s : Sprachen) {
        const std::string sprache = s;
        SCOPED_TRACE(sprache);
        // The panel's own dialogs read as the language does.
        const Qt::LayoutDirection richtung = sprache == "ar" ? Qt::RightToLeft : Qt::LeftToRight;
        // Switched as the operator does: the header's key, once entries are settled.
        spracheWaehlen(sprache);
        const std::vector<Fund> seite = rundgang(sprache, "page");
        EXPECT_TRUE(gesehen(seite, tabelle(sprache, "Panel.Title"))) << "the header's title";

        // The exit key below ExitLevel: refused, and told.
        ASSERT_TRUE(imDialog([&] { fuss().druecken(11); }, {[&](QWidget& d) {
                                 rundgang(sprache, "exit refused");
                                 knopf(d, QMessageBox::Ok);
                             }}));

        // The keypad on a tapped row, with an entry it refuses.
        klick(kind("Sollwert_1"));
        QWidget* maske = kind("Eingabemaske");
        ASSERT_TRUE(maske != nullptr && maske->isVisible());
        for (int i = 0; i < 7; ++i) klick(maske->findChild<QWidget*>("Ziffer9"));
        ASSERT_FALSE(maske->findChild<QLabel*>("Meldung")->text().isEmpty());
        rundgang(sprache, "keypad");
        klick(maske->findChild<QWidget*>("ESC"));

        // The log-in dialog with a refused log-in, then the log-in at level 5.
        QString meldung;
        ASSERT_TRUE(imDialog([&] { fuss().druecken(3); },
                             {[&](QWidget& d) {
                                  d.findChild<QLineEdit*>("Name")->setText(
                                      QString("niemand_%1").arg(s));
                                  // Typed on the on-screen keys: the field takes no text.
                                  d.findChild<QLineEdit*>("Passwort")->setFocus();
                                  for (const QChar c : QString("falsch"))
                                      for (QToolButton* t : d.findChildren<QToolButton*>())
                                          if (t->property("zeichen").toString() == QString(c)) {
                                              klick(t);
                                              break;
                                          }
                                  klick(d.findChild<QToolButton*>("Anmelden"));
                              },
                              [&](QWidget& d) {
                                  meldung = d.findChild<QLabel*>("AnmeldeMeldung")->text();
                                  rundgang(sprache, "log-in dialog");
                                  klick(d.findChild<QToolButton*>("Abbrechen"));
                              }}));
        EXPECT_FALSE(meldung.isEmpty()) << "the refusal is shown";
        ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
        const std::vector<Fund> kopf = rundgang(sprache, "header at level 5");
        EXPECT_TRUE(gesehen(
            kopf, "meister" + tabelle(sprache, "Panel.UserLevel").mid(2).replace("%2", "5")));

        // The limits panel at level 5, refusing limits the wrong way round.
        fuss().druecken(4);
        klick(kind("Sollwert_1"));
        QWidget* ini = kind("IniEingabe");
        ASSERT_TRUE(ini != nullptr && ini->isVisible());
        ini->findChild<QLineEdit*>("Untere")->setText("50");
        ini->findChild<QLineEdit*>("Obere")->setText("10");
        klick(ini->findChild<QWidget*>("IniOK"));
        ASSERT_FALSE(ini->findChild<QLabel*>("IniMeldung")->text().isEmpty());
        rundgang(sprache, "limits panel");
        klick(ini->findChild<QWidget*>("IniESC"));
        fuss().druecken(4);

        // An entry and OK (key 10): the list to confirm first, then written. A value of its
        // own per language, so that each OK changes the machine.
        klick(kind("Sollwert_21"));
        const int eigener = sprache == "de" ? 3 : sprache == "en" ? 4 : 5;
        klick(kind("Eingabemaske")->findChild<QWidget*>(QString("Ziffer%1").arg(eigener)));
        QTest::keyClick(kind("Eingabemaske"), Qt::Key_Return);
        ASSERT_TRUE(imDialog([&] { fuss().druecken(10); }, {[&](QWidget& d) {
                                 EXPECT_EQ(d.objectName(), "Pruefliste");
                                 EXPECT_EQ(d.layoutDirection(), richtung);
                                 rundgang(sprache, "review list");
                                 klick(d.findChild<QPushButton*>("Schreiben"));
                             }}));
        ASSERT_FALSE(fenster->seite()->offeneEingaben()) << "written";

        // The change log view (key 2) with that write in it.
        ASSERT_TRUE(
            imDialog([&] { fuss().druecken(2); }, {[&](QWidget& d) {
                         EXPECT_EQ(d.objectName(), "Aenderungsansicht");
                         EXPECT_EQ(d.layoutDirection(), richtung);
                         EXPECT_GT(d.findChild<QTreeWidget*>("Eintraege")->topLevelItemCount(), 0);
                         rundgang(sprache, "change log view");
                         klick(d.findChild<QPushButton*>("Schliessen"));
                     }}));

        // The recipes (key 10 with nothing pending): one saved, compared with the machine.
        ASSERT_TRUE(imDialog(
            [&] { fuss().druecken(10); }, {[&](QWidget& d) {
                EXPECT_EQ(d.objectName(), "Rezepte");
                EXPECT_EQ(d.layoutDirection(), richtung);
                d.findChild<QLineEdit*>("Rezeptname")->setText(QString("X7 %1").arg(eigener));
                klick(d.findChild<QWidget*>("Speichern"));
                klick(d.findChild<QWidget*>("Vergleichen"));
                EXPECT_GT(d.findChild<QListWidget*>("Rezeptliste")->count(), 0);
                rundgang(sprache, "recipes dialog");
                klick(d.findChild<QWidget*>("Abbrechen"));
            }}));

        // The on-screen keyboard a tap on the recipe name opens, as it opens it.
        {
            plattform::Texteingabe eingabe(fenster.get(), tabelle(sprache, "Panel.RecipeName"),
                                           "X7", 64);
            eingabe.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&eingabe));
            EXPECT_EQ(eingabe.layoutDirection(), richtung);
            // Its keys as on any keyboard, not turned around in Arabic: 1 left of 0.
            EXPECT_LT(eingabe.findChild<QWidget*>("Taste_0")->mapToGlobal(QPoint()).x(),
                      eingabe.findChild<QWidget*>("Taste_9")->mapToGlobal(QPoint()).x());
            rundgang(sprache, "text dialog");
        }

        // The exit key at level 5 asks first; No keeps the panel.
        ASSERT_TRUE(imDialog([&] { fuss().druecken(11); }, {[&](QWidget& d) {
                                 rundgang(sprache, "exit question");
                                 knopf(d, QMessageBox::No);
                             }}));

        // The machine choice of a line of four, left without a choice.
        ASSERT_TRUE(imDialog([&] { fuss().druecken(9); }, {[&](QWidget& d) {
                                 EXPECT_EQ(d.objectName(), "Maschinenwahl");
                                 rundgang(sprache, "machine choice");
                                 qobject_cast<QDialog*>(&d)->reject();
                             }}));
        EXPECT_EQ(steuerung->maschine(), 1);

        // The page's message box and question.
        plattform::Meldungen& boxen = plattform::Plattform::instanz().meldungen();
        ASSERT_TRUE(imDialog([&] { boxen.zeige(plattform::sprachtext("Standard.15009", "")); },
                             {[&](QWidget& d) {
                                 rundgang(sprache, "message box");
                                 knopf(d, QMessageBox::Ok);
                             }}));
        ASSERT_TRUE(imDialog([&] { boxen.frage(plattform::sprachtext("Standard.15012", "")); },
                             {[&](QWidget& d) {
                                 rundgang(sprache, "question box");
                                 knopf(d, QMessageBox::No);
                             }}));

        // The error window.
        std::unique_ptr<plattform::Fehlermelder> melder =
            plattform::Plattform::instanz().erzeugeFehlermelder();
        melder->ErrMessage(13, "Type mismatch", "Zyklora", "UserControl_Show", true);
        const std::vector<Fund> fehlerfenster = rundgang(sprache, "error window");
        EXPECT_TRUE(gesehen(fehlerfenster, tabelle(sprache, "Panel.Close")));
        EXPECT_TRUE(gesehen(fehlerfenster, tabelle(sprache, "Panel.Error13")))
            << "the report's row says its number's description";
        EXPECT_EQ(dienste->protokoll().fehlerberichte().back().beschreibung, "Type mismatch")
            << "the log keeps the report in English";
        melder.reset();

        // An entry, then the language key: the panel's question, in this language still. Yes
        // goes on to the next language; after the last, the entry stays.
        klick(kind("Sollwert_1"));
        klick(kind("Eingabemaske")->findChild<QWidget*>("Ziffer1"));
        QTest::keyClick(kind("Eingabemaske"), Qt::Key_Return);
        // Closing the window with the entry pending (key 11 is ESC now): write, discard or stay.
        ASSERT_TRUE(imDialog([&] { fenster->close(); }, {[&](QWidget& d) {
                                 rundgang(sprache, "exit with entries pending");
                                 klick(d.findChild<QPushButton*>("Bleiben"));
                             }}));
        const bool letzte = sprache == "ar";
        ASSERT_TRUE(imDialog(
            [&] {
                klick(fenster->container()
                          ->findChild<plattform::QtHeader*>()
                          ->findChild<QToolButton*>("Sprache"));
            },
            {[&](QWidget& d) {
                rundgang(sprache, "panel question");
                knopf(d, letzte ? QMessageBox::No : QMessageBox::Yes);
            }}));
        if (letzte) {
            EXPECT_EQ(steuerung->sprache(), sprache) << "No keeps the entry and the language";
            steuerung->fragen = [](const QString&) { return true; };
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return steuerung->sprache() != sprache; }, 5000));
        }
        ASSERT_TRUE(steuerung->abmelden());
    }
    EXPECT_EQ(schritte.size(), 17u) << "every window was walked";
    std::string alle;
    for (const std::string& f : fehler) alle += f + "\n";
    EXPECT_TRUE(fehler.empty()) << alle;
}

TEST_F(Sprachen_, DerZustandDerLinieInJederSprache) {
    struct Fall {
        const char* broker;
        const char* schluessel;
    };
    // An address the panel cannot use, and a broker nothing listens on (retried).
    for (const Fall& f : {Fall{"127.0.0.1:1", "Panel.LineNotUsable"},
                          Fall{"mqtt://127.0.0.1:1", "Panel.LineNoBroker"}}) {
        SCOPED_TRACE(f.broker);
        abbauen();
        starten("ar", std::string("[Line]\nBroker=") + f.broker + "\n");
        fenster->show();
        for (const char* s : Sprachen) {
            SCOPED_TRACE(s);
            spracheWaehlen(s);
            QLabel* linie =
                fenster->container()->findChild<plattform::QtHeader*>()->findChild<QLabel*>(
                    "Linie");
            ASSERT_TRUE(QTest::qWaitFor([&] { return linie->isVisible(); }, 5000));
            EXPECT_EQ(linie->text().toStdString(), tabelle(s, f.schluessel).toStdString());
            rundgang(s, "line state");
        }
    }
    std::string alle;
    for (const std::string& f : fehler) alle += f + "\n";
    EXPECT_TRUE(fehler.empty()) << alle;
}

// What the panel says when a change is refused, with its lines of detail, and what the change
// log shows of refused and unconfirmed writes: a change log the panel can not write, an entry
// another panel changed on the machine, an undo after another write, and the log's own reasons.
TEST_F(Sprachen_, AblehnungenUndIhreEinzelheitenInJederSprache) {
    starten("de");
    fenster->show();
    ASSERT_TRUE(steuerung->anmelden("meister", "geheim5"));
    const std::string zeiten = "Ch1.X7_T_zeiten<.mX7_zeiten>";
    auto eingeben = [&](const char* zeile, const char* ziffer) {
        klick(kind(zeile));
        klick(kind("Eingabemaske")->findChild<QWidget*>(ziffer));
        QTest::keyClick(kind("Eingabemaske"), Qt::Key_Return);
    };
    auto box = [](QWidget& d) { return qobject_cast<QMessageBox*>(&d)->text(); };
    // The panel's own reasons, logged as the page logs them, one refused and one unconfirmed.
    {
        std::vector<plattform::Aenderung> eigene(2);
        for (plattform::Aenderung& a : eigene) {
            a.maschine = "X7";
            a.zeile = "Aufheizen";
            a.element = zeiten + "[1]";
            a.alt = "2500";
            a.neu = "9000";
            a.einheit = "ms";
        }
        std::string meldung;
        std::unique_ptr<plattform::Aenderungen::Vorgang> vorgang =
            plattform::Plattform::instanz().aenderungen().beginnen(eigene, meldung);
        ASSERT_NE(vorgang, nullptr) << meldung;
        eigene[0].grund = plattform::Aenderung::NichtGenommen;
        eigene[1].bestaetigt = "?";
        eigene[1].grund = plattform::Aenderung::NichtZurueckgelesen;
        ASSERT_TRUE(vorgang->abschliessen(eigene, meldung)) << meldung;
    }
    for (const char* s : Sprachen) {
        const std::string sprache = s;
        SCOPED_TRACE(sprache);
        spracheWaehlen(sprache);
        const int eigener = sprache == "de" ? 3 : sprache == "en" ? 4 : 5;
        const QString ziffer = QString("Ziffer%1").arg(eigener);

        // The change log can not be written: OK is refused with the reason in the panel's log.
        eingeben("Sollwert_1", ziffer.toUtf8().constData());
        {
            NurLesbar nurLesbar(panel.pfad("Zyklora/Changes.db"));
            ASSERT_EQ(nurLesbar.fehler(), "");
            ASSERT_TRUE(imDialog([&] { fuss().druecken(10); },
                                 {[&](QWidget& d) {
                                      EXPECT_EQ(d.objectName(), "Pruefliste");
                                      klick(d.findChild<QPushButton*>("Schreiben"));
                                  },
                                  [&](QWidget& d) {
                                      EXPECT_TRUE(box(d).startsWith(
                                          tabelle(sprache, "Panel.ChangeLogRefused")))
                                          << box(d).toStdString();
                                      rundgang(sprache, "change log refused");
                                      knopf(d, QMessageBox::Ok);
                                  }}));
        }
        ASSERT_TRUE(fenster->seite()->offeneEingaben()) << "nothing was written";

        // The entry's row changed on the machine meanwhile: OK asks, naming the row's values.
        ASSERT_EQ(vonAussenSchreiben(zeiten, 0, 1000 * (eigener + 10)), 0);
        ASSERT_TRUE(imDialog([&] { fuss().druecken(10); },
                             {[&](QWidget& d) {
                                 EXPECT_TRUE(box(d).contains(
                                     QString::number(eigener + 10) + " "))
                                     << box(d).toStdString();
                                 rundgang(sprache, "changed meanwhile");
                                 knopf(d, QMessageBox::No);
                             }}));
        ASSERT_TRUE(fenster->seite()->offeneEingaben()) << "No keeps the entry";
        fuss().druecken(11);  // ESC
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fenster->seite()->offeneEingaben(); }, 5000));

        // A write, then another panel's write to its row: undo is refused, naming the row.
        eingeben("Sollwert_2", ziffer.toUtf8().constData());
        ASSERT_TRUE(imDialog([&] { fuss().druecken(10); }, {[&](QWidget& d) {
                                 klick(d.findChild<QPushButton*>("Schreiben"));
                             }}));
        ASSERT_FALSE(fenster->seite()->offeneEingaben()) << "written";
        ASSERT_EQ(vonAussenSchreiben(zeiten, 1, 1000 * (eigener + 20)), 0);
        ASSERT_TRUE(imDialog(
            [&] { fuss().druecken(2); }, {[&](QWidget& d) {
                EXPECT_EQ(d.objectName(), "Aenderungsansicht");
                klick(d.findChild<QPushButton*>("Zuruecknehmen"));
                const QString meldung = d.findChild<QLabel*>("Meldung")->text();
                EXPECT_TRUE(meldung.startsWith(tabelle(sprache, "Standard.15032")))
                    << meldung.toStdString();
                EXPECT_TRUE(meldung.contains(QString::number(eigener + 20) + " "))
                    << meldung.toStdString();
                // The log's own reasons stand in the outcome column in this language.
                const std::vector<Fund> ansicht = rundgang(sprache, "undo refused");
                EXPECT_TRUE(gesehen(ansicht, tabelle(sprache, "Panel.LogRefused")
                                                 .arg(tabelle(sprache, "Panel.LogNotTaken"))));
                EXPECT_TRUE(gesehen(ansicht, tabelle(sprache, "Panel.LogUnconfirmed")
                                                 .arg(tabelle(sprache, "Panel.LogNotReadBack"))));
                klick(d.findChild<QPushButton*>("Schliessen"));
            }}));
    }
    const std::string log = panel.lesen(host::PanelDienste::LogDatei);
    EXPECT_NE(log.find("note: The change is not made: the change log '" +
                       panel.pfad("Zyklora/Changes.db") + "' can not be written ("),
              std::string::npos)
        << "the reason, for whoever reads the panel's log";
    EXPECT_EQ(schritte.size(), 3u) << "every window was walked";
    std::string alle;
    for (const std::string& f : fehler) alle += f + "\n";
    EXPECT_TRUE(fehler.empty()) << alle;
}

// The walk finds English where a table lacks a key: the check catches a real fault.
TEST_F(Sprachen_, FehltDerTabelleEinSchluesselFindetDerRundgangDasEnglisch) {
    std::ifstream ein(panel.pfad("Texte/de.txt"));
    std::string zeile, rest;
    while (std::getline(ein, zeile))
        if (!zeile.starts_with("Panel.Title=")) rest += zeile + "\n";
    ein.close();
    panel.schreiben("Texte/de.txt", rest);
    starten("de");
    fenster->show();
    const std::vector<Fund> seite = rundgang("de", "page");
    EXPECT_TRUE(gesehen(seite, "Presets")) << "the English text stands in for the missing key";
    bool gefunden = false;
    for (const std::string& f : fehler)
        gefunden = gefunden || f.find("'Presets'") != std::string::npos;
    EXPECT_TRUE(gefunden) << "the walk names the English title";
}

// The recipes dialog's refusals in each language: a name it refuses and a recipe it cannot load
// for a row another program stored as text, said in the table's words, and nothing of another
// language on view; the book's English reason is in the panel's log only.
TEST_F(Sprachen_, DieAblehnungenDesRezeptdialogsInJederSprache) {
    const std::string datei = panel.pfad("Zyklora/Zyklora.mdb");
    for (const char* s : Sprachen) {
        const std::string sprache = s;
        SCOPED_TRACE(sprache);
        starten(sprache);
        fenster->show();
        const QString name = "X7 9";
        ASSERT_TRUE(imDialog(
            [&] { fuss().druecken(10); }, {[&](QWidget& d) {
                EXPECT_EQ(d.objectName(), "Rezepte");
                auto* meldung = d.findChild<QLabel*>("Meldung");
                auto* feld = d.findChild<QLineEdit*>("Rezeptname");
                feld->setText("   ");
                klick(d.findChild<QWidget*>("Speichern"));
                EXPECT_EQ(meldung->text(), tabelle(sprache, "Panel.RecipeNoName"));
                rundgang(sprache, "recipe name refused");
                feld->setText(name);
                klick(d.findChild<QWidget*>("Speichern"));
                sqlEingreifen(datei, "UPDATE RECIPES SET value = 'abc' WHERE row_no = 1");
                auto* liste = d.findChild<QListWidget*>("Rezeptliste");
                const auto treffer = liste->findItems(name, Qt::MatchExactly);
                ASSERT_EQ(treffer.size(), 1);
                QTest::mouseClick(liste->viewport(), Qt::LeftButton, {},
                                  liste->visualItemRect(treffer[0]).center());
                klick(d.findChild<QWidget*>("Laden"));
                EXPECT_EQ(meldung->text(), tabelle(sprache, "Panel.RecipeBadRow").arg(name));
                rundgang(sprache, "recipe load refused");
                klick(d.findChild<QWidget*>("Abbrechen"));
            }}));
        bool notiert = false;
        for (const std::string& h : dienste->protokoll().hinweise())
            notiert |= h.find("recipe 'X7 9' of X7 holds a row that is not a number (row 1: "
                              "'abc')") != std::string::npos;
        EXPECT_TRUE(notiert) << "the reason is in the panel's log";
        EXPECT_FALSE(fenster->seite()->offeneEingaben()) << "nothing of the recipe was offered";
        // The next language starts with a book that lists again.
        sqlEingreifen(datei, "DELETE FROM RECIPES");
    }
    EXPECT_EQ(schritte.size(), 2u);
    std::string alle;
    for (const std::string& f : fehler) alle += f + "\n";
    EXPECT_TRUE(fehler.empty()) << alle;
}

}  // namespace
}  // namespace zyklora::test
