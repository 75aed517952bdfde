#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace zyklora::plattform {

/// The panel's settings from "Parameter\Panel.ini"; every setting has a default, and a value
/// that does not read keeps its default and leaves a note.
struct PanelEinstellungen {
    int16_t maschinenAnzahl = 1;
    int16_t aktuelleMaschine = 1;
    /// Designations of machines 1 … n; a missing one is "M" + n.
    std::vector<std::string> bezeichnungen;
    int16_t aufloesung = 1280;
    bool hintergrundGrafik = false;
    std::string sprache = "de";
    /// Right-to-left client language; by default that of the language.
    bool rechtsNachLinks = false;
    bool bedienungErlaubt = true;
    int16_t startStufe = 0;
    /// Seconds without input after which the panel logs out to the start level; 0 never.
    int16_t abmeldenNach = 300;
    /// What could not be read, for the panel's log.
    std::vector<std::string> hinweise;

    /// The settings in `eingabe`; `quelle` names it in the notes.
    static PanelEinstellungen lesen(std::istream& eingabe, const std::string& quelle);
    /// The settings of a panel folder; a missing file gives the defaults.
    static PanelEinstellungen ausOrdner(const std::string& panelOrdner);

    /// Designation of machine `nummer` (from 1).
    std::string bezeichnung(int nummer) const;
};

/// True for the codes of languages written right to left.
bool istRechtsNachLinksSprache(const std::string& sprache);

}  // namespace zyklora::plattform
