/*
 * Plays an operator by clicking widgets found by their object names and, after each tap, running
 * the event loop until the page shows the expected effect. A folder is prepared first, the caller
 * builds the panel on it, and the set is then carried out either through the keypad and footer key
 * 10 or through the limits panel. The first step without its effect ends the run with a text that
 * says which one. An empty text means only that the taps went through, so callers compare the
 * displayed rows, messages and files themselves.
 */
#include "tests/absturz/Wechselbediener.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "platform/qt/QtEingabemaske.h"
#include "platform/qt/QtFusszeile.h"
#include "platform/qt/QtIniEingabe.h"

namespace zyklora::test {

namespace {

// The rows the sets change: two time rows (seconds) and a counter row.
constexpr std::array<int, 3> Zeilen = {1, 2, 21};
// Per set the value typed on each of those rows, so that every OK changes all three.
constexpr const char* Werte[2][3] = {{"11", "12", "111"}, {"21", "22", "222"}};
// Per set row 1's lower limit, upper limit and level, all three differing between the sets.
constexpr const char* Grenzen[2][3] = {{"0.5", "100", "2"}, {"1", "110", "3"}};

// An unknown name gives "?", which equals neither "True" nor "False", so a missing state fails the
// checks below instead of passing as one of them.
std::string zustand(plattform::Seite& seite, const std::string& name) {
    for (const auto& [n, w] : seite.zustand())
        if (n == name) return w.alsString();
    return "?";
}

// Runs the panel's event loop until `fertig` holds; false after five seconds.
bool warten(const std::function<bool()>& fertig) {
    // A condition that already holds returns at once, without running the event loop.
    return fertig() || QTest::qWaitFor(fertig, 5000);
}

std::string okSchreiben(Panelaufbau& p, int satz, const std::function<void()>& vorDemSchreiben) {
    QWidget* container = p.fenster->container();
    for (std::size_t i = 0; i < Zeilen.size(); ++i) {
        const QString feldName = QString("Sollwert_%1").arg(Zeilen[i]);
        auto* feld = container->findChild<QWidget*>(feldName);
        if (feld == nullptr) return "no field " + feldName.toStdString();
        QTest::mouseClick(feld, Qt::LeftButton);
        auto* maske = container->findChild<plattform::QtEingabemaske*>("Eingabemaske");
        if (maske == nullptr || !warten([&] { return maske->isVisible(); }))
            return "the keypad of row " + std::to_string(Zeilen[i]) + " did not open";
        // One tap per character: "111" for row 21 in set A is three taps on "Ziffer1".
        for (const char* z = Werte[satz][i]; *z; ++z) {
            auto* taste = maske->findChild<QToolButton*>(*z == '.' ? QString("Punkt")
                                                                   : QString("Ziffer") + *z);
            if (taste == nullptr) return std::string("no keypad key for ") + *z;
            QTest::mouseClick(taste, Qt::LeftButton);
        }
        QTest::mouseClick(maske->findChild<QToolButton*>("OK"), Qt::LeftButton);
        // The keypad closes only on a value it accepts; if it is still open after the wait, its
        // own message becomes the reason.
        if (!warten([&] { return !maske->isVisible(); }))
            return "row " + std::to_string(Zeilen[i]) + " refused " + Werte[satz][i] + ": " +
                   maske->findChild<QLabel*>("Meldung")->text().toStdString();
    }
    // With nothing pending, key 10 opens the recipes dialog instead of writing, so this is checked
    // before the tap.
    if (zustand(*p.fenster->seite(), "Geaendert") != "True") return "no entry is pending";
    auto* fuss = container->findChild<plattform::QtFusszeile*>();
    // Every check that can return early comes before this call, so a caller that announces the
    // write here is followed by the tap.
    if (vorDemSchreiben) vorDemSchreiben();
    QTest::mouseClick(fuss->findChild<QToolButton*>("Taste10"), Qt::LeftButton);
    // A write that is refused or sent back from the review list keeps the entries pending and ends
    // here after the wait. Tests compare this text word for word.
    if (!warten([&] { return zustand(*p.fenster->seite(), "Geaendert") == "False"; }))
        return "OK left the entries pending";
    return {};
}

std::string grenzenSchreiben(Panelaufbau& p, int satz,
                             const std::function<void()>& vorDemSchreiben) {
    QWidget* container = p.fenster->container();
    plattform::Seite& seite = *p.fenster->seite();
    // The mode can still be on from an earlier set, so key 4 is tapped only when it is off.
    if (zustand(seite, "GrenzModus") != "True") {
        auto* fuss = container->findChild<plattform::QtFusszeile*>();
        QTest::mouseClick(fuss->findChild<QToolButton*>("Taste4"), Qt::LeftButton);
        if (!warten([&] { return zustand(seite, "GrenzModus") == "True"; }))
            return "key 4 did not turn the limits mode on";
    }
    // In limits mode a tap on the row opens the limits panel, not the keypad, so the mode has to
    // be on by now.
    QTest::mouseClick(container->findChild<QWidget*>("Sollwert_1"), Qt::LeftButton);
    auto* ini = container->findChild<plattform::QtIniEingabe*>("IniEingabe");
    if (ini == nullptr || !warten([&] { return ini->isVisible(); }))
        return "the limits panel of row 1 did not open";
    const char* const felder[] = {"Untere", "Obere", "Stufe"};
    for (int i = 0; i < 3; ++i) ini->findChild<QLineEdit*>(felder[i])->setText(Grenzen[satz][i]);
    if (vorDemSchreiben) vorDemSchreiben();
    QTest::mouseClick(ini->findChild<QToolButton*>("IniOK"), Qt::LeftButton);
    // The panel also closes when the database or change log fails to store the limits, so an empty
    // result does not prove a stored row.
    if (!warten([&] { return !ini->isVisible(); }))
        return "the limits panel refused set " + std::string(Wechselbediener::name(satz)) + ": " +
               ini->findChild<QLabel*>("IniMeldung")->text().toStdString();
    return {};
}

}  // namespace

void Wechselbediener::ordnerAnlegen(const std::string& demo, const std::string& ordner) {
    namespace fs = std::filesystem;
    fs::copy(demo, ordner, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(fs::path(ordner) / "Parameter/Users.ini");
    fs::remove(fs::path(ordner) / "zyklora-panel.log");
    // The first entry of a name wins: the level comes before the demo's own.
    const fs::path panelIni = fs::path(ordner) / "Parameter/Panel.ini";
    std::ifstream alt(panelIni);
    std::ostringstream ini;
    ini << alt.rdbuf();
    alt.close();
    std::string text = ini.str();
    const std::string::size_type abschnitt = text.find("[Panel]\n");
    // The 8 is the length of "[Panel]\n", which puts the new entries directly below the section's
    // header.
    if (abschnitt == std::string::npos) throw std::runtime_error("the demo has no [Panel]");
    text.insert(abschnitt + 8, "StartLevel=5\nLogoutAfter=0\n");
    std::ofstream(panelIni, std::ios::trunc) << text;
}

std::string Wechselbediener::ausfuehren(Panelaufbau& panel, Art art, int satz,
                                        const std::function<void()>& vorDemSchreiben) {
    // `satz` indexes the tables above unchecked, so it must be 0 or 1.
    if (!panel.fenster || panel.fenster->seite() == nullptr) return "no page";
    return art == Art::Ok ? okSchreiben(panel, satz, vorDemSchreiben)
                          : grenzenSchreiben(panel, satz, vorDemSchreiben);
}

// Needs a built panel, as the window is used without a check. Two results can be compared as text
// to see whether the display changed.
std::string Wechselbediener::anzeige(const Panelaufbau& panel) {
    std::string text;
    for (const QJsonValue& k : panel.fenster->container()->zustand()) {
        const QJsonObject o = k.toObject();
        if (o["name"].toString() != "Sollwert") continue;
        const int zeile = o["index"].toInt();
        if (std::find(Zeilen.begin(), Zeilen.end(), zeile) == Zeilen.end()) continue;
        text += "row " + std::to_string(zeile) + ": " + o["text"].toString().toStdString() + " [" +
                o["lowerLimit"].toString().toStdString() + " … " +
                o["upperLimit"].toString().toStdString() + "]\n";
    }
    return text;
}

}  // namespace zyklora::test
