#include "platform/services/PanelEinstellungen.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/Presetregeln.h"
#include "platform/services/ProfilDatei.h"
#include "platform/services/UmgebungsDienst.h"

namespace zyklora::plattform {

namespace {

class Leser {
  public:
    Leser(const ProfilDatei& profil, const std::string& quelle, std::vector<std::string>& hinweise)
        : profil_(profil), quelle_(quelle), hinweise_(hinweise) {}

    void zahl(const char* sektion, const char* eintrag, int16_t& ziel, int minimum, int maximum) {
        std::optional<std::string> t = profil_.text(sektion, eintrag);
        if (!t) return;
        int wert = 0;
        auto [ende, fehler] = std::from_chars(t->data(), t->data() + t->size(), wert);
        if (fehler != std::errc() || ende != t->data() + t->size() || wert < minimum ||
            wert > maximum) {
            hinweis(sektion, eintrag, *t,
                    "a whole number from " + std::to_string(minimum) + " to " +
                        std::to_string(maximum));
            return;
        }
        ziel = static_cast<int16_t>(wert);
    }

    // One of `werte`; the page is designed for these widths only.
    void auswahl(const char* sektion, const char* eintrag, int16_t& ziel,
                 std::initializer_list<int> werte) {
        std::optional<std::string> t = profil_.text(sektion, eintrag);
        if (!t) return;
        int wert = 0;
        auto [ende, fehler] = std::from_chars(t->data(), t->data() + t->size(), wert);
        if (fehler != std::errc() || ende != t->data() + t->size() ||
            std::find(werte.begin(), werte.end(), wert) == werte.end()) {
            std::string erwartet;
            for (int w : werte) erwartet += (erwartet.empty() ? "" : ", ") + std::to_string(w);
            const std::size_t letztes = erwartet.rfind(", ");
            if (letztes != std::string::npos) erwartet.replace(letztes, 2, " or ");
            hinweis(sektion, eintrag, *t, erwartet);
            return;
        }
        ziel = static_cast<int16_t>(wert);
    }

    void schalter(const char* sektion, const char* eintrag, bool& ziel) {
        std::optional<std::string> t = profil_.text(sektion, eintrag);
        if (!t) return;
        std::optional<bool> wert = profil_.schalter(sektion, eintrag);
        if (!wert) {
            hinweis(sektion, eintrag, *t, "true or false");
            return;
        }
        ziel = *wert;
    }

    std::optional<std::string> text(const std::string& sektion, const std::string& eintrag) {
        return profil_.text(sektion, eintrag);
    }

  private:
    void hinweis(const char* sektion, const char* eintrag, const std::string& wert,
                 const std::string& erwartet) {
        hinweise_.push_back(quelle_ + ": [" + sektion + "] " + eintrag + "='" + wert + "' is not " +
                            erwartet + "; the default is used");
    }

    const ProfilDatei& profil_;
    const std::string& quelle_;
    std::vector<std::string>& hinweise_;
};

// "M" + n, the designation of a machine the settings do not name.
std::string vorgabeBezeichnung(int nummer) {
    std::string bez = "M";
    bez += std::to_string(nummer);
    return bez;
}

}  // namespace

bool istRechtsNachLinksSprache(const std::string& sprache) {
    for (const char* rtl : {"ar", "he", "fa", "ur"})
        if (gleichOhneGrossKlein(sprache, rtl)) return true;
    return false;
}

PanelEinstellungen PanelEinstellungen::lesen(std::istream& eingabe, const std::string& quelle) {
    PanelEinstellungen e;
    ProfilDatei profil(eingabe);
    Leser leser(profil, quelle, e.hinweise);
    leser.zahl("Panel", "Machines", e.maschinenAnzahl, 1, 99);
    leser.zahl("Panel", "CurrentMachine", e.aktuelleMaschine, 1, 99);
    leser.auswahl("Panel", "Resolution", e.aufloesung, {800, 1024, 1280});
    leser.schalter("Panel", "BackgroundPicture", e.hintergrundGrafik);
    if (auto sprache = leser.text("Panel", "Language"); sprache && !sprache->empty())
        e.sprache = *sprache;
    e.rechtsNachLinks = istRechtsNachLinksSprache(e.sprache);
    leser.schalter("Panel", "RightToLeft", e.rechtsNachLinks);
    leser.schalter("Panel", "InputPermitted", e.bedienungErlaubt);
    leser.zahl("Panel", "StartLevel", e.startStufe, 0, Presetregeln::StufeMax);
    leser.zahl("Panel", "LogoutAfter", e.abmeldenNach, 0, 32767);
    if (e.aktuelleMaschine > e.maschinenAnzahl) {
        e.hinweise.push_back(
            quelle + ": [Panel] CurrentMachine=" + std::to_string(e.aktuelleMaschine) +
            " is above Machines=" + std::to_string(e.maschinenAnzahl) + "; machine 1 is used");
        e.aktuelleMaschine = 1;
    }
    for (int n = 1; n <= e.maschinenAnzahl; ++n) {
        std::optional<std::string> bez = leser.text("Machines", "Designation" + std::to_string(n));
        e.bezeichnungen.push_back(bez ? *bez : vorgabeBezeichnung(n));
    }
    return e;
}

PanelEinstellungen PanelEinstellungen::ausOrdner(const std::string& panelOrdner) {
    std::string pfad = UmgebungsDienst::aufloesen(panelOrdner, "Parameter\\Panel.ini");
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) {
        std::istringstream leer;
        PanelEinstellungen e = lesen(leer, pfad);
        e.hinweise.push_back("Panel settings '" + pfad +
                             "' can not be read; the defaults are used");
        return e;
    }
    return lesen(datei, pfad);
}

std::string PanelEinstellungen::bezeichnung(int nummer) const {
    if (nummer >= 1 && nummer <= static_cast<int>(bezeichnungen.size()))
        return bezeichnungen[nummer - 1];
    return vorgabeBezeichnung(nummer);
}

}  // namespace zyklora::plattform
