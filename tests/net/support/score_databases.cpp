/*
 * Gives each net test an empty score database, SQLite always and PostgreSQL when
 * CHIMEBOX_TEST_PG_HOST is set, and reads back what a server stored there. FreshDatabase hands
 * SQLite a file path from FreshDatabasePath; for PostgreSQL it drops and recreates a schema named
 * after the test and returns a URL whose search_path points at it. StoredFirstNames tells the
 * backend from the string itself through IsPostgresUrl, so it takes whatever FreshDatabase
 * returned.
 */
#include "tests/net/support/score_databases.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdlib>

#include "tests/net/support/score_server_runner.h"
#include "tools/score_server/score_store.h"

namespace testing_support {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Keeps letters and digits (lowercased), turns every other byte into '_' and cuts to 50
// characters, so the result can go unquoted into a schema or file name: "Gzip/Plain Test" gives
// "gzip_plain_test".
std::string SafeName(const std::string& name) {
  std::string out;
  for (char c : name) {
    out += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
  }
  return out.substr(0, 50);
}

bool Exec(PGconn* conn, const std::string& sql) {
  PGresult* r = PQexec(conn, sql.c_str());
  // A command and a query both count as success; the result is cleared either way.
  bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
  PQclear(r);
  return ok;
}

}  // namespace

// The host alone decides; the port is not looked at.
bool PostgresAvailable() { return !Env("CHIMEBOX_TEST_PG_HOST").empty(); }

std::vector<std::string> ScoreBackends() {
  std::vector<std::string> backends = {"sqlite"};
  if (PostgresAvailable()) backends.push_back("postgresql");
  return backends;
}

std::string FreshDatabase(const std::string& backend, const std::string& name) {
  // Any backend other than "postgresql" gets an SQLite file path.
  if (backend != "postgresql") return FreshDatabasePath(SafeName(name));
  const std::string host = Env("CHIMEBOX_TEST_PG_HOST");
  const std::string port = Env("CHIMEBOX_TEST_PG_PORT");
  // A schema of its own, found first on the search path: much cheaper than a database.
  const std::string schema = "t_" + SafeName(name);
  PGconn* admin = PQconnectdb(("host=" + host + " port=" + port + " user=chimebox dbname=postgres").c_str());
  // The && chain stops at the first failure, and the admin connection is finished in every case.
  // The warning level hides the notice that DROP IF EXISTS gives when no schema is there yet.
  bool ok = PQstatus(admin) == CONNECTION_OK &&
            Exec(admin, "SET client_min_messages = warning") &&
            Exec(admin, "DROP SCHEMA IF EXISTS " + schema + " CASCADE") &&
            Exec(admin, "CREATE SCHEMA " + schema);
  PQfinish(admin);
  if (!ok) return "";
  // %3D is an encoded '=', so the server gets -csearch_path=t_<name> and the store's unqualified
  // tables land in the fresh schema.
  return "postgresql://chimebox@/postgres?host=" + host + "&port=" + port +
         "&options=-csearch_path%3D" + schema;
}

bool StoredFirstNames(const std::string& db, std::vector<std::string>* names) {
  names->clear();
  if (score_server::IsPostgresUrl(db)) {
    PGconn* conn = PQconnectdb(db.c_str());
    // The final 1 asks for binary results, so each name is taken by its length rather than up to a
    // NUL byte.
    PGresult* r = PQexecParams(conn, "SELECT first_name FROM scores ORDER BY id", 0, nullptr,
                               nullptr, nullptr, nullptr, 1);
    bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
    for (int row = 0; ok && row < PQntuples(r); ++row) {
      names->emplace_back(PQgetvalue(r, row, 0), static_cast<size_t>(PQgetlength(r, row, 0)));
    }
    PQclear(r);
    PQfinish(conn);
    return ok;
  }
  sqlite3* conn = nullptr;
  sqlite3_stmt* select = nullptr;
  // Opened read-only, so a missing file fails instead of being created.
  bool ok = sqlite3_open_v2(db.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(conn, "SELECT first_name FROM scores ORDER BY id", -1, &select,
                               nullptr) == SQLITE_OK;
  int rc = SQLITE_DONE;
  while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
    const void* bytes = sqlite3_column_blob(select, 0);
    // A NULL column gives a null pointer and is stored as an empty name.
    names->push_back(bytes != nullptr ? std::string(static_cast<const char*>(bytes),
                                                    static_cast<size_t>(sqlite3_column_bytes(select, 0)))
                                      : std::string());
  }
  sqlite3_finalize(select);
  sqlite3_close(conn);
  // True only when stepping reached SQLITE_DONE; on an error, the names read so far stay in the
  // vector.
  return ok && rc == SQLITE_DONE;
}

}  // namespace testing_support
