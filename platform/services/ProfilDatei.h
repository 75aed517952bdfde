#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Textform.h"

namespace zyklora::plattform {

/// A profile (INI) file read the way the system's profile service reads one: "[Section]"
/// headers and "Key=Value" lines, names matched without regard to case, blanks around names
/// and values dropped, a value in matching quotes unquoted, lines starting with ";" ignored, a
/// UTF-8 byte-order mark at the start ignored. The first section and the first key of a name win.
class ProfilDatei {
  public:
    ProfilDatei() = default;
    /// Reads the profile from `eingabe`.
    explicit ProfilDatei(std::istream& eingabe);
    /// Reads the profile in `pfad`; a file that cannot be read gives an empty profile.
    static ProfilDatei ausDatei(const std::string& pfad);

    /// The text of `eintrag` in `sektion`, or nothing when the section or the entry is missing.
    std::optional<std::string> text(const std::string& sektion, const std::string& eintrag) const;
    /// The entry as the profile service reads an integer: optional sign and leading decimal
    /// digits (0 when there are none), `vorgabe` when missing; wraps like an unsigned 32-bit
    /// answer.
    int64_t ganzzahl(const std::string& sektion, const std::string& eintrag, int64_t vorgabe) const;
    /// The entry read as a switch: "true"/"false", "yes"/"no", "1"/"0", "on"/"off" in any
    /// case; nothing when it is missing or none of these.
    std::optional<bool> schalter(const std::string& sektion, const std::string& eintrag) const;

    /// Whether the profile came from a file that could be read.
    bool gelesen() const { return gelesen_; }

  private:
    struct Eintrag {
        std::string name;
        std::string wert;
    };
    struct Sektion {
        std::string name;
        std::vector<Eintrag> eintraege;
    };
    std::vector<Sektion> sektionen_;
    bool gelesen_ = false;
};

}  // namespace zyklora::plattform
