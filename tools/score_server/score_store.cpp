/*
 * Blocking forms of the store's callback calls: each waits on a promise that its callback fulfils.
 * OpenScoreStore picks the backend from the URL scheme, and AssignPlaces numbers ranked rows so
 * that ties share a place.
 */
#include "tools/score_server/score_store.h"

#include <future>

#include "tools/score_server/postgres_store.h"
#include "tools/score_server/sqlite_store.h"

namespace score_server {

bool ScoreStore::Add(const Submission& submission) {
  std::promise<bool> result;
  // The promise lives on this stack frame; get() blocks until the callback has set it, so it stays
  // alive even when the callback runs on another thread.
  Submit(submission, [&result](bool stored) { result.set_value(stored); });
  return result.get_future().get();
}

long ScoreStore::PlaceOf(int score) {
  std::promise<long> result;
  Place(score, [&result](long place) { result.set_value(place); });
  return result.get_future().get();
}

bool ScoreStore::TopTen(std::vector<RankedScore>* best) {
  std::promise<bool> result;
  Best([&result, best](bool ok, std::vector<RankedScore> rows) {
    *best = std::move(rows);
    result.set_value(ok);
  });
  return result.get_future().get();
}

bool IsPostgresUrl(const std::string& where) {
  return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& where, std::string* error) {
  if (IsPostgresUrl(where)) return PostgresStore::Open(where, error);
  return SqliteStore::Open(where, error);
}

void AssignPlaces(std::vector<RankedScore>* best) {
  for (size_t i = 0; i < best->size(); ++i) {
    RankedScore& r = (*best)[i];
    // Rows must already be best first. For scores 90, 80, 80, 70 the places are 1, 2, 2, 4: a tie
    // copies the row above, and the next score jumps to its index plus one.
    r.place = (i > 0 && (*best)[i - 1].score == r.score) ? (*best)[i - 1].place
                                                          : static_cast<long>(i) + 1;
  }
}

}  // namespace score_server
