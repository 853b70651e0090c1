// Where the score server keeps its submissions: an SQLite file on one machine, or a
// PostgreSQL database shared by any number of server processes.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/score_server/place_counts.h"

namespace score_server {

constexpr long TOP_PLACES = 10;

struct Submission {
  std::string firstName;
  std::string lastName;
  std::string addr;
  std::string country;
  int score = 0;
};

// One line of the ranking; the address is never read back.
struct RankedScore {
  long place = 0;
  std::string firstName;
  std::string lastName;
  std::string country;
  int score = 0;
};

// The asynchronous calls may answer on another thread, or before they return; each calls
// its callback exactly once. Safe to share between threads.
class ScoreStore {
 public:
  using StoredFn = std::function<void(bool stored)>;
  using PlaceFn = std::function<void(long place)>;
  using BestFn = std::function<void(bool ok, std::vector<RankedScore> best)>;

  virtual ~ScoreStore() = default;

  // stored is true only once the submission is committed and synced to disk, so that a
  // reply sent from the callback never acknowledges a score a crash could still lose.
  virtual void Submit(Submission submission, StoredFn done) = 0;
  // The place this score holds: 1 + the number of stored scores strictly greater, so equal
  // scores share a place (1, 2, 2, 4). 0 on a database error.
  virtual void Place(int score, PlaceFn done) = 0;
  // The TOP_PLACES best scores, best first; among equal scores the earlier submission first.
  virtual void Best(BestFn done) = 0;

  // Blocking forms of the calls above.
  bool Add(const Submission& submission);
  long PlaceOf(int score);
  bool TopTen(std::vector<RankedScore>* best);
};

// A postgresql:// (or postgres://) URL names a PostgreSQL database; anything else is the
// path of an SQLite file.
bool IsPostgresUrl(const std::string& where);

// Opens or creates the database and its tables; nullptr with a reason when it cannot be
// used. Submissions accepted before the store is destroyed are committed first.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& where, std::string* error);

// Gives rows already in ranking order their places: equal scores share one.
void AssignPlaces(std::vector<RankedScore>* best);

}  // namespace score_server
