#include "tools/score_server/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

namespace score_server {

namespace {

// scores_best serves both the ten best (score, then the earlier submission) and the
// count of higher scores; it replaces the plain index on score of older files.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS scores ("
    "  id INTEGER PRIMARY KEY,"
    "  first_name TEXT NOT NULL,"
    "  last_name TEXT NOT NULL,"
    "  addr TEXT NOT NULL,"
    "  country TEXT NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  received INTEGER NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_best ON scores(score DESC, id);"
    "DROP INDEX IF EXISTS scores_by_score;";

constexpr size_t kMaxBatch = 4096;
constexpr auto kCheckpointEvery = std::chrono::milliseconds(100);
// Under steady load a passive checkpoint never quite catches the writer up, and the log
// starts again from its beginning only once one has: past this many pages (64 MiB of
// 4 KiB) the writer itself finishes the copy between two batches. It does so only just
// after a passive checkpoint has left little to copy: finishing a larger backlog held
// every waiting submission for 60-70 ms.
constexpr int kRestartLogPages = 16384;
constexpr int kRestartBacklogPages = 1024;

bool BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  // Fields are stored byte for byte; a decoded %00 or a carriage return stays in them.
  return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()),
                           SQLITE_STATIC) == SQLITE_OK;
}

std::string Column(sqlite3_stmt* stmt, int column) {
  const void* bytes = sqlite3_column_blob(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  return bytes != nullptr ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size))
                          : std::string();
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::string& path, std::string* error) {
  std::unique_ptr<SqliteStore> store(new SqliteStore());
  if (!store->Load(path, error)) return nullptr;
  SqliteStore* self = store.get();
  store->m_writer = std::make_unique<GroupCommitter>(
      [self](const std::vector<Submission>& batch) { return self->CommitBatch(batch); },
      kMaxBatch);
  store->m_checkpointer = std::thread([self, path] { self->Checkpoint(path); });
  return store;
}

bool SqliteStore::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error != nullptr) {
      *error = what;
      if (m_db != nullptr) *error += std::string(": ") + sqlite3_errmsg(m_db);
    }
    return false;
  };
  // The counts in memory are right only while no other process writes the file.
  std::string lockPath = path + ".lock";
  m_lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (m_lockFd < 0) return fail("cannot create " + lockPath);
  if (flock(m_lockFd, LOCK_EX | LOCK_NB) != 0) {
    return fail("in use by another score server (" + lockPath + " is locked)");
  }

  if (sqlite3_open_v2(path.c_str(), &m_db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    return fail("cannot open database");
  }
  // A reader such as the sqlite3 shell may hold the file for a moment.
  sqlite3_busy_timeout(m_db, 5000);

  Statement wal;
  if (sqlite3_prepare_v2(m_db, "PRAGMA journal_mode=WAL;", -1, &wal.stmt, nullptr) != SQLITE_OK ||
      sqlite3_step(wal.stmt) != SQLITE_ROW) {
    return fail("cannot switch to WAL mode");
  }
  std::string mode = Column(wal.stmt, 0);
  if (mode != "wal") return fail("database refused WAL mode (journal mode " + mode + ")");
  // Each commit is synced before its submissions are acknowledged. Copying the log into
  // the database is left to the checkpoint thread, so that no batch waits for it.
  if (!Exec(m_db, "PRAGMA synchronous=FULL;") || !Exec(m_db, "PRAGMA wal_autocheckpoint=0;") ||
      !Exec(m_db, "PRAGMA journal_size_limit=67108864;")) {
    return fail("cannot set the journal's settings");
  }
  if (!Exec(m_db, kSchema)) return fail("cannot create the scores table");

  Statement counts;
  if (sqlite3_prepare_v2(m_db, "SELECT score, COUNT(*) FROM scores GROUP BY score;", -1,
                         &counts.stmt, nullptr) != SQLITE_OK) {
    return fail("cannot count the stored scores");
  }
  int rc;
  while ((rc = sqlite3_step(counts.stmt)) == SQLITE_ROW) {
    m_counts.Add(sqlite3_column_int(counts.stmt, 0), sqlite3_column_int64(counts.stmt, 1));
  }
  if (rc != SQLITE_DONE) return fail("cannot count the stored scores");

  Statement best;
  if (sqlite3_prepare_v2(m_db,
                         "SELECT id, first_name, last_name, country, score FROM scores"
                         " ORDER BY score DESC, id LIMIT ?;",
                         -1, &best.stmt, nullptr) != SQLITE_OK ||
      sqlite3_bind_int64(best.stmt, 1, TOP_PLACES) != SQLITE_OK) {
    return fail("cannot read the best scores");
  }
  while ((rc = sqlite3_step(best.stmt)) == SQLITE_ROW) {
    RankedScore row;
    row.firstName = Column(best.stmt, 1);
    row.lastName = Column(best.stmt, 2);
    row.country = Column(best.stmt, 3);
    row.score = sqlite3_column_int(best.stmt, 4);
    m_best.push_back({sqlite3_column_int64(best.stmt, 0), std::move(row)});
  }
  if (rc != SQLITE_DONE) return fail("cannot read the best scores");

  if (sqlite3_prepare_v3(m_db,
                         "INSERT INTO scores (first_name, last_name, addr, country, score, received)"
                         " VALUES (?, ?, ?, ?, ?, ?);",
                         -1, SQLITE_PREPARE_PERSISTENT, &m_insert, nullptr) != SQLITE_OK) {
    return fail("cannot prepare the insert");
  }
  return true;
}

