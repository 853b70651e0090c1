// The reference score server through HTTP, on each database it can use: places, the
// ranking page, refusals, and what survives a restart.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/support/score_databases.h"
#include "tests/net/support/score_server_runner.h"
#include "tools/score_server/place_counts.h"
#include "tools/score_server/ranking_page.h"
#include "tools/score_server/score_routes.h"

namespace {

using testing_support::ScoreServerRunner;

// Holds a status of 0 and empty strings when no HTTP response arrived at all, because Get returns
// {} then, so a test can tell a failed connection from any real status the server sent.
struct Reply {
  int status = 0;
  std::string body;
  std::string contentType;
};

// Makes a new client for each call to the loopback address. The connect limit is 2 s and the read
// limit is 5 s, so a server that hangs fails the test instead of blocking it. The headers let the
// proxy tests add X-Forwarded-For.
Reply Get(int port, const std::string& target, const httplib::Headers& headers = {}) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2, 0);
  client.set_read_timeout(5, 0);
  auto res = client.Get(target.c_str(), headers);
  if (!res) return {};
  return {res->status, res->body, res->get_header_value("Content-Type")};
}

// Builds a request with all five fields the submit page takes; only first_name and score vary. For
// example, ("top2.php", 900) gives
// "/chimebox/top2.php?first_name=Ann&last_name=Lee&addr=1%20Main%20St&country=UK&score=900", so
// the server also has to decode %20.
std::string Query(const std::string& page, int score, const std::string& name = "Ann") {
  return "/chimebox/" + page + "?first_name=" + name +
         "&last_name=Lee&addr=1%20Main%20St&country=UK&score=" + std::to_string(score);
}

// Each test runs on a fresh database of the back end it is instantiated for.
class ScoreServerTest : public ::testing::TestWithParam<std::string> {
 protected:
  // The database name joins the back end and the test's name, so each test gets a store of its
  // own. The database is made before the server starts on it.
  void SetUp() override {
    if (GetParam() == "postgresql" && !testing_support::PostgresAvailable()) {
      GTEST_SKIP() << "runs inside tests/net/with_postgres.sh";
    }
    db_ = testing_support::FreshDatabase(
        GetParam(), GetParam() + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_FALSE(db_.empty());
    ASSERT_TRUE(server_.Start(db_));
  }

  // Calls the namespace-level Get with the running server's port, so tests need only give the
  // target.
  Reply Get(const std::string& target) { return ::Get(server_.Port(), target); }
  // A failed ASSERT here returns only from this helper and the test goes on. The score is added to
  // the failure message to show which submission was refused.
  void Submit(int score, const std::string& name = "Ann") {
    ASSERT_EQ(Get(Query("top1.php", score, name)).status, 200) << score;
  }
  // The body is the place as decimal text, or empty outside the ten best. EXPECT is used instead
  // of ASSERT because ASSERT cannot return from a function that returns a value.
  std::string PlaceOf(int score) {
    Reply r = Get(Query("top2.php", score));
    EXPECT_EQ(r.status, 200) << score;
    return r.body;
  }

  // The connection string or file path that FreshDatabase gave, kept so a restart and
  // StoredFirstNames reach the same data.
  std::string db_;
  ScoreServerRunner server_;
};

// Each instantiation has a single value that names the back end, so every TEST_P runs once on
// SQLite and once on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Sqlite, ScoreServerTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, ScoreServerTest, ::testing::Values("postgresql"));

// A place is 1 plus the number of stored scores strictly above the asked score. With 500, 900,
// 900, 300, 18000 and 0 stored: 700 has 900, 900 and 18000 above it, so it gets 4; 900 has only
// 18000 above it, so it gets 2; 0 has five above it, so it gets 6.
TEST_P(ScoreServerTest, PlaceCountsOnlyHigherScoresSoTiesShareAPlace) {
  for (int score : {500, 900, 900, 300, 18000, 0}) Submit(score);
  struct Case {
    int score;
    const char* place;
  };
  const Case cases[] = {{18000, "1"}, {17999, "2"}, {1000, "2"}, {900, "2"}, {700, "4"},
                        {500, "4"},   {300, "5"},   {1, "6"},    {0, "6"}};
  for (const Case& c : cases) EXPECT_EQ(PlaceOf(c.score), c.place) << c.score;
}

// Ten scores, 1001 to 1010, are stored above anything asked below 1001.
TEST_P(ScoreServerTest, OutsideTheTenBestTheBodyIsEmpty) {
  for (int score = 1010; score >= 1001; --score) Submit(score);  // ten better scores
  // 1001 has nine scores above it (1002 to 1010), which gives place 10, the last one shown.
  EXPECT_EQ(PlaceOf(1001), "10");
  // 1000 has ten scores above it, which gives place 11: the status is still 200, but the body is
  // empty.
  EXPECT_EQ(PlaceOf(1000), "");
  Reply r = Get(Query("top2.php", 5));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "");
}

