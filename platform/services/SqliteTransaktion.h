#pragma once

namespace zyklora::plattform {

class SqliteDatenbank;

/// A write transaction (BEGIN IMMEDIATE): committed by `bestaetigen`, otherwise rolled back
/// when the object ends. The destructor never throws.
class SqliteTransaktion {
  public:
    explicit SqliteTransaktion(SqliteDatenbank& db);
    ~SqliteTransaktion();
    SqliteTransaktion(const SqliteTransaktion&) = delete;
    SqliteTransaktion& operator=(const SqliteTransaktion&) = delete;

    /// Commits; a failure throws and the transaction is rolled back.
    void bestaetigen();

  private:
    SqliteDatenbank& db_;
    bool offen_ = false;
};

}  // namespace zyklora::plattform