SqliteStore::~SqliteStore() {
  m_writer.reset();  // commits what is queued
  if (m_checkpointer.joinable()) {
    {
      std::lock_guard<std::mutex> guard(m_checkpointLock);
      m_stopping = true;
    }
    m_checkpointWake.notify_one();
    m_checkpointer.join();
  }
  sqlite3_finalize(m_insert);
  if (m_db != nullptr) sqlite3_close_v2(m_db);
  if (m_lockFd >= 0) ::close(m_lockFd);
}

bool SqliteStore::CommitBatch(const std::vector<Submission>& batch) {
  if (m_logTooLong.exchange(false)) {
    sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  }
  if (!Exec(m_db, "BEGIN IMMEDIATE;")) return false;
  std::vector<long long> ids;
  ids.reserve(batch.size());
  const sqlite3_int64 now = static_cast<sqlite3_int64>(std::time(nullptr));
  bool ok = true;
  for (const Submission& s : batch) {
    ok = BindText(m_insert, 1, s.firstName) && BindText(m_insert, 2, s.lastName) &&
         BindText(m_insert, 3, s.addr) && BindText(m_insert, 4, s.country) &&
         sqlite3_bind_int(m_insert, 5, s.score) == SQLITE_OK &&
         sqlite3_bind_int64(m_insert, 6, now) == SQLITE_OK &&
         sqlite3_step(m_insert) == SQLITE_DONE;
    sqlite3_reset(m_insert);
    sqlite3_clear_bindings(m_insert);
    if (!ok) break;
    ids.push_back(sqlite3_last_insert_rowid(m_db));
  }
  if (!ok || !Exec(m_db, "COMMIT;")) {
    Exec(m_db, "ROLLBACK;");
    return false;
  }
  for (const Submission& s : batch) m_counts.Add(s.score);
  std::lock_guard<std::mutex> guard(m_bestLock);
  for (size_t i = 0; i < batch.size(); ++i) Remember(ids[i], batch[i]);
  return true;
}

void SqliteStore::Remember(long long id, const Submission& s) {
  if (m_best.size() >= static_cast<size_t>(TOP_PLACES) && m_best.back().row.score >= s.score) {
    return;
  }
  // After every equal score: the ids of one process only grow.
  auto at = m_best.begin();
  while (at != m_best.end() && at->row.score >= s.score) ++at;
  RankedScore row;
  row.firstName = s.firstName;
  row.lastName = s.lastName;
  row.country = s.country;
  row.score = s.score;
  m_best.insert(at, {id, std::move(row)});
  if (m_best.size() > static_cast<size_t>(TOP_PLACES)) m_best.pop_back();
}

// On a connection of its own: a passive checkpoint copies what the log holds into the
// database without holding up the writer, which goes on appending to the log meanwhile.
void SqliteStore::Checkpoint(const std::string& path) {
  sqlite3* db = nullptr;
  // The connection learns that the file is in WAL mode only once it has read it.
  bool open = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                              nullptr) == SQLITE_OK &&
              Exec(db, "SELECT COUNT(*) FROM sqlite_master;");
  std::unique_lock<std::mutex> guard(m_checkpointLock);
  while (!m_stopping) {
    m_checkpointWake.wait_for(guard, kCheckpointEvery);
    if (m_stopping || !open) continue;
    guard.unlock();
    int logPages = 0;
    int copied = 0;
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &copied);
    if (logPages > kRestartLogPages && logPages - copied <= kRestartBacklogPages) {
      m_logTooLong = true;
    }
    guard.lock();
  }
  sqlite3_close_v2(db);
}

void SqliteStore::Submit(Submission submission, StoredFn done) {
  m_writer->Push(std::move(submission), std::move(done));
}

void SqliteStore::Place(int score, PlaceFn done) { done(1 + m_counts.CountAbove(score)); }

void SqliteStore::Best(BestFn done) {
  std::vector<RankedScore> best;
  {
    std::lock_guard<std::mutex> guard(m_bestLock);
    for (const Ranked& r : m_best) best.push_back(r.row);
  }
  AssignPlaces(&best);
  done(true, std::move(best));
}

}  // namespace score_server
