/*
 * Counts stored scores per value in a Fenwick tree, so the number strictly above any score is the
 * total minus one prefix sum; a mutex guards the tree and the total together.
 */
#include "tools/score_server/place_counts.h"

namespace score_server {

PlaceCounts::PlaceCounts() : m_tree(MAX_SCORE + 2, 0) {}

void PlaceCounts::Add(int score, int64_t count) {
  if (score < 0 || score > MAX_SCORE) return;
  std::lock_guard<std::mutex> guard(m_lock);
  // i & (~i + 1) is the lowest set bit of i. Score s sits at index s + 1 because index 0 is
  // unused.
  for (size_t i = static_cast<size_t>(score) + 1; i < m_tree.size(); i += i & (~i + 1)) {
    m_tree[i] += count;
  }
  m_total += count;
}

int64_t PlaceCounts::PrefixUpTo(int score) const {
  int64_t sum = 0;
  for (size_t i = static_cast<size_t>(score) + 1; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
  return sum;
}

int64_t PlaceCounts::CountAbove(int score) const {
  std::lock_guard<std::mutex> guard(m_lock);
  if (score < 0) return m_total;
  if (score >= MAX_SCORE) return 0;
  return m_total - PrefixUpTo(score);
}

int64_t PlaceCounts::Total() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_total;
}

}  // namespace score_server