// Every malformed request gets 400 and a body that starts with a letter, so its first character
// can never be read as a place digit.
TEST_P(ScoreServerTest, BadInputIsRefusedWithATextTheGameNeverReadsAsAPlace) {
  // One byte past the longest field the server accepts.
  const std::string longField(score_server::MAX_FIELD_BYTES + 1, 'x');
  // Each target breaks one rule: the score is missing, empty, not digits, signed, a fraction, led
  // by an encoded blank, above the maximum, or too large for any integer; a parameter is repeated;
  // or top1.php lacks first_name.
  const char* const badTargets[] = {
      "/chimebox/top2.php?first_name=A",
      "/chimebox/top2.php?score=",
      "/chimebox/top2.php?score=abc",
      "/chimebox/top2.php?score=-5",
      "/chimebox/top2.php?score=+5",
      "/chimebox/top2.php?score=1.5",
      "/chimebox/top2.php?score=%205",
      "/chimebox/top2.php?score=18001",
      "/chimebox/top2.php?score=99999999999999999999999",
      "/chimebox/top2.php?score=1&score=2",
      "/chimebox/top1.php?last_name=B&addr=C&country=D&score=5",
      "/chimebox/top1.php?first_name=A&first_name=Z&last_name=B&addr=C&country=D&score=5",
  };
  std::vector<std::string> targets(std::begin(badTargets), std::end(badTargets));
  targets.push_back("/chimebox/top1.php?first_name=" + longField +
                    "&last_name=B&addr=C&country=D&score=5");
  // top2.php also checks the length of fields it does not store.
  targets.push_back("/chimebox/top2.php?country=" + longField + "&score=5");
  for (const std::string& target : targets) {
    Reply r = Get(target);
    EXPECT_EQ(r.status, 400) << target;
    ASSERT_FALSE(r.body.empty()) << target;
    // The cast avoids undefined behaviour when isalpha gets a negative char.
    EXPECT_TRUE(isalpha(static_cast<unsigned char>(r.body[0]))) << target;
  }
  // Nothing refused was stored, and the largest accepted field is stored.
  EXPECT_EQ(PlaceOf(0), "1");
  // A field of exactly MAX_FIELD_BYTES with the other three left empty is accepted, so empty
  // fields are allowed on top1.php.
  EXPECT_EQ(Get("/chimebox/top1.php?first_name=" + std::string(score_server::MAX_FIELD_BYTES, 'x') +
                "&last_name=&addr=&country=&score=18000")
                .status,
            200);
  // The single stored 18000 is above 0, so 0 now takes place 2.
  EXPECT_EQ(PlaceOf(0), "2");
}

TEST_P(ScoreServerTest, OversizedRequestsAndUnknownPagesAreRefusedWithAText) {
  // Only a status of 400 or more is required, whichever layer refuses the 20000-byte target.
  Reply tooLong = Get("/chimebox/top2.php?score=1&pad=" + std::string(20000, 'x'));
  EXPECT_GE(tooLong.status, 400);
  EXPECT_FALSE(tooLong.body.empty());
  // A page name that is not served gets 404 with a text body instead of an empty one.
  Reply unknown = Get("/chimebox/top3.php?score=1");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_FALSE(unknown.body.empty());
}

