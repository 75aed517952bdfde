/*
 * Opens a SQLite file in stages so that each kind of failure gets its own error number and a
 * message naming the file. The constructor checks the header bytes, the folder, the open call,
 * write access and finally the schema. Later failures pass through fehler, which sorts SQLite's
 * result codes into the same set of numbers. Statements run either directly through ausfuehren or
 * through SqliteAnweisung, which uses the handle and reports back here.
 */
#include "platform/services/SqliteDatenbank.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/LaufzeitFehler.h"
#include "platform/services/SqliteAnweisung.h"

namespace zyklora::plattform {

namespace {

const char* const Quelle = "SQLite";

constexpr int32_t KannNichtOeffnen = SqliteDatenbank::KannNichtOeffnen;
constexpr int32_t KeinDatenbankformat = SqliteDatenbank::KeinDatenbankformat;
constexpr int32_t Gesperrt = SqliteDatenbank::Gesperrt;
constexpr int32_t NurLesbar = SqliteDatenbank::NurLesbar;
constexpr int32_t Datenbankfehler = SqliteDatenbank::Datenbankfehler;

[[noreturn]] void melden(int32_t nummer, const std::string& pfad, const std::string& grund) {
    throw LaufzeitFehler(nummer, "'" + pfad + "': " + grund, Quelle);
}

// Looks at the file's first bytes before SQLite does, so the operator learns what the file is.
void formatPruefen(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) melden(KannNichtOeffnen, pfad, "the file can not be opened");
    char kopf[32] = {};
    datei.read(kopf, sizeof kopf);
    // A file shorter than the buffer puts the stream in a failed state, but gcount still tells how
    // many bytes arrived.
    const std::size_t gelesen = static_cast<std::size_t>(datei.gcount());
    if (gelesen == 0) return;  // an empty file is a new SQLite database
    // The Access signature starts at byte 4 and has 15 characters, so at least 4 + 15 = 19 bytes
    // must have been read.
    if (gelesen >= 19 && (std::memcmp(kopf + 4, "Standard Jet DB", 15) == 0 ||
                          std::memcmp(kopf + 4, "Standard ACE DB", 15) == 0))
        melden(KeinDatenbankformat, pfad,
               "this is a Microsoft Access (Jet) database; convert it to SQLite, for instance with "
               "zyklora-presets import from a CSV export of the table");
    // SQLite's signature is 15 characters and a closing zero byte; comparing 16 bytes includes
    // that zero.
    if (gelesen < 16 || std::memcmp(kopf, "SQLite format 3", 16) != 0)
        melden(KeinDatenbankformat, pfad,
               "the file is not a SQLite database (damaged or of another kind)");
}

}  // namespace

SqliteDatenbank::SqliteDatenbank(const std::string& pfad, Modus modus, int warteMs) : pfad_(pfad) {
    if (pfad.empty()) melden(KannNichtOeffnen, pfad, "no database file");
    std::error_code fehlt;
    // A missing file is acceptable only for Anlegen. In the other modes formatPruefen fails to
    // open it and reports that. The error_code overloads keep the filesystem calls from throwing
    // exceptions of their own.
    if (modus != Modus::Anlegen || std::filesystem::exists(pfad, fehlt)) formatPruefen(pfad);
    const std::filesystem::path ordner = std::filesystem::path(pfad).parent_path();
    if (!ordner.empty() && !std::filesystem::is_directory(ordner, fehlt))
        melden(KannNichtOeffnen, pfad, "the folder '" + ordner.string() + "' does not exist");
    // Readers open writable too: after a writer died mid-transaction, the first connection must
    // roll its journal back, which a read-only one cannot. A write-protected file still opens.
    int flags = modus == Modus::Anlegen ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                        : SQLITE_OPEN_READWRITE;
    // NOMUTEX turns off SQLite's lock on the connection, so two threads must not use this object
    // at the same time.
    int rc = sqlite3_open_v2(pfad.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and the message belongs to
        // it: copy the text first, then close. Without a handle only the result code can be
        // explained.
        std::string grund = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        melden(KannNichtOeffnen, pfad, grund);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, warteMs);
    // SQLite quietly falls back to read-only access when the file is write-protected. Lesen
    // accepts that; the other modes fail here rather than at their first write.
    if (modus != Modus::Lesen && sqlite3_db_readonly(db_, "main") == 1) {
        sqlite3_close(db_);
        db_ = nullptr;
        melden(NurLesbar, pfad, "the database is read-only");
    }
    // A damaged file may still carry a valid header: make SQLite read its schema now.
    rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        try {
            // This call always throws, and it needs the connection still open to read the reason,
            // so closing waits for the handler below.
            fehler("the database can not be read");
        } catch (...) {
            // No destructor runs for an object whose constructor throws: close here.
            sqlite3_close_v2(db_);
            db_ = nullptr;
            throw;
        }
    }
}

SqliteDatenbank::~SqliteDatenbank() {
    if (db_) sqlite3_close_v2(db_);
}

// Must directly follow the failed call, because a further call on the connection can replace the
// stored code and message.
void SqliteDatenbank::fehler(const std::string& was) const {
    int rc = sqlite3_extended_errcode(db_);
    std::string grund = was + ": " + sqlite3_errmsg(db_);
    // The low byte of an extended code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) & 0xFF = 5,
    // which is SQLITE_BUSY. Without the mask such variants would end up as the general database
    // error.
    int primaer = rc & 0xFF;
    if (primaer == SQLITE_BUSY || primaer == SQLITE_LOCKED)
        melden(Gesperrt, pfad_, grund + " (locked by another program)");
    if (primaer == SQLITE_READONLY) melden(NurLesbar, pfad_, grund);
    if (primaer == SQLITE_NOTADB || primaer == SQLITE_CORRUPT)
        melden(KeinDatenbankformat, pfad_, grund);
    melden(Datenbankfehler, pfad_, grund);
}

// The text may hold several statements; they run in order and stop at the first failure, and
// earlier ones keep their effect unless a transaction surrounds them.
void SqliteDatenbank::ausfuehren(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fehler(sql);
}

int SqliteDatenbank::aenderungen() const {
    // Counts the rows of the latest INSERT, UPDATE or DELETE; other statements leave the number as
    // it was.
    return sqlite3_changes(db_);
}

bool SqliteDatenbank::inTransaktion() const {
    return sqlite3_get_autocommit(db_) == 0;
}

bool SqliteDatenbank::hatTabelle(const std::string& name) {
    // The name is bound as a parameter, so quotes in it need no escaping. Views do not count as
    // tables here.
    SqliteAnweisung a(
        *this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    a.binde(1, name);
    return a.schritt();
}

}  // namespace zyklora::plattform
