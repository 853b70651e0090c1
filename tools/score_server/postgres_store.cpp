#include "tools/score_server/postgres_store.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

namespace score_server {

namespace {

constexpr int kBucketWidth = 128;  // 141 buckets over 0..18000
constexpr size_t kMaxBatch = 1024;  // keeps a batch's replies within the socket's buffer
constexpr int kReaders = 4;
constexpr long long kSchemaLockKey = 0x63686d62;  // serialises two servers creating tables

// Names, addresses and countries are kept as bytes, as they arrive: a text column would
// refuse a decoded %00 or bytes that are not UTF-8, and with them the whole batch.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS scores ("
    "  id BIGSERIAL PRIMARY KEY,"
    "  first_name BYTEA NOT NULL,"
    "  last_name BYTEA NOT NULL,"
    "  addr BYTEA NOT NULL,"
    "  country BYTEA NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  received BIGINT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS scores_best ON scores (score DESC, id);"
    "CREATE TABLE IF NOT EXISTS score_counts (score INTEGER PRIMARY KEY, n BIGINT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS score_bucket_counts (bucket INTEGER PRIMARY KEY, n BIGINT NOT NULL);";

// Counts for a database whose scores were stored before the count tables existed.
const char kFillCounts[] =
    "INSERT INTO score_counts SELECT score, COUNT(*) FROM scores GROUP BY score;"
    "INSERT INTO score_bucket_counts SELECT score / 128, COUNT(*) FROM scores GROUP BY score / 128;";

struct PreparedSql {
  const char* name;
  const char* sql;
};
const PreparedSql kStatements[] = {
    {"insert",
     "INSERT INTO scores (first_name, last_name, addr, country, score, received)"
     " VALUES ($1, $2, $3, $4, $5::int, $6::bigint)"},
    {"count",
     "INSERT INTO score_counts (score, n) VALUES ($1::int, $2::bigint)"
     " ON CONFLICT (score) DO UPDATE SET n = score_counts.n + EXCLUDED.n"},
    {"bucket",
     "INSERT INTO score_bucket_counts (bucket, n) VALUES ($1::int, $2::bigint)"
     " ON CONFLICT (bucket) DO UPDATE SET n = score_bucket_counts.n + EXCLUDED.n"},
    {"place",
     "SELECT (1 + COALESCE((SELECT SUM(n) FROM score_bucket_counts WHERE bucket > $1::int / 128), 0)"
     " + COALESCE((SELECT SUM(n) FROM score_counts"
     "   WHERE score > $1::int AND score < ($1::int / 128 + 1) * 128), 0))::bigint"},
    {"best",
     "SELECT first_name, last_name, country, score FROM scores ORDER BY score DESC, id LIMIT 10"},
};
static_assert(TOP_PLACES == 10, "the statement 'best' reads ten rows");
static_assert(kBucketWidth == 128, "the statements divide scores by 128");

void IgnoreNotice(void*, const char*) {}

struct Result {
  PGresult* r;
  explicit Result(PGresult* result) : r(result) {}
  ~Result() { PQclear(r); }
  ExecStatusType Status() const { return PQresultStatus(r); }
};

std::string BinaryField(PGresult* r, int row, int column) {
  return std::string(PQgetvalue(r, row, column), static_cast<size_t>(PQgetlength(r, row, column)));
}

}  // namespace

// One libpq connection with the statements prepared; connects again after a failure.
class PostgresStore::Connection {
 public:
  explicit Connection(std::string url) : m_url(std::move(url)) {}
  ~Connection() { Drop(); }

  // Connected, again if the old connection has gone, and with the statements prepared
  // unless told otherwise; false with the reason.
  bool Ready(std::string* error, bool prepare = true) {
    // Between statements the server has nothing to say: an idle connection with bytes to
    // read has been closed (a restart, an administrator), or soon will be.
    if (m_conn != nullptr) {
      pollfd p{PQsocket(m_conn), POLLIN, 0};
      if (PQstatus(m_conn) != CONNECTION_OK || poll(&p, 1, 0) != 0) Drop();
    }
    if (m_conn != nullptr) return true;
    m_conn = PQconnectdb(m_url.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) return Fail(error);
    PQsetNoticeProcessor(m_conn, IgnoreNotice, nullptr);
    return !prepare || Prepare(error);
  }
  bool Prepare(std::string* error) {
    for (const PreparedSql& s : kStatements) {
      Result r(PQprepare(m_conn, s.name, s.sql, 0, nullptr));
      if (r.Status() != PGRES_COMMAND_OK) return Fail(error);
    }
    return true;
  }
  // After a failure: a session left in a state that is not known is not used again.
  void DropUnlessIdle() {
    if (m_conn != nullptr && (PQstatus(m_conn) != CONNECTION_OK ||
                              PQtransactionStatus(m_conn) != PQTRANS_IDLE ||
                              PQpipelineStatus(m_conn) != PQ_PIPELINE_OFF)) {
      Drop();
    }
  }
  PGconn* Get() { return m_conn; }