// Any bytes at all, each field at its longest, a %00 and bytes that are not UTF-8: the
// store keeps them, and no one submission can spoil the batch committed with it.
TEST_P(ScoreServerTest, ConcurrentSubmissionsOfAnyBytesAreAllStored) {
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  // The five escapes decode to five bytes, so the name is exactly MAX_FIELD_BYTES long once it is
  // stored.
  const std::string odd = "%00%FF%C3%28%0D" + std::string(score_server::MAX_FIELD_BYTES - 5, 'z');
  // Atomic because every thread counts into it.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread has its own client, and t is captured by value so each thread keeps its own
    // index.
    threads.emplace_back([&, t] {
      httplib::Client client("127.0.0.1", server_.Port());
      for (int i = 0; i < kEach; ++i) {
        // Scores are 1 to 200 with no two alike: thread 7, i = 24 gives 7*25+24+1 = 200.
        int score = t * kEach + i + 1;
        // i = 0, 5, 10, 15 and 20 use the odd name, which makes five per thread and 40 in all.
        const std::string name = i % 5 == 0 ? odd : "P" + std::to_string(score);
        auto put = client.Get(Query("top1.php", score, name).c_str());
        // Only the status is checked, because other threads keep changing the place.
        auto place = client.Get(Query("top2.php", score).c_str());
        if (!put || put->status != 200 || !place || place->status != 200) ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  const int total = kThreads * kEach;
  EXPECT_EQ(PlaceOf(total), "1");
  // 191 has 192 to 200 above it, nine scores, so it takes place 10.
  EXPECT_EQ(PlaceOf(total - 9), "10");
  // 190 has ten scores above it, which is place 11, so the body is empty.
  EXPECT_EQ(PlaceOf(total - 10), "");
  // Asks the store directly, where the ten-best limit does not apply: all 200 scores are above 0,
  // which gives 201 and shows that every submission was counted.
  EXPECT_EQ(server_.Store().PlaceOf(0), total + 1);

  std::vector<std::string> names;
  ASSERT_TRUE(testing_support::StoredFirstNames(db_, &names));
  ASSERT_EQ(names.size(), static_cast<size_t>(total));
  // The two-argument constructor is needed because the text starts with a NUL, which would
  // otherwise end the string at once.
  const std::string oddBytes =
      std::string("\0\xFF\xC3\x28\r", 5) + std::string(score_server::MAX_FIELD_BYTES - 5, 'z');
  int odds = 0;
  for (const std::string& n : names) odds += n == oddBytes;
  // 8 threads × 25 submissions / 5 = 40 rows must hold the decoded odd bytes unchanged.
  EXPECT_EQ(odds, kThreads * kEach / 5);
}

// The counts behind the place are rebuilt from the rows, so a restart gives the same places.
TEST_P(ScoreServerTest, ScoresAndPlacesOutliveARestart) {
  for (int score : {700, 800, 800, 100}) Submit(score);
  server_.Stop();
  ASSERT_TRUE(server_.Start(db_));
  // After the restart, 750 has 800 and 800 above it, so it takes place 3.
  EXPECT_EQ(PlaceOf(750), "3");
  EXPECT_EQ(PlaceOf(800), "1");
  // 700, 800, 800 and 100 are all above 0, so 0 takes place 5.
  EXPECT_EQ(server_.Store().PlaceOf(0), 5);
  // A score sent after the restart must update the rebuilt counts: 800 now has 900 above it.
  Submit(900);
  EXPECT_EQ(PlaceOf(800), "2");
}

TEST_P(ScoreServerTest, TheRankingShowsTheTenBestAsTextAndNeverTheAddress) {
  // Eleven scores, the best last, with names a browser must not read as markup.
  for (int i = 0; i < 10; ++i) Submit(100 + i * 10, "P" + std::to_string(i));
  // The address field is stored but must never reach either ranking. The score 5000 puts this row
  // first.
  ASSERT_EQ(Get("/chimebox/top1.php?first_name=%3Cscript%3Ealert(1)%3C/script%3E"
                "&last_name=%C3%89lan%0D&addr=SECRET-ADDRESS&country=%22UK%22%20%26%20%3Cb%3E"
                "&score=5000")
                .status,
            200);
  // Ties with P9's 190, so the order among equal scores can be checked.
  Submit(190, "Tie");

  Reply page = Get("/chimebox/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  // One row shows the place, the escaped first name, the whole first character of the last name
  // with a period, the escaped country, and the score. The trailing carriage return of the last
  // name does not show.
  EXPECT_NE(page.body.find("<tr><td>1</td><th scope=\"row\">&lt;script&gt;alert(1)&lt;/script&gt; "
                           "\xC3\x89.</th><td>&quot;UK&quot; &amp; &lt;b&gt;</td><td>5000</td></tr>"),
            std::string::npos)
      << page.body;
  // No raw "<script" may appear anywhere, so the escaped name cannot open an element.
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_EQ(page.body.find("SECRET"), std::string::npos);
  // 190 twice: the earlier submission first, both at place 2; 100 and 110 fall out.
  EXPECT_NE(page.body.find("<tr><td>2</td><th scope=\"row\">P9 L.</th>"), std::string::npos);
  EXPECT_NE(page.body.find("<tr><td>2</td><th scope=\"row\">Tie L.</th>"), std::string::npos);
  EXPECT_LT(page.body.find("P9 L."), page.body.find("Tie L."));
  // Twelve rows were submitted: 5000, two at 190, and 180 down to 120 fill the ten places.
  EXPECT_EQ(page.body.find("P0 L."), std::string::npos);

  Reply json = Get("/chimebox/top10.json");
  EXPECT_EQ(json.status, 200);
  EXPECT_EQ(json.contentType, "application/json");
  EXPECT_EQ(json.body.rfind(
                "{\"scores\":[{\"place\":1,\"first_name\":\"\\u003cscript\\u003ealert(1)\\u003c/"
                "script\\u003e\",\"last_initial\":\"\xC3\x89\",\"country\":\"\\\"UK\\\" "
                "\\u0026 \\u003cb\\u003e\",\"score\":5000},",
                0),
            0u)
      << json.body;
  EXPECT_EQ(json.body.find("SECRET"), std::string::npos);
}

TEST_P(ScoreServerTest, AnEmptyRankingSaysSo) {
  Reply page = Get("/chimebox/");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("No score has been sent yet."), std::string::npos);
  // The JSON for no rows is an empty array followed by a newline.
  EXPECT_EQ(Get("/chimebox/top10.json").body, "{\"scores\":[]}\n");
}

// The database's side of a connection can go at any time (a restart, a fail-over, an
// administrator): what is not stored is not acknowledged, and the server connects again.
TEST(ScoreServerPostgres, CutDatabaseConnectionsAreMadeAgain) {
  if (!testing_support::PostgresAvailable()) GTEST_SKIP() << "runs inside tests/net/with_postgres.sh";
  const std::string db = testing_support::FreshDatabase("postgresql", "cut_connections");
  ScoreServerRunner server;
  ASSERT_TRUE(server.Start(db));
  // One score is stored before the cut; acknowledged starts at 1 below to count it.
  ASSERT_EQ(Get(server.Port(), Query("top1.php", 100)).status, 200);
  PGconn* admin = PQconnectdb(db.c_str());
  // Ends every session on this database except the admin's own, which includes all of the server's
  // sessions.
  PGresult* cut = PQexec(admin,
                         "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                         " WHERE pid <> pg_backend_pid() AND datname = current_database()");
  ASSERT_EQ(PQresultStatus(cut), PGRES_TUPLES_OK) << PQerrorMessage(admin);
  // At least one session must have been ended, or the cut tested nothing.
  ASSERT_GE(PQntuples(cut), 1);
  PQclear(cut);
  // Until the server's sessions have ended, as after a database restart.
  for (bool gone = false; !gone;) {
    PGresult* left = PQexec(admin,
                            "SELECT COUNT(*) FROM pg_stat_activity"
                            " WHERE pid <> pg_backend_pid() AND datname = current_database()");
    // A query that fails also ends the loop, so a broken admin connection cannot spin forever.
    gone = PQresultStatus(left) != PGRES_TUPLES_OK || std::string(PQgetvalue(left, 0, 0)) == "0";
    PQclear(left);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  PQfinish(admin);

  int acknowledged = 1;
  // Three submissions are sent over connections that were closed on the database side.
  for (int i = 0; i < 3; ++i) {
    Reply r = Get(server.Port(), Query("top1.php", 200 + i));
    if (r.status == 200) {
      ++acknowledged;
    } else {
      EXPECT_EQ(r.status, 500);  // refused, never reported as stored
    }
  }
  EXPECT_EQ(acknowledged, 4);  // a connection found closed is made again before it is used
  // 100, 200, 201 and 202 are above 0, so place 5 proves every acknowledged score was stored.
  EXPECT_EQ(Get(server.Port(), Query("top2.php", 0)).body, "5");
}

TEST(ScoreServerLimits, SubmissionsPastTheLimitGet429WithATextAndPlacesStillAnswer) {
  ScoreServerRunner server;
  // The second argument is the submission limit the test relies on: three pass from this address
  // and the fourth is refused.
  ASSERT_TRUE(server.Start(testing_support::FreshDatabasePath("rate_limit"), 3));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Get(server.Port(), Query("top1.php", 10 + i)).status, 200);
  Reply refused = Get(server.Port(), Query("top1.php", 99));
  EXPECT_EQ(refused.status, 429);
  ASSERT_FALSE(refused.body.empty());
  EXPECT_TRUE(isalpha(static_cast<unsigned char>(refused.body[0])));
  // The place page still answers past the limit: 12 is above 11, so 11 takes place 2.
  EXPECT_EQ(Get(server.Port(), Query("top2.php", 11)).body, "2");
  // 10, 11 and 12 are above 0, which gives 4; a stored 99 would have given 5.
  EXPECT_EQ(server.Store().PlaceOf(0), 4);  // the refused one was not stored
}

TEST(RateLimiter, ABurstUpToTheLimitPassesThenOneAMinuteOverLimitRefills) {
  score_server::RateLimiter limiter(10);
  // At t = 100, ten calls use up the whole burst, so the eleventh is refused.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(limiter.Allow("10.0.0.1", 100.0)) << i;
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 100.0));
  EXPECT_TRUE(limiter.Allow("10.0.0.2", 100.0));  // each address has its own
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 105.0));  // 10 a minute: one token each 6 s
  // 6.5 s have passed since 100, which earns one refill; the 0.5 s left over does not earn
  // another.
  EXPECT_TRUE(limiter.Allow("10.0.0.1", 106.5));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 106.5));
  EXPECT_FALSE(limiter.Allow("10.0.0.1", 50.0));  // a clock that steps back gives nothing

  // A limit of 0 turns limiting off, so every call is allowed.
  score_server::RateLimiter off(0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(off.Allow("10.0.0.1", 0.0));
}

