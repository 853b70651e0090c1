// The embedded store: one SQLite file in WAL mode, written by one group-commit thread.
// The counts per score value and the ten best live in memory, built from the file at
// start and brought up to date after each commit, so reads never touch the file. That
// needs this process to be the file's only writer: a lock file beside the database keeps
// a second server away.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/score_server/group_commit.h"
#include "tools/score_server/place_counts.h"
#include "tools/score_server/score_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace score_server {

class SqliteStore : public ScoreStore {
 public:
  static std::unique_ptr<SqliteStore> Open(const std::string& path, std::string* error);
  ~SqliteStore() override;

  void Submit(Submission submission, StoredFn done) override;
  void Place(int score, PlaceFn done) override;
  void Best(BestFn done) override;

 private:
  struct Ranked {
    long long id;
    RankedScore row;
  };

  SqliteStore() = default;
  bool Load(const std::string& path, std::string* error);
  bool CommitBatch(const std::vector<Submission>& batch);
  void Remember(long long id, const Submission& s);  // caller holds m_bestLock
  void Checkpoint(const std::string& path);          // the checkpoint thread

  sqlite3* m_db = nullptr;
  sqlite3_stmt* m_insert = nullptr;
  int m_lockFd = -1;
  PlaceCounts m_counts;
  std::mutex m_bestLock;
  std::vector<Ranked> m_best;  // at most TOP_PLACES, in ranking order
  std::unique_ptr<GroupCommitter> m_writer;
  std::mutex m_checkpointLock;
  std::condition_variable m_checkpointWake;
  bool m_stopping = false;
  std::atomic<bool> m_logTooLong{false};
  std::thread m_checkpointer;
};

}  // namespace score_server
