#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zyklora::plattform {

/// The panel's change log: every value the panel writes to a machine and every limits or level
/// change it makes in the preset database, appended to an SQLite file of its own and never
/// changed there. Each entry carries a keyed hash (HMAC-SHA-256) over its fields and the hash of
/// the entry before it, and a head row keyed the same way holds the number of entries and the
/// last hash: whoever lacks the key can not change, remove, put in or reorder an entry unseen.
class Aenderungslog {
  public:
    /// The length of the key in bytes.
    static constexpr std::size_t Schluessellaenge = 32;
    /// The key the hashes are made with.
    using Schluessel = std::array<unsigned char, Schluessellaenge>;

    /// What an entry records: an element written to a machine or a change of the preset
    /// database's limits or levels.
    enum class Art { Schreiben, Grenzen };

    /// One entry. `nr`, `vorigerHash` and `hash` are the log's own; the caller fills the rest.
    struct Eintrag {
        int64_t nr = 0;           // from 1, without gaps
        std::string zeit;         // UTC as "2026-12-24T09:30:00Z"; empty: the moment it is appended
        std::string benutzer;
        int stufe = 0;            // the user's level
        std::string panel;
        std::string maschine;
        Art art = Art::Schreiben;
        std::string zeile;        // the row, or for limits the record
        std::string element;      // variable and element, or for limits the column
        std::string alt;          // the value on the machine (in the database) before
        std::string neu;          // the value written
        std::string bestaetigt;   // the value the machine confirmed; empty when it refused
        std::string grund;        // why the machine refused; empty when it confirmed
        std::string vorigerHash;  // the hash of the entry before (hex), zeros for the first
        std::string hash;         // this entry's keyed hash (hex)
    };

    /// The outcome of a write or an export: on failure a message for the operator.
    struct Ergebnis {
        bool ok = false;
        std::string meldung;
    };

    /// The first place the chain is broken: the entry's number (0 when the file or its head is
    /// at fault) and what is wrong there.
    struct Bruch {
        int64_t nr = 0;
        std::string grund;
    };

    /// The log in the file `pfad` (made when the first entry is appended), hashed with
    /// `schluessel`.
    Aenderungslog(std::string pfad, const Schluessel& schluessel);
    ~Aenderungslog();
    Aenderungslog(const Aenderungslog&) = delete;
    Aenderungslog& operator=(const Aenderungslog&) = delete;

    /// Appends `eintraege` in one transaction, all of them or none. On failure (the file can
    /// not be written, is locked, is no log, or its head does not match its last entry) the
    /// message says that the change is not made; the caller then does not make it.
    Ergebnis anhaengen(std::vector<Eintrag> eintraege);
    /// Walks the whole chain: nothing when it is whole, else the first entry found changed,
    /// missing, put in or out of its place. A file that is missing or can not be read is a
    /// break at entry 0: a log that cannot be shown whole is not taken as whole.
    std::optional<Bruch> pruefen() const;
    /// Every entry with `von` <= time <= `bis` (the same form as `Eintrag::zeit`; empty: no
    /// bound) as comma-separated text with a header line, fields quoted where needed.
    Ergebnis exportieren(std::ostream& ausgabe, const std::string& von,
                         const std::string& bis) const;
    /// Every entry, oldest first, as stored (nothing checked).
    std::vector<Eintrag> eintraege() const;

    /// The text of `art` in the file and the export: "write" or "limits".
    static const char* artText(Art art);
    /// The moment now in UTC as `Eintrag::zeit` holds it.
    static std::string jetzt();

  private:
    std::string hashVon(const Eintrag& e) const;
    std::string kopfHashVon(int64_t anzahl, const std::string& letzterHash) const;

    std::string pfad_;
    Schluessel schluessel_{};
    bool bereit_ = false;
};

}  // namespace zyklora::plattform