// The client is the peer unless the peer is on the list. If it is, the header is read from the
// right, hop by hop: listed hops are skipped, the first hop not on the list is the client, and an
// unreadable entry stops the walk at the last hop that could be read.
TEST(TrustedProxies, OnlyATrustedPeerNamesTheClientAndOnlyItsOwnHopsAreSkipped) {
  score_server::TrustedProxies proxies;
  // A plain address, an IPv4 range and an IPv6 range are all listed.
  for (const char* proxy : {"127.0.0.1", "10.0.0.0/8", "2001:db8::/32"}) ASSERT_TRUE(proxies.Add(proxy));
  struct Case {
    const char* peer;
    const char* forwardedFor;
    const char* client;
  };
  const Case cases[] = {
      {"203.0.113.9", "198.51.100.1", "203.0.113.9"},  // an untrusted peer's header is ignored
      {"11.0.0.1", "198.51.100.1", "11.0.0.1"},        // just outside 10/8
      {"127.0.0.1", "", "127.0.0.1"},
      {"127.0.0.1", "198.51.100.1", "198.51.100.1"},
      {"127.0.0.1", "6.6.6.6, 198.51.100.1", "198.51.100.1"},  // what the client wrote itself
      {"127.0.0.1", "198.51.100.1, 10.1.2.3", "198.51.100.1"},  // a chain of trusted hops
      {"10.9.9.9", "  198.51.100.1 ,10.1.2.3 ", "198.51.100.1"},
      {"127.0.0.1", "10.0.0.5, 10.1.2.3", "10.0.0.5"},          // trusted all the way
      {"127.0.0.1", "198.51.100.1, junk, 10.1.2.3", "10.1.2.3"},  // the nearest readable hop
      {"127.0.0.1", "junk", "127.0.0.1"},
      {"127.0.0.1", "198.51.100.1,", "127.0.0.1"},
      {"127.0.0.1", "198.51.100.1:4711", "127.0.0.1"},
      {"127.0.0.1", "::ffff:198.51.100.1", "198.51.100.1"},  // one address, one spelling
      {"2001:db8::1", "[2001:db9::5], 2001:0db8:0::7", "2001:db9::5"},
      {"127.0.0.1", "2001:DB9:0::5", "2001:db9::5"},
  };
  for (const Case& c : cases) {
    // Each expected address is given in one form: IPv4-mapped IPv6 becomes plain IPv4, and IPv6 is
    // lower case and shortened.
    EXPECT_EQ(proxies.ClientAddress(c.peer, c.forwardedFor), c.client) << c.peer << " / " << c.forwardedFor;
  }
  // With nothing on the list, the header is never followed.
  EXPECT_EQ(score_server::TrustedProxies().ClientAddress("127.0.0.1", "198.51.100.1"), "127.0.0.1");
}

