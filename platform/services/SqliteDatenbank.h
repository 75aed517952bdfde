#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace zyklora::plattform {

/// One open SQLite database file; closed with the object. Opening checks that the file is a
/// SQLite database and names the file and the reason when it is not (missing, an Access/Jet
/// file, damaged, read-only for writing). Errors are `LaufzeitFehler`.
class SqliteDatenbank {
  public:
    enum class Modus { Lesen, Schreiben, Anlegen };

    /// Error numbers of database failures, after the engine older panels were written against.
    static constexpr int32_t KannNichtOeffnen = 3044;
    static constexpr int32_t KeinDatenbankformat = 3343;
    static constexpr int32_t Gesperrt = 3260;
    static constexpr int32_t NurLesbar = 3027;
    static constexpr int32_t Datenbankfehler = 3146;
    /// A row another program changed since it was read.
    static constexpr int32_t ZeileGeaendert = 3197;

    /// How long the panel's programs wait for another program's lock unless told otherwise.
    static constexpr int WarteMs = 2000;

    /// Opens `pfad`; `warteMs` is how long a statement waits for another connection's lock.
    SqliteDatenbank(const std::string& pfad, Modus modus, int warteMs);
    ~SqliteDatenbank();
    SqliteDatenbank(const SqliteDatenbank&) = delete;
    SqliteDatenbank& operator=(const SqliteDatenbank&) = delete;

    /// Runs statements without results; a failure is a `LaufzeitFehler` naming the file.
    void ausfuehren(const std::string& sql);
    /// Rows changed by the last statement.
    int aenderungen() const;
    /// Whether a transaction is open: after some errors (a full disk, an I/O error, no memory)
    /// SQLite rolls the whole transaction back by itself, and later statements commit alone.
    bool inTransaktion() const;
    /// Whether the table exists.
    bool hatTabelle(const std::string& name);

    sqlite3* handle() const { return db_; }
    const std::string& pfad() const { return pfad_; }
    /// The error of the last call as "'<file>': <reason>", with its SQLite code.
    [[noreturn]] void fehler(const std::string& was) const;

  private:
    std::string pfad_;
    sqlite3* db_ = nullptr;
};

}  // namespace zyklora::plattform
