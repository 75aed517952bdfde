#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/variables/MqttVerbindung.h"

namespace zyklora::maschine {

/// What zyklora-machine is told on its command line: the line it serves, the broker, and the
/// failure modes that let tests see a machine misbehave on purpose.
struct Maschinenoptionen {
    /// The line file (the presets of every machine, one section per designation).
    std::string linie;
    /// Broker address, log-in and TLS files; the client id is set per machine.
    plattform::MqttVerbindung::Einstellungen broker;
    std::string wurzel = "zyklora";
    /// The machines to serve; empty: every machine of the line file.
    std::vector<std::string> maschinen;

    /// Writes to these variables are answered "refused" (the whole request with them).
    std::set<std::string> verweigert;
    /// Each request is taken up only this late (its deadline is checked then).
    int spaetMs = 0;
    /// Requests are ignored: nothing applied, no answer.
    bool nieAntworten = false;
    /// After this many requests the next one is not taken: the connection drops instead (once);
    /// 0: never.
    int trennenNach = 0;
    /// The DD actual values count up by one every this many ms; 0: they stand still.
    int zaehlMs = 1000;
    /// The status "online" is republished this often.
    int herzschlagMs = 1000;

    /// Reads `argumente` (without the program name); false with the reason in `fehler` for an
    /// unknown or incomplete option, a bad number, a password file others can read, and the
    /// like. `hilfe` is set for --help.
    static bool lesen(const std::vector<std::string>& argumente, Maschinenoptionen& optionen,
                      bool& hilfe, std::string& fehler);
    /// The usage text for --help and after an error.
    static std::string verwendung();
};

}  // namespace zyklora::maschine