TEST(TrustedProxies, TakeAddressesAndRangesAndRefuseAnythingElse) {
  struct Case {
    const char* text;
    bool taken;
  };
  // A prefix must lie between 0 and the address width (32 or 128). An empty or negative prefix, a
  // host name, a three-part address or a second slash are refused.
  const Case cases[] = {
      {"127.0.0.1", true}, {"10.0.0.0/8", true}, {"0.0.0.0/0", true}, {"::1", true},
      {"fd00::/8", true},  {"::/0", true},       {"10.0.0.0/33", false}, {"::/129", false},
      {"10.0.0.0/", false}, {"10.0.0.0/-1", false}, {"1.2.3", false}, {"proxy.example", false},
      {"", false},         {"10.0.0.0/8/8", false},
  };
  for (const Case& c : cases) EXPECT_EQ(score_server::TrustedProxies().Add(c.text), c.taken) << c.text;
}

TEST(ScoreServerLimits, BehindATrustedProxyEachForwardedAddressHasItsOwnLimit) {
  ScoreServerRunner proxied;
  ASSERT_TRUE(proxied.Start(testing_support::FreshDatabasePath("trusted_proxy"), 2, {"127.0.0.0/8"}));
  const httplib::Headers first = {{"X-Forwarded-For", "198.51.100.1"}};
  const httplib::Headers second = {{"X-Forwarded-For", "198.51.100.1, 198.51.100.2"}};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Get(proxied.Port(), Query("top1.php", i), first).status, 200);
  EXPECT_EQ(Get(proxied.Port(), Query("top1.php", 2), first).status, 429);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Get(proxied.Port(), Query("top1.php", i), second).status, 200);
  EXPECT_EQ(Get(proxied.Port(), Query("top1.php", 2), second).status, 429);
  // Two headers are one list: the last one's address is the client.
  const httplib::Headers twoHeaders = {{"X-Forwarded-For", "198.51.100.3"},
                                       {"X-Forwarded-For", "198.51.100.1"}};
  EXPECT_EQ(Get(proxied.Port(), Query("top1.php", 3), twoHeaders).status, 429);

  // From a peer that is not a trusted proxy, the header changes nothing.
  ScoreServerRunner direct;
  ASSERT_TRUE(direct.Start(testing_support::FreshDatabasePath("untrusted_proxy"), 2, {"10.0.0.0/8"}));
  for (int i = 0; i < 3; ++i) {
    const httplib::Headers claimed = {{"X-Forwarded-For", "198.51.100." + std::to_string(10 + i)}};
    EXPECT_EQ(Get(direct.Port(), Query("top1.php", i), claimed).status, i < 2 ? 200 : 429) << i;
  }
}

