// Submissions allowed per client address: a bucket of perMinute tokens for each address,
// refilled at perMinute a minute, so a burst up to the limit passes and a flood does not.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

namespace score_server {

class RateLimiter {
 public:
  explicit RateLimiter(int perMinute) : m_perMinute(perMinute) {}

  // Takes a token for address at nowSeconds (any steadily rising clock); false when none
  // is left. A limit of 0 allows everything.
  bool Allow(const std::string& address, double nowSeconds);
  bool Allow(const std::string& address);  // now

 private:
  struct Bucket {
    double tokens;
    double at;
  };

  int m_perMinute;
  std::mutex m_lock;
  std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace score_server
