#include "tools/score_server/rate_limit.h"

#include <algorithm>
#include <chrono>

namespace score_server {

namespace {
constexpr size_t kForgetAbove = 100000;  // addresses remembered before the full buckets go
}

bool RateLimiter::Allow(const std::string& address, double nowSeconds) {
  if (m_perMinute <= 0) return true;
  const double capacity = m_perMinute;
  const double perSecond = m_perMinute / 60.0;
  std::lock_guard<std::mutex> guard(m_lock);
  if (m_buckets.size() > kForgetAbove) {
    // A full bucket holds nothing worth keeping: it is the same as a new one.
    for (auto it = m_buckets.begin(); it != m_buckets.end();) {
      if (it->second.tokens + (nowSeconds - it->second.at) * perSecond >= capacity) {
        it = m_buckets.erase(it);
      } else {
        ++it;
      }
    }
  }
  auto [it, added] = m_buckets.try_emplace(address, Bucket{capacity, nowSeconds});
  Bucket& b = it->second;
  if (!added) {
    b.tokens = std::min(capacity, b.tokens + std::max(0.0, nowSeconds - b.at) * perSecond);
    b.at = std::max(b.at, nowSeconds);
  }
  if (b.tokens < 1.0) return false;
  b.tokens -= 1.0;
  return true;
}

bool RateLimiter::Allow(const std::string& address) {
  using namespace std::chrono;
  return Allow(address,
               duration<double>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace score_server
