#include "platform/services/SqliteTransaktion.h"

#include <sqlite3.h>

#include "platform/services/SqliteDatenbank.h"

namespace zyklora::plattform {

SqliteTransaktion::SqliteTransaktion(SqliteDatenbank& db) : db_(db) {
    // IMMEDIATE takes the write lock now, so a busy database fails here, before any change.
    db_.ausfuehren("BEGIN IMMEDIATE");
    offen_ = true;
}

SqliteTransaktion::~SqliteTransaktion() {
    if (offen_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaktion::bestaetigen() {
    db_.ausfuehren("COMMIT");
    offen_ = false;
}

}  // namespace zyklora::plattform
