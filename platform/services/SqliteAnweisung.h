#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace zyklora::plattform {

class SqliteDatenbank;

/// One prepared statement; finalized with the object.
class SqliteAnweisung {
  public:
    SqliteAnweisung(SqliteDatenbank& db, const std::string& sql);
    ~SqliteAnweisung();
    SqliteAnweisung(const SqliteAnweisung&) = delete;
    SqliteAnweisung& operator=(const SqliteAnweisung&) = delete;

    void binde(int stelle, int64_t wert);
    void binde(int stelle, double wert);
    void binde(int stelle, const std::string& wert);
    void bindeNull(int stelle);
    /// Runs one step: true while it delivers a row, false when done; errors throw.
    bool schritt();
    /// Ready for another run with new bindings.
    void zuruecksetzen();

    int spalten() const;
    std::string spaltenName(int spalte) const;
    /// The position of the column `name` (without regard to case), or nothing.
    std::optional<int> spalte(const std::string& name) const;
    /// SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int typ(int spalte) const;
    int64_t ganzzahl(int spalte) const;
    double zahl(int spalte) const;
    std::string text(int spalte) const;

  private:
    SqliteDatenbank& db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace zyklora::plattform
