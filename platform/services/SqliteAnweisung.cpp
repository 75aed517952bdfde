/*
 * Wraps one compiled SQLite statement: bind values, call schritt until it returns false, and read
 * the columns after each true. zuruecksetzen makes the same statement ready for another round.
 * Failures in preparing and stepping go to the database object's fehler, which throws, so that
 * object must outlive the statement.
 */
#include "platform/services/SqliteAnweisung.h"

#include "platform/services/ProfilDatei.h"
#include "platform/services/SqliteDatenbank.h"

namespace zyklora::plattform {

// When preparing fails, SQLite leaves stmt_ null, so nothing leaks although the destructor does
// not run for a constructor that throws. Only the first statement in the text is compiled.
SqliteAnweisung::SqliteAnweisung(SqliteDatenbank& db, const std::string& sql) : db_(db) {
    if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
        db.fehler(sql);
}

SqliteAnweisung::~SqliteAnweisung() {
    sqlite3_finalize(stmt_);
}

// Parameter positions count from 1, whereas the column positions below count from 0.
void SqliteAnweisung::binde(int stelle, int64_t wert) {
    sqlite3_bind_int64(stmt_, stelle, wert);
}
void SqliteAnweisung::binde(int stelle, double wert) {
    sqlite3_bind_double(stmt_, stelle, wert);
}
void SqliteAnweisung::binde(int stelle, const std::string& wert) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may end before the
    // statement runs.
    sqlite3_bind_text(stmt_, stelle, wert.data(), static_cast<int>(wert.size()), SQLITE_TRANSIENT);
}
void SqliteAnweisung::bindeNull(int stelle) {
    sqlite3_bind_null(stmt_, stelle);
}

bool SqliteAnweisung::schritt() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    db_.fehler(sqlite3_sql(stmt_));
}

void SqliteAnweisung::zuruecksetzen() {
    sqlite3_reset(stmt_);
    // A reset alone keeps the old bindings; clearing them makes a parameter not bound again NULL
    // instead of the previous run's value.
    sqlite3_clear_bindings(stmt_);
}

int SqliteAnweisung::spalten() const {
    return sqlite3_column_count(stmt_);
}

std::string SqliteAnweisung::spaltenName(int spalte) const {
    const char* name = sqlite3_column_name(stmt_, spalte);
    return name ? name : "";
}

std::optional<int> SqliteAnweisung::spalte(const std::string& name) const {
    // The first match wins when two columns share a name.
    for (int i = 0; i < spalten(); ++i)
        if (gleichOhneGrossKlein(spaltenName(i), name)) return i;
    return std::nullopt;
}

int SqliteAnweisung::typ(int spalte) const {
    return sqlite3_column_type(stmt_, spalte);
}
int64_t SqliteAnweisung::ganzzahl(int spalte) const {
    return sqlite3_column_int64(stmt_, spalte);
}
double SqliteAnweisung::zahl(int spalte) const {
    return sqlite3_column_double(stmt_, spalte);
}
std::string SqliteAnweisung::text(int spalte) const {
    // The text must be fetched before its byte count, since fetching may convert the value. NULL
    // comes back as an empty string; ask typ beforehand to tell the two apart.
    const unsigned char* t = sqlite3_column_text(stmt_, spalte);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, spalte)))
             : std::string();
}

}  // namespace zyklora::plattform
