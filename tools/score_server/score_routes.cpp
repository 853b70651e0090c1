/*
 * Routes requests under /chimebox. top1.php rate-limits, validates and stores a submission.
 * top2.php asks the store for the place of a score. The root page and top10.json render the ten
 * best. Each store call answers later through a callback that holds its own copy of reply.
 */
#include "tools/score_server/score_routes.h"

#include "tools/score_server/ranking_page.h"

namespace score_server {

namespace {

HttpResponse BadRequest(const std::string& why) {
  return TextResponse(400, "bad request: " + why + "\n");
}

HttpResponse DatabaseError() { return TextResponse(500, "database error\n"); }

}  // namespace

bool ParseScore(const std::string& text, int* score) {
  // Leading zeros are accepted, so "007" gives 7. Signs, spaces and other characters fail.
  if (text.empty() || text.size() > 9) return false;  // nine digits cannot overflow an int
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // For example, "18001" passes the digit loop but is refused here.
  if (value > MAX_SCORE) return false;
  *score = value;
  return true;
}

bool ParseSubmission(const Params& params, bool requireFields, Submission* out, std::string* why) {
  struct Field {
    const char* key;
    std::string* value;
  };
  const Field fields[] = {{"first_name", &out->firstName},
                          {"last_name", &out->lastName},
                          {"addr", &out->addr},
                          {"country", &out->country}};
  // Each text field may appear at most once and must fit within MAX_FIELD_BYTES. A missing field
  // is an error only when requireFields is set.
  for (const Field& f : fields) {
    size_t given = params.count(f.key);
    if (given > 1) {
      *why = std::string(f.key) + " given more than once";
      return false;
    }
    if (given == 0) {
      if (requireFields) {
        *why = std::string(f.key) + " missing";
        return false;
      }
      // Cleared so that no earlier content of out survives.
      f.value->clear();
      continue;
    }
    const std::string& value = params.find(f.key)->second;
    if (value.size() > MAX_FIELD_BYTES) {
      *why = std::string(f.key) + " longer than " + std::to_string(MAX_FIELD_BYTES) + " bytes";
      return false;
    }
    *f.value = value;
  }
  // The score is required in both modes.
  size_t scores = params.count("score");
  if (scores == 0) {
    *why = "score missing";
    return false;
  }
  if (scores > 1) {
    *why = "score given more than once";
    return false;
  }
  if (!ParseScore(params.find("score")->second, &out->score)) {
    *why = "score must be a whole number from 0 to " + std::to_string(MAX_SCORE);
    return false;
  }
  return true;
}

void ScoreRoutes::Handle(const HttpRequest& req, Reply reply) {
  if (req.path == "/chimebox/top1.php") {
    // Only submissions are limited, keyed on the client address resolved through the proxies. The
    // token is taken before parsing, so malformed requests also spend one.
    if (!m_limiter.Allow(m_proxies.ClientAddress(req.peer, req.forwardedFor))) {
      return reply(TextResponse(429, "too many scores sent from this address: wait a minute\n"));
    }
    Submission s;
    std::string why;
    if (!ParseSubmission(req.params, true, &s, &why)) return reply(BadRequest(why));
    m_store.Submit(std::move(s), [reply](bool stored) {
      reply(stored ? TextResponse(200, "stored\n") : DatabaseError());
    });
    return;
  }
  if (req.path == "/chimebox/top2.php") {
    Submission s;
    std::string why;
    // Only the score matters here; the name fields may be absent.
    if (!ParseSubmission(req.params, false, &s, &why)) return reply(BadRequest(why));
    m_store.Place(s.score, [reply](long place) {
      // Places start at 1. The store passes 0 when the lookup failed.
      if (place <= 0) return reply(DatabaseError());
      // Bare digits: the game reads "1" followed by anything at all as place ten.
      reply(TextResponse(200, place <= TOP_PLACES ? std::to_string(place) : std::string()));
    });
    return;
  }
  if (req.path == "/chimebox/" || req.path == "/chimebox/top10.json") {
    const bool html = req.path == "/chimebox/";
    m_store.Best([reply, html](bool ok, std::vector<RankedScore> best) {
      if (!ok) return reply(DatabaseError());
      HttpResponse r;
      r.contentType = html ? "text/html; charset=utf-8" : "application/json";
      r.body = html ? RankingHtml(best) : RankingJson(best);
      r.headers.emplace_back("Cache-Control", "no-store");  // fresh on every request
      reply(std::move(r));
    });
    return;
  }
  // Redirected so that the page's relative link to top10.json resolves under /chimebox/.
  if (req.path == "/chimebox") {
    HttpResponse r = TextResponse(301, "moved to /chimebox/\n");
    r.headers.emplace_back("Location", "/chimebox/");
    return reply(std::move(r));
  }
  reply(TextResponse(404, "not found\n"));
}

}  // namespace score_server