// CountAbove is compared against a brute-force count of scores strictly greater, over 2000 random
// scores plus the edges.
TEST(PlaceCounts, AgreeWithCountingEveryScoreAtTheEdgesAndBetween) {
  score_server::PlaceCounts counts;
  std::vector<int> stored;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> anyScore(0, score_server::MAX_SCORE);
  // Every 50th score is an edge value: i multiple of 100 gives 0, otherwise MAX_SCORE. That adds
  // 20 of each.
  for (int i = 0; i < 2000; ++i) stored.push_back(i % 50 == 0 ? (i % 100 == 0 ? 0 : score_server::MAX_SCORE) : anyScore(random));
  for (int s : stored) counts.Add(s);
  counts.Add(-1);
  counts.Add(score_server::MAX_SCORE + 1);  // out of range: ignored
  // The two out-of-range adds were dropped, so the total is still 2000.
  EXPECT_EQ(counts.Total(), static_cast<int64_t>(stored.size()));
  std::vector<int> asked = {-5, 0, 1, 127, 128, score_server::MAX_SCORE - 1, score_server::MAX_SCORE,
                            score_server::MAX_SCORE + 3};
  for (int i = 0; i < 200; ++i) asked.push_back(anyScore(random));
  // The queries include values below and above the range, where the count must still match.
  for (int q : asked) {
    int64_t above = 0;
    for (int s : stored) above += s > q;
    EXPECT_EQ(counts.CountAbove(q), above) << q;
  }
}