 private:
  void Drop() {
    if (m_conn != nullptr) PQfinish(m_conn);
    m_conn = nullptr;
  }
  bool Fail(std::string* error) {
    if (error != nullptr) {
      *error = PQerrorMessage(m_conn);
      while (!error->empty() && error->back() == '\n') error->pop_back();
    }
    Drop();
    return false;
  }

  std::string m_url;
  PGconn* m_conn = nullptr;
};

namespace {

bool CreateSchema(PGconn* conn, std::string* error) {
  auto run = [&](const char* sql) {
    Result r(PQexec(conn, sql));
    if (r.Status() == PGRES_COMMAND_OK || r.Status() == PGRES_TUPLES_OK) return true;
    *error = PQresultErrorMessage(r.r);
    return false;
  };
  if (!run("BEGIN")) return false;
  bool ok = run(("SELECT pg_advisory_xact_lock(" + std::to_string(kSchemaLockKey) + ")").c_str());
  bool countsMissing = false;
  if (ok) {
    Result missing(PQexec(conn, "SELECT to_regclass('score_counts') IS NULL"));
    ok = missing.Status() == PGRES_TUPLES_OK && PQntuples(missing.r) == 1;
    countsMissing = ok && std::strcmp(PQgetvalue(missing.r, 0, 0), "t") == 0;
    if (!ok) *error = PQresultErrorMessage(missing.r);
  }
  ok = ok && run(kSchema) && (!countsMissing || run(kFillCounts)) && run("COMMIT");
  if (!ok) {
    PQclear(PQexec(conn, "ROLLBACK"));
    while (!error->empty() && error->back() == '\n') error->pop_back();
  }
  return ok;
}

// Sends the whole batch in one pipeline (one round trip) and reads every reply; true only
// when each statement succeeded and COMMIT returned, i.e. the batch is durable.
bool CommitPipelined(PGconn* conn, const std::vector<Submission>& batch) {
  if (PQenterPipelineMode(conn) != 1) return false;
  int sent = 0;
  auto send = [&](const char* name, int n, const char* const* values, const int* lengths,
                  const int* formats) {
    if (PQsendQueryPrepared(conn, name, n, values, lengths, formats, 0) != 1) return false;
    ++sent;
    return true;
  };
  auto sendSql = [&](const char* sql) {
    if (PQsendQueryParams(conn, sql, 0, nullptr, nullptr, nullptr, nullptr, 0) != 1) return false;
    ++sent;
    return true;
  };

  bool queued = sendSql("BEGIN");
  const std::string now = std::to_string(static_cast<long long>(std::time(nullptr)));
  std::map<int, long long> perScore;
  std::map<int, long long> perBucket;
  for (const Submission& s : batch) {
    if (!queued) break;
    const std::string score = std::to_string(s.score);
    const char* values[6] = {s.firstName.data(), s.lastName.data(), s.addr.data(),
                             s.country.data(),   score.c_str(),     now.c_str()};
    const int lengths[6] = {static_cast<int>(s.firstName.size()), static_cast<int>(s.lastName.size()),
                            static_cast<int>(s.addr.size()), static_cast<int>(s.country.size()), 0, 0};
    const int formats[6] = {1, 1, 1, 1, 0, 0};
    queued = send("insert", 6, values, lengths, formats);
    ++perScore[s.score];
    ++perBucket[s.score / kBucketWidth];
  }
  // In ascending order, so that two servers' batches lock the count rows in the same
  // order and never deadlock.
  for (const auto* counts : {&perScore, &perBucket}) {
    const char* statement = counts == &perScore ? "count" : "bucket";
    for (const auto& [key, n] : *counts) {
      if (!queued) break;
      const std::string k = std::to_string(key);
      const std::string v = std::to_string(n);
      const char* values[2] = {k.c_str(), v.c_str()};
      queued = send(statement, 2, values, nullptr, nullptr);
    }
  }
  queued = queued && sendSql("COMMIT") && PQpipelineSync(conn) == 1;

  int succeeded = 0;
  bool synced = false;
  if (queued) {
    // Each statement gives one result and then a null; the sync point ends the batch.
    for (int reads = 0; reads < 2 * sent + 16 && !synced; ++reads) {
      PGresult* r = PQgetResult(conn);
      if (r == nullptr) {
        if (PQstatus(conn) != CONNECTION_OK) break;
        continue;
      }
      ExecStatusType status = PQresultStatus(r);
      if (status == PGRES_PIPELINE_SYNC) synced = true;
      if (status == PGRES_COMMAND_OK) ++succeeded;
      PQclear(r);
    }
  }
  PQexitPipelineMode(conn);
  if (synced && PQtransactionStatus(conn) != PQTRANS_IDLE) PQclear(PQexec(conn, "ROLLBACK"));
  return synced && succeeded == sent;
}

}  // namespace

PostgresStore::PostgresStore(std::string url) : m_url(std::move(url)) {}

std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url, std::string* error) {
  std::string ignored;
  if (error == nullptr) error = &ignored;
  std::unique_ptr<PostgresStore> store(new PostgresStore(url));
  store->m_writerConnection = std::make_unique<Connection>(url);
  Connection& writer = *store->m_writerConnection;
  if (!writer.Ready(error, false) || !CreateSchema(writer.Get(), error) || !writer.Prepare(error)) {
    return nullptr;
  }
  store->m_writer = std::make_unique<GroupCommitter>(
      [&writer](const std::vector<Submission>& batch) {
        std::string why;
        // A connection lost since the last batch is made again; this batch then fails
        // only if that fails too.
        if (!writer.Ready(&why)) return false;
        bool stored = CommitPipelined(writer.Get(), batch);
        if (!stored) writer.DropUnlessIdle();
        return stored;
      },
      kMaxBatch);
  PostgresStore* self = store.get();
  for (int i = 0; i < kReaders; ++i) store->m_readers.emplace_back([self] { self->Read(); });
  return store;
}

