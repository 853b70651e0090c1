// The shared store: a PostgreSQL database that any number of server processes use at
// once, each keeping nothing of its own between requests. Submissions are group-committed
// on one connection; places and the ten best are read on a small pool of connections.
// Counts per score value, and per bucket of values, are kept in tables updated in the
// same transaction as the rows they count, so the place of a score sums at most a few
// hundred rows however many scores are stored.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/score_server/group_commit.h"
#include "tools/score_server/score_store.h"

namespace score_server {

class PostgresStore : public ScoreStore {
 public:
  static std::unique_ptr<PostgresStore> Open(const std::string& url, std::string* error);
  ~PostgresStore() override;

  void Submit(Submission submission, StoredFn done) override;
  void Place(int score, PlaceFn done) override;
  void Best(BestFn done) override;

 private:
  class Connection;
  struct Job {
    int score = -1;  // -1: the ten best
    PlaceFn placeDone;
    BestFn bestDone;
  };

  explicit PostgresStore(std::string url);
  void Read();  // one reader thread
  void Queue(Job job);

  std::string m_url;
  std::unique_ptr<Connection> m_writerConnection;
  std::unique_ptr<GroupCommitter> m_writer;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<Job> m_jobs;
  bool m_stopping = false;
  std::vector<std::thread> m_readers;
};

}  // namespace score_server
