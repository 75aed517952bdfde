#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace zyklora::plattform {

/// The machine line of a panel, section [Line]: without a broker the simulated line.
struct Linieneinstellungen {
    /// "mqtt://host:port" or "mqtts://host:port"; empty: the simulated line in the panel.
    std::string broker;
    std::string wurzel = "zyklora";
    std::string benutzer;
    /// Paths as resolved in the panel folder (empty when not set).
    std::string passwortDatei, caDatei, zertifikat, schluessel;
    /// The password, read from the password file (never from Panel.ini).
    std::string passwort;
    int schreibFristMs = 2000;
    int veraltetMs = 3000;
    /// Empty: a default made of the host name and the process id.
    std::string clientId;
    /// Not empty: the broker is set, but the settings cannot be used (the reason). The line
    /// then refuses every read and write with this reason; it never falls back to the
    /// simulated line.
    std::string unbrauchbar;
};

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
    /// The lowest level at which the exit key (and the window system's close) ends the panel.
    int16_t beendenStufe = 5;
    /// The panel's name in the change log (`PanelName`); by default the host's name.
    std::string panelName;
    /// The change log's size in MiB from which it is moved aside into a dated file and a new
    /// file continues it (`ChangeLogMaxSize`, 1 … 4096).
    int16_t aenderungslogMiB = 64;
    /// OK first shows the list of what will change and writes only once it is confirmed.
    bool vorSchreibenPruefen = false;
    Linieneinstellungen linie;
    /// What could not be read, for the panel's log.
    std::vector<std::string> hinweise;

    /// The settings in `eingabe`; `quelle` names it in the notes. The files of [Line] are
    /// resolved and read by `ausOrdner`.
    static PanelEinstellungen lesen(std::istream& eingabe, const std::string& quelle);
    /// The settings of a panel folder; a missing file gives the defaults. The [Line] password
    /// file is refused when it is not a file of its owner alone (as ssh does with keys).
    static PanelEinstellungen ausOrdner(const std::string& panelOrdner);

    /// Designation of machine `nummer` (from 1).
    std::string bezeichnung(int nummer) const;

    /// Shows machine `maschine` in `sprache` instead of CurrentMachine= and Language= (what the
    /// panel showed last, kept in `quelle`). A machine outside 1 … Machines=, or a language for
    /// which `hatTabelle` is false, is not taken and leaves a note.
    void zuletztGezeigtUebernehmen(int maschine, const std::string& sprache,
                                   const std::string& quelle,
                                   const std::function<bool(const std::string&)>& hatTabelle);
};

/// True for the codes of languages written right to left.
bool istRechtsNachLinksSprache(const std::string& sprache);

}  // namespace zyklora::plattform