PostgresStore::~PostgresStore() {
  m_writer.reset();  // commits what is queued
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_readers) t.join();
}

void PostgresStore::Submit(Submission submission, StoredFn done) {
  m_writer->Push(std::move(submission), std::move(done));
}

void PostgresStore::Place(int score, PlaceFn done) {
  Job job;
  job.score = score;
  job.placeDone = std::move(done);
  Queue(std::move(job));
}

void PostgresStore::Best(BestFn done) {
  Job job;
  job.bestDone = std::move(done);
  Queue(std::move(job));
}

void PostgresStore::Queue(Job job) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_stopping) {
      m_jobs.push_back(std::move(job));
      job = Job();
    }
  }
  if (job.placeDone) job.placeDone(0);
  if (job.bestDone) job.bestDone(false, {});
  m_wake.notify_one();
}

void PostgresStore::Read() {
  Connection connection(m_url);
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait(guard, [this] { return !m_jobs.empty() || m_stopping; });
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    // One more try on a fresh connection when the old one has gone (a restarted server).
    for (int attempt = 0; attempt < 2; ++attempt) {
      std::string why;
      if (!connection.Ready(&why)) continue;
      PGconn* conn = connection.Get();
      if (job.placeDone) {
        const std::string score = std::to_string(job.score);
        const char* values[1] = {score.c_str()};
        Result r(PQexecPrepared(conn, "place", 1, values, nullptr, nullptr, 0));
        if (r.Status() != PGRES_TUPLES_OK || PQntuples(r.r) != 1) {
          if (PQstatus(conn) == CONNECTION_OK) break;
          continue;
        }
        job.placeDone(std::atol(PQgetvalue(r.r, 0, 0)));
        job.placeDone = nullptr;
      } else {
        Result r(PQexecPrepared(conn, "best", 0, nullptr, nullptr, nullptr, 1));
        if (r.Status() != PGRES_TUPLES_OK) {
          if (PQstatus(conn) == CONNECTION_OK) break;
          continue;
        }
        std::vector<RankedScore> best;
        for (int row = 0; row < PQntuples(r.r); ++row) {
          RankedScore s;
          s.firstName = BinaryField(r.r, row, 0);
          s.lastName = BinaryField(r.r, row, 1);
          s.country = BinaryField(r.r, row, 2);
          uint32_t score = 0;
          if (PQgetlength(r.r, row, 3) == 4) std::memcpy(&score, PQgetvalue(r.r, row, 3), 4);
          s.score = static_cast<int>(ntohl(score));
          best.push_back(std::move(s));
        }
        AssignPlaces(&best);
        job.bestDone(true, std::move(best));
        job.bestDone = nullptr;
      }
      break;
    }
    if (job.placeDone) job.placeDone(0);
    if (job.bestDone) job.bestDone(false, {});
  }
}

}  // namespace score_server
