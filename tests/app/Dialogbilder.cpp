// Takes the README's pictures of the panel's dialogs on a panel folder (a copy of the demo with
// ReviewBeforeWrite=true, in the language and at the resolution of its Panel.ini), made as an
// operator makes them: a recipe saved, two OKs through the list to confirm, a limits change,
// then the change log view and the recipe compared with the machine.
//   zyklora-dialogbilder PANEL-DIR STEM   writes STEM-review.png, STEM-log.png, STEM-recipes.png
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/host/Aenderungsansicht.h"
#include "app/host/Rezeptdialog.h"
#include "platform/qt/Pruefliste.h"
#include "platform/qt/QtFusszeile.h"
#include "tests/fixtures/ImDialog.h"
#include "tests/fixtures/Panelaufbau.h"

namespace zyklora::test {
namespace {

class Dialogbilder : Panelaufbau {
  public:
    Dialogbilder(const std::string& ordner, std::string stamm) : stamm_(std::move(stamm)) {
        const std::string fehler = aufbauen(ordner);
        if (!fehler.empty()) throw std::runtime_error(fehler);
        fenster->show();
        fenster->activateWindow();
        if (!QTest::qWaitForWindowActive(fenster.get()))
            throw std::runtime_error("the panel's window did not show");
        // A named operator, so that the log shows who changed what.
        std::string meldung;
        if (!steuerung->benutzerdatei().setzen("anna", "geheim5", 5, meldung) ||
            !steuerung->anmelden("anna", "geheim5"))
            throw std::runtime_error("log-in failed: " + meldung);
    }
    ~Dialogbilder() { abbauen(); }

    void aufnehmen() {
        // The recipe, saved from the machine's values before they change.
        im<host::Rezeptdialog>(10, [&](host::Rezeptdialog& d) {
            d.findChild<QLineEdit*>("Rezeptname")->setText("Summer");
            QTest::mouseClick(d.findChild<QWidget*>("Speichern"), Qt::LeftButton);
            if (!d.rezepte().contains("Summer"))
                throw std::runtime_error("recipe not saved: " + d.meldung().toStdString());
        });
        // Two OKs, the first of three rows, each through the list to confirm.
        eingeben(1, "2.5");
        eingeben(2, "4");
        eingeben(21, "40");
        im<plattform::Pruefliste>(10, [&](plattform::Pruefliste& d) {
            speichern(d, "review");
            QTest::mouseClick(d.findChild<QPushButton*>("Schreiben"), Qt::LeftButton);
        });
        geschrieben();
        eingeben(21, "45");
        im<plattform::Pruefliste>(10, [&](plattform::Pruefliste& d) {
            QTest::mouseClick(d.findChild<QPushButton*>("Schreiben"), Qt::LeftButton);
        });
        geschrieben();
        // A limits change: row 21's upper input limit, on the limits panel (key 4).
        fuss().druecken(4);
        QTest::mouseClick(kind("Sollwert_21"), Qt::LeftButton);
        QWidget* ini = kind("IniEingabe");
        if (!ini->isVisible()) throw std::runtime_error("no limits panel on row 21");
        ini->findChild<QLineEdit*>("Obere")->setText("90");
        QTest::mouseClick(ini->findChild<QWidget*>("IniOK"), Qt::LeftButton);
        if (ini->isVisible()) throw std::runtime_error("limits not taken");
        fuss().druecken(4);
        im<host::Aenderungsansicht>(2, [&](host::Aenderungsansicht& d) { speichern(d, "log"); });
        im<host::Rezeptdialog>(10, [&](host::Rezeptdialog& d) {
            auto* liste = d.findChild<QListWidget*>("Rezeptliste");
            const auto treffer = liste->findItems("Summer", Qt::MatchExactly);
            if (treffer.isEmpty()) throw std::runtime_error("recipe not listed");
            liste->setCurrentItem(treffer.front());
            QTest::mouseClick(d.findChild<QWidget*>("Vergleichen"), Qt::LeftButton);
            speichern(d, "recipes");
        });
    }

  private:
    QWidget* kind(const char* name) {
        QWidget* k = fenster->container()->findChild<QWidget*>(name);
        if (k == nullptr) throw std::runtime_error(std::string("no ") + name + " on the page");
        return k;
    }
    plattform::QtFusszeile& fuss() {
        return *fenster->container()->findChild<plattform::QtFusszeile*>();
    }
    // Taps row `zeile`, types `text` on the keypad and takes it.
    void eingeben(int zeile, const QString& text) {
        QTest::mouseClick(kind(QString("Sollwert_%1").arg(zeile).toUtf8().constData()),
                          Qt::LeftButton);
        QWidget* maske = kind("Eingabemaske");
        if (!maske->isVisible()) throw std::runtime_error("row takes no entry");
        for (QChar c : text)
            QTest::mouseClick(maske->findChild<QWidget*>(c == '.' ? QString("Punkt")
                                                                  : QString("Ziffer%1").arg(c)),
                              Qt::LeftButton);
        QTest::keyClick(maske, Qt::Key_Return);
    }
    void geschrieben() {
        if (!QTest::qWaitFor([&] { return !fenster->seite()->offeneEingaben(); }, 5000))
            throw std::runtime_error("the entries were not written");
    }
    // Footer key `taste`, then `schritt` on the dialog of type T it opens; closed after.
    template <class T>
    void im(int taste, const std::function<void(T&)>& schritt) {
        fenster->activateWindow();
        (void)QTest::qWaitForWindowActive(fenster.get());
        // The step runs inside the dialog's own event loop: what fails there is carried out.
        std::string fehler;
        const bool gezeigt = imDialog<T>([&] { fuss().druecken(taste); },
                                         [&](T& d) {
                                             try {
                                                 schritt(d);
                                             } catch (const std::exception& e) {
                                                 fehler = e.what();
                                             }
                                         },
                                         [](T& d) { d.done(QDialog::Rejected); });
        if (!gezeigt)
            throw std::runtime_error(std::string("key ") + std::to_string(taste) + " opened no " +
                                     T::staticMetaObject.className());
        if (!fehler.empty()) throw std::runtime_error(fehler);
        QTest::qWait(50);
    }
    void speichern(QWidget& dialog, const char* was) {
        QTest::qWait(50);  // laid out and painted
        const QString datei = QString::fromStdString(stamm_ + "-" + was + ".png");
        if (!dialog.grab().save(datei, "PNG"))
            throw std::runtime_error("can not write " + datei.toStdString());
        std::printf("%s\n", datei.toUtf8().constData());
    }

    std::string stamm_;
};

}  // namespace
}  // namespace zyklora::test

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zyklora-dialogbilder PANEL-DIR STEM\n");
        return 2;
    }
    try {
        zyklora::test::Dialogbilder bilder(argv[1], argv[2]);
        bilder.aufnehmen();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zyklora-dialogbilder: %s\n", e.what());
        return 1;
    }
    return 0;
}
