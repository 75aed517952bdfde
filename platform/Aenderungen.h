#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyklora::plattform {

/// One change the panel makes, as the change log keeps it: an element written to a machine, or
/// a limits or level change in the preset database.
struct Aenderung {
    /// What was changed: a machine's element, or a record of the preset database.
    enum class Art { Schreiben, Grenzen };

    // Filled by the log when the entry is stored.
    int64_t nr = 0;           ///< from 1, without gaps
    int64_t vorgang = 0;      ///< the entries of one OK (or one write-back) share it
    std::string zeit;         ///< UTC as "2026-12-24T09:30:00Z"
    std::string benutzer;     ///< the user logged in; empty when nobody is
    int stufe = 0;            ///< the level the change was made at
    std::string panel;        ///< the panel that made it
    std::string vorigerHash;  ///< the keyed hash of the entry before (hex), zeros for the first
    std::string hash;         ///< this entry's keyed hash (hex)

    // Filled by the one who makes the change.
    Art art = Art::Schreiben;
    std::string maschine;  ///< the machine's designation ("X7"), also for a database record
    std::string zeile;     ///< the row's caption; for limits the record ("#12 Time 3")
    std::string element;   ///< variable and element ("Ch1.X7_T_zeiten<.mX7_zeiten>[2]"), or the column
    std::string alt;       ///< the value before: on the machine as read just before the write, or stored
    std::string neu;       ///< the value written
    std::string einheit;   ///< the unit of `alt`, `neu` and `bestaetigt` ("ms" for timers)
    std::string bestaetigt;  ///< the value the machine (the database) holds after; empty when refused
    std::string grund;       ///< why it was refused or not done; empty when it was done

    /// The reasons the panel itself gives, stored as they stand (the log keeps English, which
    /// its export and its chain depend on) and shown in the operator's language.
    static constexpr const char* NichtZurueckgelesen =
        "not confirmed: written, but the machine's value could not be read back";
    static constexpr const char* NichtGenommen = "the machine did not take the values";
    static constexpr const char* NichtGespeichert = "the preset database did not store it";
    /// A line's refusal of the panel's own, followed by ": " and what the line said.
    static constexpr const char* NichtErreichbar = "the machine was not reachable";
    static constexpr const char* Konflikt = "the values changed on the machine since they were read";
};

/// The change log as the page and the host write into it and read from it. A change is made
/// only inside a `Vorgang` begun on it: when its entries cannot be stored, the change is not made.
class Aenderungen {
  public:
    virtual ~Aenderungen() = default;

    /// One change under way. Its entries are held in the log, uncommitted, from `beginnen` on;
    /// destroyed without `abschliessen`, nothing of it is logged.
    class Vorgang {
      public:
        virtual ~Vorgang() = default;
        /// Stores the entries with their outcome (`bestaetigt` or `grund` filled; the same
        /// entries in the same order as begun). False and `meldung` for the operator when they
        /// could not be stored.
        virtual bool abschliessen(const std::vector<Aenderung>& mitErgebnis,
                                  std::string& meldung) = 0;
    };

    /// Begins the change `aenderungen`: the log is locked for it and its entries are written,
    /// uncommitted, so that a log that cannot take them stops the change before anything is
    /// made. Null and `meldung` for the operator, in his language, when it cannot.
    virtual std::unique_ptr<Vorgang> beginnen(const std::vector<Aenderung>& aenderungen,
                                              std::string& meldung) = 0;
    /// The entries of machine `maschine`, newest first, at most `hoechstens`; an empty list when
    /// the log cannot be read (and `fehler` says why).
    virtual std::vector<Aenderung> eintraege(const std::string& maschine, std::size_t hoechstens,
                                             std::string& fehler) const = 0;
    /// The entries of the last write to `maschine` that the machine confirmed (the last OK),
    /// in their order; empty when there is none. A run-time error, its description for the
    /// operator, when the log cannot be read or its chain is not whole.
    virtual std::vector<Aenderung> letzterSchreibvorgang(const std::string& maschine) const = 0;
    /// Who makes the changes from now on (after a log-in or log-out).
    virtual void setzeBenutzer(const std::string& name, int stufe) = 0;
};

}  // namespace zyklora::plattform
