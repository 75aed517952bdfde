#pragma once

#include <QLabel>
#include <QToolButton>
#include <QtTest/QTest>

#include "platform/qt/QtEingabemaske.h"
#include "platform/qt/QtHeader.h"
#include "platform/qt/QtIniEingabe.h"
#include "tests/fixtures/Presettabelle.h"
#include "tests/fixtures/Seitenumgebung.h"

namespace zyklora::test {

inline const std::string Zeiten = "Ch1.X7_T_zeiten<.mX7_zeiten>";
inline const std::string Zaehler = "Ch1.X7_T_zeiten<.mX7_zaehler>";
inline const std::string Aenderung = "Ch1.X7_T_zeiten<.mX7_zeiten_aender>";

// A page on the real widgets, driven with mouse and key clicks as an operator would.
class Bedienung : public Seitentest {
  protected:
    Presettabelle tabelle{panel.pfad("Zyklora/Zyklora.mdb")};
    /// The preset table the page starts with; `mitTabelle` false writes no database.
    std::vector<Presetzeile> zeilen = Presettabelle::maschine("X7");
    bool mitTabelle = true;
    /// Parameter/Program.ini of the panel.
    std::string programm;
    /// Further lines of the panel's language table.
    std::string weitereTexte;

    void zeigen(int aufloesung = 1280, const std::string& weitere = "StartLevel=5") {
        panel.panelIni(aufloesung, weitere);
        panel.schreiben("Zyklora/Zyklora.ini",
                        "[Machine1]\nF10=TRUE\n[Footer]\nF10=Standard\\save.gif\nF3=pw\n");
        std::string texte =
            "Standard.15000=Input is not permitted here\n"
            "@Zyklora.X7.15=Cooling time\n@Zyklora.X7.29=s\n"
            "@Zyklora.X7.39=pcs\n" +
            weitereTexte;
        for (int n = 31; n <= 38; ++n)
            texte += "@Zyklora.X7." + std::to_string(n) + "=Counter " + std::to_string(n) + "\n";
        panel.schreiben("Texte/de.txt", texte);
        panel.schreiben("Parameter/Line.ini",
                        "[X7]\nTimes=1000,2000,3000,4000,5000,6000,7000,8000,9000,10000,11000,"
                        "12000,13000,14000,15000,16000\nCounters=1,2,3,4,5,6,7,8\n");
        if (mitTabelle) tabelle.anlegen(zeilen);
        if (!programm.empty()) panel.schreiben("Parameter/Program.ini", programm);
        starten();
        container->show();
        container->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(container.get()));
        seite->UserControl_Show();
    }
    QWidget* kind(const char* name) { return container->findChild<QWidget*>(name); }
    plattform::QtEingabemaske& maske() {
        return *container->findChild<plattform::QtEingabemaske*>("Eingabemaske");
    }
    plattform::QtIniEingabe& ini() {
        return *container->findChild<plattform::QtIniEingabe*>("IniEingabe");
    }
    void tippen(const QString& text) {
        for (QChar c : text) {
            QString name = c == '.' ? "Punkt" : QString("Ziffer") + c;
            QTest::mouseClick(maske().findChild<QToolButton*>(name), Qt::LeftButton);
        }
    }
    void tap(int zeile) {
        QTest::mouseClick(kind(qPrintable(QString("Sollwert_%1").arg(zeile))), Qt::LeftButton);
    }
    void taste(Qt::Key k) { QTest::keyClick(container.get(), k); }
    plattform::Wert maschine(const std::string& name) { return plattform->laufzeit().lesen(name); }
    QString meldungstext() { return maske().findChild<QLabel*>("Meldung")->text(); }
    /// Taps row `zeile`, types `text` on the keypad and confirms it.
    void eingeben(int zeile, const QString& text) {
        tap(zeile);
        tippen(text);
        QTest::keyClick(&maske(), Qt::Key_Return);
    }
    /// The header's notice line.
    std::string hinweis() {
        return container->findChild<plattform::QtHeader*>()
            ->findChild<QLabel*>("Hinweis")
            ->text()
            .toStdString();
    }
    /// The footer keys that are enabled, as "1 4 9 ...".
    std::string freieTasten() {
        std::string s;
        for (int16_t t = 1; t <= 11; ++t)
            if (seite->kinder().Fußzeile->tasteFreigabe(t)) s += (s.empty() ? "" : " ") + std::to_string(t);
        return s;
    }
    /// The last message box of the run, empty when there was none.
    std::string letzteMeldung() {
        const auto& m = plattform->protokoll().meldungen();
        return m.empty() ? std::string() : m.back();
    }
};

}  // namespace zyklora::test
