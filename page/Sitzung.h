#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/Zeilentabelle.h"

namespace zyklora {

/// What the page learns at start-up and keeps while it lives: its module name, the machine and
/// the operator's level (the host re-creates the page when either changes), and the rows'
/// configuration.
struct Sitzung {
    std::string OCXName;
    int16_t Maschine = 0;
    std::string MaschinenBez;
    int16_t PasswortStufe = 0;
    /// Nonzero when this panel permits input at all.
    int16_t EingabeErlaubt = 0;
    /// The third DD pair is shown.
    bool Mit3DD = false;
    /// Per timer row 1 … 16: 1 seconds, 2 minutes, 3 hours.
    std::array<int16_t, Zeilentabelle::AnzahlZeiten + 1> ZeilenFormat{};

    /// Name of a process variable of the current machine:
    /// "Ch1." + designation + "_T_zeiten<.m" + designation + suffix.
    std::string MaschinenVariable(const std::string& suffix) const;
    /// Language text key "@" + module name + "." + designation + "." + n.
    std::string TextSchluessel(int n) const;
    /// The page's preset database: module name + "\\" + module name + ".mdb".
    std::string PresetDatenbank() const;
    /// The page's INI file: module name + "\\" + module name + ".ini".
    std::string SeitenIni() const;
    /// The record key (variable, offset) of a row with a record, or nothing for other rows.
    std::optional<std::pair<std::string, int16_t>> Zeilenschluessel(int zeile) const;
    /// The format of row `zeile`: a timer row's configured one, 0 for other rows.
    int16_t Format(int zeile) const;
};

}  // namespace zyklora
