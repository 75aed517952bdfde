#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Aenderungen.h"

namespace zyklora::plattform {

class SqliteDatenbank;
class SqliteTransaktion;

/// The panel's change log: every value the panel writes to a machine and every limits or level
/// change it makes in the preset database, appended to an SQLite file of its own and never
/// changed there. Each entry carries a keyed hash (HMAC-SHA-256) over its fields and the hash of
/// the entry before it, and a head row keyed the same way holds the number of entries and the
/// last hash: whoever lacks the key can not change, remove, put in or reorder an entry unseen.
/// Over its size limit the file is moved aside into a dated file of the same folder and a new
/// one continues the chain, so the log is a set of files walked in order.
class Aenderungslog {
  public:
    /// The length of the key in bytes.
    static constexpr std::size_t Schluessellaenge = 32;
    /// The key the hashes are made with.
    using Schluessel = std::array<unsigned char, Schluessellaenge>;

    /// What an entry records: an element written to a machine or a change of the preset
    /// database's limits or levels.
    using Art = Aenderung::Art;
    /// One entry. `nr`, `vorgang`, `vorigerHash` and `hash` are the log's own, `zeit` too when
    /// empty; the caller fills the rest.
    using Eintrag = Aenderung;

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

    /// The head of a file: where its part of the chain begins (the entries of the files before
    /// it and the last hash there), where it ends, the last operation number, and its own hash.
    struct Kopf {
        int64_t anfang = 0;
        std::string anfangsHash;
        int64_t anzahl = 0;
        std::string letzterHash;
        int64_t letzterVorgang = 0;
        std::string hash;
    };

    /// A write begun and not yet concluded: its entries are in the file inside an open
    /// transaction that holds the log's lock. Destroyed without `abschliessen`, it is rolled
    /// back and nothing of it stays.
    class Offen {
      public:
        ~Offen();
        Offen(const Offen&) = delete;
        Offen& operator=(const Offen&) = delete;

        /// The entries as begun, with their number, operation, time and previous hash.
        const std::vector<Eintrag>& eintraege() const { return eintraege_; }
        /// Stores the outcomes (`bestaetigt`, `grund` of `mitErgebnis`, the same entries in
        /// the same order as begun), hashes them and commits. Once only; on failure nothing of
        /// the write stays and the message says that the change is not logged.
        Ergebnis abschliessen(const std::vector<Eintrag>& mitErgebnis);

      private:
        friend class Aenderungslog;
        Offen(const Aenderungslog& log, std::unique_ptr<SqliteDatenbank> db,
              std::unique_ptr<SqliteTransaktion> transaktion, std::vector<Eintrag> eintraege,
              const Kopf& kopf, int64_t letzterVorgang);

        const Aenderungslog& log_;
        std::unique_ptr<SqliteDatenbank> db_;
        std::unique_ptr<SqliteTransaktion> transaktion_;
        std::vector<Eintrag> eintraege_;
        // What the head keeps besides the end: where this file's part of the chain begins.
        int64_t anfang_ = 0;
        std::string anfangsHash_;
        int64_t anzahlVorher_ = 0;
        std::string vorigerHash_;  // the hash the first entry follows
        int64_t letzterVorgang_ = 0;
    };

    /// The log in the file `pfad` (made when the first entry is appended), hashed with
    /// `schluessel`; moved aside at a write that finds it `hoechstBytes` or larger (0: never).
    Aenderungslog(std::string pfad, const Schluessel& schluessel, std::uintmax_t hoechstBytes = 0);
    ~Aenderungslog();
    Aenderungslog(const Aenderungslog&) = delete;
    Aenderungslog& operator=(const Aenderungslog&) = delete;

    /// Begins a write of `eintraege` (one operation number for all): locks the file, checks
    /// that its end matches its head, moves a full file aside, and inserts the entries without
    /// committing, so that a file that can not take them fails here. Null and `meldung` ("The
    /// change is not made: …") when it can not.
    std::unique_ptr<Offen> beginnen(std::vector<Eintrag> eintraege, std::string& meldung);
    /// Makes the file with its (empty) chain when it is missing, so that a log without entries
    /// still verifies whole; fails as `beginnen` does.
    Ergebnis anlegen();
    /// Appends `eintraege` as they are, in one transaction, all of them or none (begin and
    /// conclude at once). On failure the message says that the change is not made.
    Ergebnis anhaengen(std::vector<Eintrag> eintraege);
    /// Walks the whole chain through every file of the set: nothing when it is whole, else the
    /// first entry found changed, missing, put in or out of its place (a file of the set
    /// removed names the first entry it held). A log that is missing or can not be read is a
    /// break at entry 0: a log that cannot be shown whole is not taken as whole.
    std::optional<Bruch> pruefen() const;
    /// Every entry with `von` <= time <= `bis` (the same form as `Eintrag::zeit`; empty: no
    /// bound) of every file as comma-separated text with a header line, quoted where needed.
    Ergebnis exportieren(std::ostream& ausgabe, const std::string& von,
                         const std::string& bis) const;
    /// Every entry of every file, oldest first, as stored (nothing checked); throws
    /// `LaufzeitFehler` when a file can not be read.
    std::vector<Eintrag> eintraege() const;
    /// The entries of machine `maschine`, newest first, at most `hoechstens`; throws
    /// `LaufzeitFehler` when a file can not be read.
    std::vector<Eintrag> neueste(const std::string& maschine, std::size_t hoechstens) const;
    /// The entries of the newest write operation to `maschine` with an entry the machine
    /// confirmed, in their order; empty when there is none. Throws like `neueste`.
    std::vector<Eintrag> letzterSchreibvorgang(const std::string& maschine) const;
    /// The files of the set, oldest first, the current file last (when it exists).
    std::vector<std::string> dateien() const;

    /// The text of `art` in the file and the export: "write" or "limits".
    static const char* artText(Art art);
    /// The moment now in UTC as `Eintrag::zeit` holds it.
    static std::string jetzt();
    /// The export's header line (without the line end).
    static const char* Kopfzeile;

  private:
    struct Teil;
    std::string hashVon(const Eintrag& e) const;
    std::string kopfHashVon(int64_t anfang, const std::string& anfangsHash, int64_t anzahl,
                            const std::string& letzterHash, int64_t letzterVorgang) const;
    std::vector<Teil> teile() const;
    std::string rotieren(SqliteDatenbank& db);

    std::string pfad_;
    Schluessel schluessel_{};
    std::uintmax_t hoechstBytes_ = 0;
    bool bereit_ = false;
};

}  // namespace zyklora::plattform