// Each byte that is not part of valid UTF-8 becomes the same three-byte replacement; the cut and
// surrogate cases show one replacement per byte. NUL and DEL are dropped, and blanks and carriage
// returns at the ends are trimmed. Initial takes the whole first character.
TEST(RankingText, NamesBecomeValidTextWithWholeInitials) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string shown;
    std::string initial;
  };
  const Case cases[] = {
      {"plain", "Lee", "Lee", "L"},
      {"carriage return and blanks", "  Lee\r", "Lee", "L"},
      {"two-byte initial", "\xC3\x89lan", "\xC3\x89lan", "\xC3\x89"},
      {"four-byte initial", "\xF0\x9F\x8E\xB5x", "\xF0\x9F\x8E\xB5x", "\xF0\x9F\x8E\xB5"},
      {"Latin-1 byte", "\xE9lan", "\xEF\xBF\xBDlan", "\xEF\xBF\xBD"},
      {"cut sequence", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD", "a"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      {"NUL and DEL", std::string("A\0B\x7F", 4), "AB", "A"},
      {"nothing", "\r\n", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(score_server::DisplayText(c.bytes), c.shown) << c.what;
    EXPECT_EQ(score_server::Initial(c.bytes), c.initial) << c.what;
  }
}

TEST(ScoreStore, AnUnusableDatabaseIsReportedNotCrashedOn) {
  // A folder that does not exist, and a PostgreSQL socket that cannot be reached, with a connect
  // limit of 2 s.
  const std::string unusable[] = {
      ::testing::TempDir() + "no/such/folder/scores.db",
      "postgresql://nobody@/nothing?host=/nonexistent&connect_timeout=2",
  };
  for (const std::string& db : unusable) {
    std::string error;
    // Failure is reported as a null store and a non-empty error text.
    EXPECT_EQ(score_server::OpenScoreStore(db, &error), nullptr) << db;
    EXPECT_FALSE(error.empty()) << db;
  }
}

// The log of an SQLite file is copied into the database while the server runs, so the
// log does not grow with every score ever sent.
TEST(ScoreStore, TheSqliteLogIsCheckpointedWhileTheServerRuns) {
  const std::string db = testing_support::FreshDatabasePath("checkpointed");
  std::string error;
  auto store = score_server::OpenScoreStore(db, &error);
  ASSERT_NE(store, nullptr) << error;
  // Gives 0 when stat fails, so a missing file counts as empty.
  auto size = [&db] {
    struct stat st {};
    return stat(db.c_str(), &st) == 0 ? st.st_size : 0;
  };
  const off_t fresh = size();
  constexpr int kScores = 3000;
  std::promise<void> allStored;
  std::atomic<int> left{kScores};
  for (int i = 0; i < kScores; ++i) {
    // Submit finishes asynchronously through the callback. The last callback to bring left to zero
    // releases the wait. i % 18001 keeps each score within 0 to 18000.
    store->Submit({"Name" + std::to_string(i), "L", "A", "C", i % 18001}, [&](bool) {
      if (--left == 0) allStored.set_value();
    });
  }
  allStored.get_future().wait();
  // Waits up to 100 × 50 ms = 5 s for the main file to grow past 64 KiB beyond its fresh size.
  for (int i = 0; i < 100 && size() <= fresh + 64 * 1024; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GT(size(), fresh + 64 * 1024) << "the database file holds none of the rows yet";
}

TEST(ScoreStore, ASecondServerOnTheSameSqliteFileIsRefused) {
  const std::string db = testing_support::FreshDatabasePath("second_server");
  std::string error;
  auto first = score_server::OpenScoreStore(db, &error);
  ASSERT_NE(first, nullptr) << error;
  // The second open of the same file fails while the first store is still open.
  EXPECT_EQ(score_server::OpenScoreStore(db, &error), nullptr);
  EXPECT_NE(error.find("another score server"), std::string::npos) << error;
  first.reset();
  // Once the first store is released, the file can be opened again.
  EXPECT_NE(score_server::OpenScoreStore(db, &error), nullptr) << error;
}

}  // namespace
