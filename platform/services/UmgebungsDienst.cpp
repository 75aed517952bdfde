/*
 * Turns names written in the Windows manner into paths below the panel folder and holds two
 * settings for the panel. A name is first split and checked as text alone, then followed part by
 * part on disk to find the real spelling. With "Texte/de.txt" in the folder, "texte\DE.TXT"
 * resolves to that file.
 */
#include "platform/services/UmgebungsDienst.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/services/ProfilDatei.h"

namespace zyklora::plattform {

namespace fs = std::filesystem;

UmgebungsDienst::UmgebungsDienst(std::string panelOrdner, bool bedienungErlaubt,
                                 bool vorSchreibenPruefen)
    : panelOrdner_(std::move(panelOrdner)),
      bedienungErlaubt_(bedienungErlaubt),
      vorSchreibenPruefen_(vorSchreibenPruefen) {}

std::string UmgebungsDienst::Pfad(const std::string& name) {
    return aufloesen(panelOrdner_, name);
}

int16_t UmgebungsDienst::Bedienung() {
    return bedienungErlaubt_ ? -1 : 0;
}

std::string UmgebungsDienst::aufloesen(const std::string& ordner, const std::string& name) {
    if (name.empty() || ordner.empty()) return {};
    // Absolute names ("/x", "\x", "C:\x") and drive-relative ones never resolve.
    if (name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return {};

    std::vector<std::string> teile;
    std::string teil;
    // The added '/' closes the last part, so no separate step is needed after the loop.
    for (char c : name + '/') {
        if (c == '/' || c == '\\') {
            // Any ".." is refused, even in "a/../b", which would stay inside the folder.
            if (teil == "..") return {};
            if (!teil.empty() && teil != ".") teile.push_back(teil);
            teil.clear();
        } else {
            teil += c;
        }
    }
    // Names such as "." leave no parts and would otherwise resolve to the folder itself.
    if (teile.empty()) return {};

    fs::path pfad = fs::path(ordner);
    // Turns false at the first part not found on disk. The remaining parts are then added as
    // written, so a file still to be created gets a path too.
    bool vorhanden = true;
    for (const std::string& t : teile) {
        std::string gefunden = t;
        std::error_code fehler;
        // An exact match comes first; the folder is searched only when there is none.
        if (vorhanden && !fs::exists(pfad / t, fehler)) {
            // Panel folders copied from Windows keep their names' case; match without it.
            bool passend = false;
            // A folder that can not be listed ends the loop and counts as no match instead of
            // throwing.
            for (fs::directory_iterator it(pfad, fehler), ende; !fehler && it != ende;
                 it.increment(fehler)) {
                std::string eintrag = it->path().filename().string();
                if (gleichOhneGrossKlein(eintrag, t)) {
                    gefunden = eintrag;
                    passend = true;
                    break;
                }
            }
            vorhanden = passend;
        }
        pfad /= gefunden;
    }
    return pfad.string();
}

}  // namespace zyklora::plattform
