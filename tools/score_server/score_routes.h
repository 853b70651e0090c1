// The score server's pages:
//   GET /chimebox/top1.php?first_name=&last_name=&addr=&country=&score=N  stores a submission;
//       200 only once it is durable
//   GET /chimebox/top2.php?...&score=N  answers with the place (1..10) of N as bare decimal
//       digits, or an empty body when N is not among the ten best
//   GET /chimebox/  the ten best as an HTML page; /chimebox/top10.json the same as JSON
// Bad input gets 400, a flood of submissions 429, each with a short text starting with a
// letter, which the game never reads as a place or as "not enough".
#pragma once

#include <string>

#include "tools/score_server/http_server.h"
#include "tools/score_server/rate_limit.h"
#include "tools/score_server/score_store.h"
#include "tools/score_server/trusted_proxies.h"

namespace score_server {

constexpr size_t MAX_FIELD_BYTES = 256;  // each name, address or country, once decoded
constexpr int DEFAULT_MAX_PER_MINUTE = 10;

// Reads the query of either page. requireFields: the four text keys must be present (top1);
// otherwise they are only checked when given. false with the reason for the 400 reply.
bool ParseSubmission(const Params& params, bool requireFields, Submission* out, std::string* why);

// Decimal digits only, at most MAX_SCORE.
bool ParseScore(const std::string& text, int* score);

// Answers the pages from store; all three must outlive the server that calls it. The
// rate limit counts each client by the address proxies tell of (see TrustedProxies).
class ScoreRoutes {
 public:
  ScoreRoutes(ScoreStore& store, RateLimiter& limiter, const TrustedProxies& proxies)
      : m_store(store), m_limiter(limiter), m_proxies(proxies) {}
  void Handle(const HttpRequest& request, Reply reply);

 private:
  ScoreStore& m_store;
  RateLimiter& m_limiter;
  const TrustedProxies& m_proxies;
};

}  // namespace score_server
