/*
 * Queues each submission with its callback under one mutex and commits them on one writer thread,
 * which the constructor starts and the destructor stops. The writer takes up to maxBatch entries
 * at a time and calls the commit function outside the lock. It then gives every callback in that
 * batch the same result. Once stopping, Push answers false at once, and the writer still empties
 * the queue before it exits.
 */
#include "tools/score_server/group_commit.h"

#include <algorithm>
#include <iterator>

namespace score_server {

// A maxBatch of 0 is raised to 1, so each pass takes at least one submission.
GroupCommitter::GroupCommitter(CommitFn commit, size_t maxBatch)
    : m_commit(std::move(commit)), m_maxBatch(std::max<size_t>(maxBatch, 1)) {
  m_writer = std::thread([this] { Run(); });
}

GroupCommitter::~GroupCommitter() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_writer.join();
}

void GroupCommitter::Push(Submission submission, ScoreStore::StoredFn done) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_stopping) {
      m_queued.push_back(std::move(submission));
      m_waiting.push_back(std::move(done));
      // Cleared here so that the check below sends false only to a submission refused after
      // stopping.
      done = nullptr;
    }
  }
  if (done) {
    done(false);
    return;
  }
  m_wake.notify_one();
}

void GroupCommitter::Run() {
  std::vector<Submission> batch;
  std::vector<ScoreStore::StoredFn> waiting;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait(guard, [this] { return !m_queued.empty() || m_stopping; });
      // The queue is empty here only when stopping, so everything queued before the stop is
      // committed first.
      if (m_queued.empty()) return;
      size_t n = std::min(m_queued.size(), m_maxBatch);
      batch.assign(std::make_move_iterator(m_queued.begin()),
                   std::make_move_iterator(m_queued.begin() + n));
      waiting.assign(std::make_move_iterator(m_waiting.begin()),
                     std::make_move_iterator(m_waiting.begin() + n));
      m_queued.erase(m_queued.begin(), m_queued.begin() + n);
      m_waiting.erase(m_waiting.begin(), m_waiting.begin() + n);
    }
    bool stored = m_commit(batch);
    for (ScoreStore::StoredFn& done : waiting) done(stored);
    batch.clear();
    waiting.clear();
  }
}

}  // namespace score_server
