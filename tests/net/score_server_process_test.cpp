// The real server program: killed outright in the middle of a burst of submissions, and
// two of them sharing one PostgreSQL database.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/support/score_databases.h"

namespace {

// chimebox-score-server as a child process on a free loopback port.
class ServerProcess {
 public:
  ~ServerProcess() { Kill(SIGKILL); }

  bool Start(const std::string& db) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execl(CHIMEBOX_SCORE_SERVER, CHIMEBOX_SCORE_SERVER, "--listen", "127.0.0.1:0", "--db",
            db.c_str(), "--max-per-minute", "0", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // "listening on 127.0.0.1:PORT", once the database is open.
    FILE* first = fdopen(out[0], "r");
    char line[128] = "";
    bool ok = fgets(line, sizeof line, first) != nullptr &&
              std::sscanf(line, "listening on 127.0.0.1:%d", &port_) == 1;
    fclose(first);
    return ok;
  }

  void Kill(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int Port() const { return port_; }

  std::string Get(const std::string& target) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(10, 0);
    auto res = client.Get(target.c_str());
    return res && res->status == 200 ? res->body : "error";
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string Submission(const std::string& name, int score) {
  return "/chimebox/top1.php?first_name=" + name + "&last_name=L&addr=A&country=C&score=" +
         std::to_string(score);
}

std::string PlaceQuery(int score) {
  return "/chimebox/top2.php?score=" + std::to_string(score);
}

class ScoreServerProcessTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql" && !testing_support::PostgresAvailable()) {
      GTEST_SKIP() << "runs inside tests/net/with_postgres.sh";
    }
  }
};

INSTANTIATE_TEST_SUITE_P(Sqlite, ScoreServerProcessTest, ::testing::Values("sqlite"));
INSTANTIATE_TEST_SUITE_P(Postgres, ScoreServerProcessTest, ::testing::Values("postgresql"));

// A 200 is a promise: whatever got one is in the database after SIGKILL and a restart,
// and the places the restarted server gives count exactly the rows there.
TEST_P(ScoreServerProcessTest, EverySubmissionAcknowledgedBeforeSigkillIsStored) {
  const std::string db = testing_support::FreshDatabase(GetParam(), GetParam() + "_sigkill");
  ASSERT_FALSE(db.empty());
  ServerProcess server;
  ASSERT_TRUE(server.Start(db));

  constexpr int kClients = 16;
  std::atomic<int> acknowledged{0};
  std::vector<std::vector<std::string>> acked(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", server.Port());
      client.set_read_timeout(10, 0);
      for (int i = 0; i < 100000; ++i) {
        const std::string name = "c" + std::to_string(c) + "_" + std::to_string(i);
        auto res = client.Get(Submission(name, (c * 997 + i) % 18001).c_str());
        if (!res) return;  // the server is gone
        if (res->status != 200) continue;
        acked[c].push_back(name);
        ++acknowledged;
      }
    });
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (acknowledged < 500 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  server.Kill(SIGKILL);  // with every client's next submission in flight
  for (std::thread& t : clients) t.join();
  ASSERT_GE(acknowledged.load(), 500);

  ServerProcess restarted;
  ASSERT_TRUE(restarted.Start(db));
  std::vector<std::string> stored;
  ASSERT_TRUE(testing_support::StoredFirstNames(db, &stored));
  const std::set<std::string> storedSet(stored.begin(), stored.end());
  int missing = 0;
  for (const auto& names : acked) {
    for (const std::string& name : names) missing += storedSet.count(name) == 0;
  }
  EXPECT_EQ(missing, 0) << "of " << acknowledged << " acknowledged";
  // Place of 0 among n stored scores: n + 1, which is past ten: an empty reply. A score
  // above every stored one is first.
  EXPECT_EQ(restarted.Get(PlaceQuery(0)), "");
  EXPECT_EQ(restarted.Get(Submission("after", 18000)), "stored\n");
  EXPECT_EQ(restarted.Get(PlaceQuery(18000)), "1");
}

// Two stateless servers on one database: what either stores, both count, and they agree
// on every place while both take submissions of the same scores at once.
TEST(ScoreServerPostgres, TwoServersSeeEachOthersScoresAndAgreeOnPlaces) {
  if (!testing_support::PostgresAvailable()) GTEST_SKIP() << "runs inside tests/net/with_postgres.sh";
  const std::string db = testing_support::FreshDatabase("postgresql", "two_servers");
  ASSERT_FALSE(db.empty());
  ServerProcess a;
  ServerProcess b;
  ASSERT_TRUE(a.Start(db));
  ASSERT_TRUE(b.Start(db));

  constexpr int kPerClient = 60;
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  std::vector<int> all;
  for (int c = 0; c < 6; ++c) {
    const ServerProcess& server = c % 2 == 0 ? a : b;
    for (int i = 0; i < kPerClient; ++i) all.push_back(1000 + (i * 7 + c) % 40);
    clients.emplace_back([&server, &failures, c] {
      httplib::Client client("127.0.0.1", server.Port());
      for (int i = 0; i < kPerClient; ++i) {
        const std::string name = "s" + std::to_string(c) + "_" + std::to_string(i);
        auto res = client.Get(Submission(name, 1000 + (i * 7 + c) % 40).c_str());
        if (!res || res->status != 200) ++failures;
      }
    });
  }
  for (std::thread& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);

  ASSERT_EQ(a.Get(Submission("only_on_a", 5000)), "stored\n");
  EXPECT_EQ(b.Get(PlaceQuery(5000)), "1");
  EXPECT_EQ(b.Get(PlaceQuery(4999)), "2");
  all.push_back(5000);
  for (int score : {1039, 1030, 1020, 1000, 999}) {
    long above = 0;
    for (int s : all) above += s > score;
    const std::string expected = above + 1 <= 10 ? std::to_string(above + 1) : "";
    EXPECT_EQ(a.Get(PlaceQuery(score)), expected) << score;
    EXPECT_EQ(b.Get(PlaceQuery(score)), expected) << score;
  }
  EXPECT_EQ(a.Get("/chimebox/top10.json"), b.Get("/chimebox/top10.json"));
  std::vector<std::string> stored;
  ASSERT_TRUE(testing_support::StoredFirstNames(db, &stored));
  EXPECT_EQ(stored.size(), all.size());
}

}  // namespace
