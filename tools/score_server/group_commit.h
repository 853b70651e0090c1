// One writer thread that makes many submissions durable with one transaction and one sync:
// whatever arrives while a commit is under way goes into the next one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/score_server/score_store.h"

namespace score_server {

class GroupCommitter {
 public:
  // Stores the whole batch in one transaction; true only once it is committed and synced.
  // Runs on the writer thread only.
  using CommitFn = std::function<bool(const std::vector<Submission>& batch)>;

  GroupCommitter(CommitFn commit, size_t maxBatch);
  // Commits what was pushed before, then stops.
  ~GroupCommitter();
  GroupCommitter(const GroupCommitter&) = delete;
  GroupCommitter& operator=(const GroupCommitter&) = delete;

  // done gets the outcome of the transaction that carried this submission.
  void Push(Submission submission, ScoreStore::StoredFn done);

 private:
  void Run();

  CommitFn m_commit;
  size_t m_maxBatch;
  std::mutex m_lock;
  std::condition_variable m_wake;
  std::vector<Submission> m_queued;
  std::vector<ScoreStore::StoredFn> m_waiting;
  bool m_stopping = false;
  std::thread m_writer;
};

}  // namespace score_server
