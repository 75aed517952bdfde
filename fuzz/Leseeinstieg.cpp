#include "Leseeinstieg.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/host/Benutzerdatei.h"
#include "config/IniDatei.h"
#include "platform/Fehlermelder.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Meldungen.h"
#include "platform/Plattform.h"
#include "platform/qt/QtBild.h"
#include "platform/qt/WmfBild.h"
#include "platform/services/PanelEinstellungen.h"
#include "platform/services/ProfilDatei.h"
#include "platform/services/SprachTabelle.h"
#include "platform/variables/Linienprotokoll.h"
#include "tools/PresetWerkzeug.h"

namespace zyklora::fuzz {

using Ausgang = Leseeinstieg::Ausgang;

namespace {

// The message boxes and the error display of the page's INI reader, without an operator: what
// they are given is the input's outcome.
std::vector<std::string>* Sammlung = nullptr;

class SammelMeldungen : public plattform::Meldungen {
  public:
    void zeige(const std::string& text) override {
        if (Sammlung) Sammlung->push_back(text);
    }
    bool frage(const std::string& text) override {
        zeige(text);
        return false;
    }
};

class SammelFehlermelder : public plattform::Fehlermelder {
  public:
    void ErrMessage(double nummer, const std::string& beschreibung, const std::string&,
                    const std::string& prozedur, bool) override {
        if (Sammlung)
            Sammlung->push_back("error " + std::to_string(static_cast<int>(nummer)) + " in " +
                                prozedur + ": " + beschreibung);
    }
    void CloseMe() override {}
};

// The page reads its INI file as the footer does: the keys F1 … F10 of each machine, the
// pictures of the keys switched on, and the level picture.
Ausgang seitenIni(std::string_view daten) {
    static const bool eingerichtet = [] {
        auto& p = plattform::Plattform::instanz();
        p.setzeMeldungen(std::make_shared<SammelMeldungen>());
        p.setzeFehlermelderFabrik([] { return std::make_unique<SammelFehlermelder>(); });
        return true;
    }();
    (void)eingerichtet;
    Ausgang a;
    Sammlung = &a.meldungen;
    std::istringstream ein{std::string(daten)};
    try {
        a.gelesen = OpenIni(ein, "Zyklora.ini");
    } catch (const plattform::LaufzeitFehler& f) {
        a.meldungen.push_back(f.beschreibung());
    }
    if (a.gelesen) {
        for (int maschine = 1; maschine <= 2; ++maschine)
            for (int i = 1; i <= 10; ++i) {
                const std::string eintrag = "F" + std::to_string(i);
                if (InputIniBoolean("Machine" + std::to_string(maschine), eintrag, false))
                    InputIniString("Footer", eintrag, true);
            }
        InputIniString("Footer", "F3", true);
    }
    CloseIni();
    Sammlung = nullptr;
    return a;
}

// The profile service as the page's switches and the simulated line read it.
Ausgang profil(std::string_view daten) {
    std::istringstream ein{std::string(daten)};
    const plattform::ProfilDatei p(ein);
    Ausgang a;
    a.gelesen = p.gelesen();
    for (const char* sektion : {"Machine1", "Machine2", "X7"}) {
        for (const char* eintrag : {"ZykloraWith3DD", "ZykloraFormat3", "Times", "DD1"}) {
            if (auto t = p.text(sektion, eintrag)) a.meldungen.push_back(*t);
            p.ganzzahl(sektion, eintrag, -1);
            p.schalter(sektion, eintrag);
        }
    }
    return a;
}

Ausgang einstellungen(std::string_view daten) {
    std::istringstream ein{std::string(daten)};
    plattform::PanelEinstellungen e = plattform::PanelEinstellungen::lesen(ein, "Panel.ini");
    for (int n = 1; n <= e.maschinenAnzahl; ++n) e.bezeichnung(n);
    Ausgang a;
    a.gelesen = e.hinweise.empty();
    a.meldungen = std::move(e.hinweise);
    return a;
}

Ausgang sprache(std::string_view daten) {
    std::istringstream ein{std::string(daten)};
    plattform::SprachTabelle t("de", false, ein);
    Ausgang a;
    a.gelesen = t.gelesen();
    for (const char* schluessel : {"@Zyklora.X7.0", "Panel.Exit", "1", "-"})
        if (auto text = t.text(schluessel)) a.meldungen.push_back(*text);
    return a;
}

Ausgang benutzer(std::string_view daten) {
    // A file that is not there holds no users; the bytes come in place of its text. One for
    // every input: each makes its dummy hash, an Argon2id hashing, when it is made.
    static host::Benutzerdatei datei(QDir::tempPath().toStdString() +
                                     "/zyklora-fuzz-keine/Users.ini");
    std::istringstream ein{std::string(daten)};
    datei.lesen(ein);
    Ausgang a;
    a.meldungen = datei.hinweiseAbholen();
    a.gelesen = a.meldungen.empty();
    return a;
}

// A panel folder with the demo's settings and its preset database, made once: the import's
// dry run checks every row against it as it checks the rows of a real panel's database.
const std::string& presetDatenbank() {
    static QTemporaryDir ordner;
    static const std::string datei = [] {
        const QString demo = QStringLiteral(ZYKLORA_FUZZ_DEMO_DIR);
        QDir(ordner.path()).mkpath("Parameter");
        QDir(ordner.path()).mkpath("Zyklora");
        QFile::copy(demo + "/Parameter/Panel.ini", ordner.path() + "/Parameter/Panel.ini");
        const std::string db = (ordner.path() + "/Zyklora/Zyklora.mdb").toStdString();
        std::ifstream csv((demo + "/Zyklora/presets.csv").toStdString(), std::ios::binary);
        werkzeug::PresetWerkzeug::importieren(db, csv);
        return db;
    }();
    return datei;
}

Ausgang presetCsv(std::string_view daten) {
    std::istringstream ein{std::string(daten)};
    werkzeug::PresetWerkzeug::Importwahl wahl;
    wahl.probelauf = true;
    werkzeug::PresetWerkzeug::Ergebnis e =
        werkzeug::PresetWerkzeug::importieren(presetDatenbank(), ein, wahl);
    Ausgang a;
    a.gelesen = e.ok;
    a.meldungen = std::move(e.meldungen);
    for (std::string& w : e.warnungen) a.meldungen.push_back(std::move(w));
    return a;
}

// GIF, BMP and metafile pictures go through the one loader the panel's pictures take; each
// format has a target of its own so that each corpus grows on its own format.
Ausgang bild(std::string_view daten) {
    Ausgang a;
    a.gelesen = plattform::QtBild::ausDaten(
                    QByteArray(daten.data(), static_cast<qsizetype>(daten.size()))) != nullptr;
    return a;
}

// Qt's GIF and BMP decoders carry no coverage hooks, the metafile reader does: left alone, the
// GIF and BMP targets learn its key from its comparisons and end up drawing metafiles. What
// begins like a metafile is the metafile target's input and is not read here.
Ausgang bildKeinWmf(std::string_view daten) {
    if (plattform::WmfBild::istWmf(QByteArray(daten.data(), static_cast<qsizetype>(daten.size()))))
        return {false, {"a metafile, read by the target wmf"}};
    return bild(daten);
}

// A payload as each of the line's messages is read from the broker: a machine's status, a
// variable's state, a write request (zyklora-machine) and the machine's answer.
Ausgang linienprotokoll(std::string_view daten) {
    namespace lp = plattform::Linienprotokoll;
    const std::string payload(daten);
    Ausgang a;
    std::string fehler;
    auto ergebnis = [&](bool gelesen) {
        a.gelesen = a.gelesen || gelesen;
        if (!gelesen) a.meldungen.push_back(fehler);
        fehler.clear();
    };
    ergebnis(lp::statusLesen(payload, fehler).has_value());
    for (const lp::Variable& v : lp::variablen())
        ergebnis(lp::zustandLesen(v, payload, fehler).has_value());
    ergebnis(lp::anfrageLesen(payload, fehler).has_value());
    ergebnis(lp::antwortLesen(payload, fehler).has_value());
    return a;
}

}  // namespace

const std::vector<Leseeinstieg>& Leseeinstieg::alle() {
    static const std::vector<Leseeinstieg> leser = {
        {"seitenini", seitenIni},
        {"profil", profil},
        {"einstellungen", einstellungen},
        {"sprache", sprache},
        {"benutzer", benutzer},
        {"presetcsv", presetCsv},
        {"gif", bildKeinWmf},
        {"bmp", bildKeinWmf},
        {"wmf", bild},
        {"linienprotokoll", linienprotokoll},
    };
    return leser;
}

const Leseeinstieg* Leseeinstieg::finden(std::string_view name) {
    for (const Leseeinstieg& l : alle())
        if (name == l.name) return &l;
    return nullptr;
}

}  // namespace zyklora::fuzz
