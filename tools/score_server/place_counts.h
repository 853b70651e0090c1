// How many stored scores lie strictly above a score, for every score the game can send.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace score_server {

constexpr int MAX_SCORE = 18000;  // a level's whole time limit in ticks

// Counts per score value in a Fenwick tree: adding a score and asking for the count above
// one both take about log2(MAX_SCORE + 1) steps, whatever the number of stored scores.
// Safe to share between threads.
class PlaceCounts {
 public:
  PlaceCounts();

  // score must lie in 0..MAX_SCORE; others are ignored. count may be more than one.
  void Add(int score, int64_t count = 1);
  // Stored scores strictly greater than score.
  int64_t CountAbove(int score) const;
  int64_t Total() const;

 private:
  int64_t PrefixUpTo(int score) const;  // scores 0..score; the caller holds m_lock

  mutable std::mutex m_lock;
  std::vector<int64_t> m_tree;  // 1-based Fenwick tree over the values 0..MAX_SCORE
  int64_t m_total = 0;
};

}  // namespace score_server
