#include "config/IniDatei.h"

#include <filesystem>
#include <fstream>

#include "core/Dienste.h"
#include "core/Trap.h"
#include "platform/LaufzeitFehler.h"
#include "platform/Textform.h"

namespace zyklora {

using plattform::gross;

namespace MService {
std::array<std::string, IniZeilenMax + 1> IniZeilen;
int16_t IniAnzahl = 0;
bool IniOffen = false;
std::string IniDatei;
}  // namespace MService

namespace {

// Reads the lines of `eingabe` into the store. A line ends at a carriage return (a line feed
// after it is skipped) or at a lone line feed, so files written on this system read too.
void zeilenLesen(std::istream& eingabe) {
    using namespace MService;
    std::string zeile;
    int anzahl = 0;
    bool offeneZeile = false;
    auto ablegen = [&] {
        if (anzahl == IniZeilenMax) {
            IniAnzahl = 0;  // nothing half read: every lookup finds nothing
            throw plattform::LaufzeitFehler(
                plattform::fehler::IndexAusserhalb,
                "'" + IniDatei + "' has more than " + std::to_string(IniZeilenMax) + " lines",
                "MService");
        }
        IniZeilen[static_cast<std::size_t>(++anzahl)] = zeile;
        zeile.clear();
        offeneZeile = false;
    };
    std::istreambuf_iterator<char> it(eingabe), ende;
    // A byte-order mark is no part of the first line.
    const std::string_view bom = plattform::Bytefolgemarke;
    std::size_t gleich = 0;
    while (it != ende && gleich < bom.size() && *it == bom[gleich]) {
        ++it;
        ++gleich;
    }
    if (gleich < bom.size()) zeile = bom.substr(0, gleich);  // a partial mark is text
    offeneZeile = gleich > 0 && gleich < bom.size();
    while (it != ende) {
        char c = *it++;
        if (c == '\r') {
            ablegen();
            if (it != ende && *it == '\n') ++it;
        } else if (c == '\n') {
            ablegen();
        } else {
            zeile += c;
            offeneZeile = true;
        }
    }
    if (offeneZeile) ablegen();
    IniAnzahl = static_cast<int16_t>(anzahl);
}

// A store already taken stays taken and reads nothing, so every lookup fails until CloseIni.
bool speicherFrei() {
    MService::IniAnzahl = 0;
    return !MService::IniOffen;
}

}  // namespace

bool OpenIni(const std::string& Datei, bool PfadAufloesen, bool Melden) {
    using namespace MService;
    Trap trap("OpenIni");
    // A name that cannot be resolved opens nothing, never the file opened before.
    IniDatei.clear();
    trap([&] { IniDatei = PfadAufloesen ? MGlobal::Umgebung().Pfad(Datei) : Datei; });
    if (!speicherFrei()) return false;
    std::error_code fehler;
    std::ifstream datei;
    if (!IniDatei.empty() && !std::filesystem::is_directory(IniDatei, fehler))
        datei.open(IniDatei, std::ios::binary);
    IniOffen = true;
    if (!datei.is_open()) {
        if (Melden) trap([&] { MGlobal::Meldung("File '" + IniDatei + "' not found"); });
        return false;
    }
    zeilenLesen(datei);  // a file too long raises its error to the caller; the stream closes itself
    return true;
}

bool OpenIni(std::istream& eingabe, const std::string& name) {
    using namespace MService;
    IniDatei = name;
    if (!speicherFrei()) return false;
    IniOffen = true;
    if (!eingabe) return false;
    zeilenLesen(eingabe);
    return true;
}

void CloseIni() {
    Trap trap("CloseIni");
    trap([&] { MService::IniOffen = false; });
}

std::string FindeIniEintrag(const std::string& Sektion, const std::string& Eintrag, bool Melden) {
    using namespace MService;
    Trap trap("FindeIniEintrag");
    bool gefunden = false;
    std::string ergebnis;
    trap([&] {
        const std::string kopf = "[" + gross(Sektion) + "]";
        int i = 1;
        while (i <= IniAnzahl && gross(IniZeilen[static_cast<std::size_t>(i)]) != kopf) ++i;
        if (i > IniAnzahl) return;  // no such section
        const int erste = i + 1;
        int ende = erste;
        while (ende <= IniAnzahl && IniZeilen[static_cast<std::size_t>(ende)].rfind('[', 0) != 0)
            ++ende;
        const std::string muster = gross(Eintrag) + "=";
        for (int k = erste; k < ende; ++k) {
            const std::string& zeile = IniZeilen[static_cast<std::size_t>(k)];
            if (gross(zeile.substr(0, muster.size())) == muster) {
                gefunden = true;
                ergebnis = zeile.substr(muster.size());
                return;
            }
        }
    });
    if (!gefunden) {
        ergebnis.clear();
        if (Melden)
            trap([&] {
                MGlobal::Meldung("Section [" + Sektion + "] or Entry '" + Eintrag + "' in file '" +
                                 IniDatei + "' not found");
            });
    }
    return ergebnis;
}

std::string InputIniString(const std::string& Sektion, const std::string& Eintrag, bool Melden) {
    Trap trap("InputIniString");
    std::string ergebnis;
    trap([&] { ergebnis = FindeIniEintrag(Sektion, Eintrag, Melden); });
    return ergebnis;
}

bool InputIniBoolean(const std::string& Sektion, const std::string& Eintrag, bool Melden) {
    Trap trap("InputIniBoolean");
    bool ergebnis = false;
    trap([&] { ergebnis = gross(FindeIniEintrag(Sektion, Eintrag, Melden)) == "TRUE"; });
    return ergebnis;
}

}  // namespace zyklora
