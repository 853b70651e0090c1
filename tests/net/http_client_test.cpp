/*
 * Tests SystemHttpGet and EncodeUnsafeUrlBytes. The encoder is checked against a table of cases.
 * The client is then run against a local httplib server whose handlers echo the raw request
 * target, send a 404, send an empty body, send a 250000-byte body, or send headers and then a
 * stalled body. Tests without a server use a SilentPort to time refused and unanswered
 * connections. A score server run end to end checks that encoded fields reach its SQLite table
 * byte for byte. The fixture starts the server in SetUp and stops it in TearDown, which also
 * releases the stalled handler.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/net/support/score_server_runner.h"
#include "tests/net/support/elapsed_ms.h"
#include "tests/net/support/silent_port.h"

namespace {

using plat::SystemHttpGet;
using plat::EncodeUnsafeUrlBytes;
using plat::HttpResult;
using testing_support::SilentPort;
using testing_support::Clock;
using testing_support::ElapsedMs;

// Reserved delimiters and an existing '%' pass through unchanged. Space, control bytes, DEL, bytes
// above 0x7F and characters such as quote or brace become %XX in uppercase hex, so "Ann Marie"
// becomes "Ann%20Marie".
TEST(EncodeUnsafeUrlBytes, EncodesOnlyWhatCannotStandInAUrl) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"http://h:1/p?a=b&c=d#f%41", "http://h:1/p?a=b&c=d#f%41"},  // delimiters and '%' stay
      {"~!$'()*+,;:@/?-._", "~!$'()*+,;:@/?-._"},
      {"Ann Marie", "Ann%20Marie"},
      {"Lee\r", "Lee%0D"},
      {"a\tb\nc", "a%09b%0Ac"},
      {std::string("a\0b", 3), "a%00b"},
      {"\x7f", "%7F"},
      {"\xc3\xa9\xff\x80", "%C3%A9%FF%80"},
      {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeUnsafeUrlBytes(c.in), c.out) << c.in;
}

// A small server with the kinds of reply the client must survive.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Get("/target", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.target, "text/plain");  // the request line as it arrived
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("gone", "text/plain");
    });
    server_.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "text/plain");
    });
    server_.Get("/big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(bigBody_, "application/octet-stream");
    });
    // Headers at once, the body only after a long wait (or when the test ends).
    server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
      // The provider waits up to 300 x 10 ms = 3 s before writing "late", or less once TearDown
      // sets stopping_. That is longer than the stall tests allow.
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 300 && !stopping_; ++i) {
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        sink.write("late", 4);
        sink.done();
        return true;
      });
    });
    // The repeating bytes 0..6 make a body cut at the wrong offset differ from the expected prefix
    // of bigBody_.
    for (size_t i = 0; i < bigBody_.size(); ++i) bigBody_[i] = static_cast<char>(i % 7);
    // bind_to_any_port picks a free port and returns it; a value of zero or less means binding
    // failed.
    port_ = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // Waits up to about 5 s for the listener thread to run, so the first request does not race
    // server start-up.
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void TearDown() override {
    // Set before stop() so a /stall provider still sleeping leaves its loop and the server thread
    // can finish and be joined.
    stopping_ = true;
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  std::string Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }

  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::string bigBody_ = std::string(250000, '\0');
  int port_ = 0;
};

TEST_F(HttpClientTest, SendsTheAddressEncodedOnlyWhereItMustBe) {
  std::string body;
  ASSERT_EQ(SystemHttpGet(Url("/target?first_name=Ann Marie&last_name=Lee\r&c=\xc3\xa9&d=%41"),
                        &body, 1000),
            HttpResult::Ok);
  // The space, the CR and the UTF-8 bytes are percent-encoded, but the existing %41 is sent as is,
  // not turned into %2541.
  EXPECT_EQ(body, "/target?first_name=Ann%20Marie&last_name=Lee%0D&c=%C3%A9&d=%41");
}

TEST_F(HttpClientTest, AnyStatusIsAnAnswer) {
  std::string body;
  EXPECT_EQ(SystemHttpGet(Url("/missing"), &body, 1000), HttpResult::Ok);
  EXPECT_EQ(body, "gone");
  EXPECT_EQ(SystemHttpGet(Url("/empty"), &body, 1000), HttpResult::Ok);
  EXPECT_EQ(body, "");
}

TEST_F(HttpClientTest, BodyIsCutAtTheLimitWithZeroBytesKept) {
  struct Case {
    size_t limit;
    size_t expected;
  };
  // A limit of 300000, above the body size, keeps all 250000 bytes. A limit of 0 leaves an empty
  // string even though body started as "stale".
  const Case cases[] = {{100000, 100000}, {0, 0}, {1, 1}, {300000, 250000}};
  for (const Case& c : cases) {
    std::string body = "stale";
    ASSERT_EQ(SystemHttpGet(Url("/big"), &body, c.limit), HttpResult::Ok) << c.limit;
    ASSERT_EQ(body.size(), c.expected) << c.limit;
    EXPECT_EQ(body, bigBody_.substr(0, c.expected)) << c.limit;
  }
}

TEST_F(HttpClientTest, WithoutABodyTheRequestEndsWhenTheHeadersAreIn) {
  auto start = Clock::now();
  // With nullptr and limit 0 no body is read, so Ok comes as soon as the headers arrive, long
  // before the 3 s the body takes.
  EXPECT_EQ(SystemHttpGet(Url("/stall"), nullptr, 0, 1000, 2000), HttpResult::Ok);
  EXPECT_LT(ElapsedMs(start), 1500);
}

TEST_F(HttpClientTest, ABodyThatNeverComesIsAFailedRead) {
  std::string body;
  auto start = Clock::now();
  // The headers arrive at once, but the body takes up to 3 s, past the limits given here, so the
  // read fails instead of waiting.
  EXPECT_EQ(SystemHttpGet(Url("/stall"), &body, 1000, 300, 600), HttpResult::ReadFailed);
  EXPECT_LT(ElapsedMs(start), 2500);
}

TEST(HttpClientNoServer, ARefusedConnectionIsNoAnswerAtOnce) {
  SilentPort closed(false);
  std::string body = "stale";
  auto start = Clock::now();
  EXPECT_EQ(SystemHttpGet(closed.Url(), &body, 100000), HttpResult::NoAnswer);
  EXPECT_LT(ElapsedMs(start), 2000);
  // On NoAnswer the stale contents are cleared, so a caller never sees an earlier reply.
  EXPECT_EQ(body, "");
}

TEST(HttpClientNoServer, AServerThatNeverAnswersIsNoAnswerAfterTheWholeRequestTimeOut) {
  SilentPort silent(true);
  // Runs once with no body pointer and once with a heap string; delete frees the string and does
  // nothing for nullptr.
  for (std::string* body : {static_cast<std::string*>(nullptr), new std::string}) {
    auto start = Clock::now();
    EXPECT_EQ(SystemHttpGet(silent.Url(), body, 100000, 300, 700), HttpResult::NoAnswer);
    long elapsed = ElapsedMs(start);
    // The 650 ms floor shows the call waits close to its last argument, 700, rather than returning
    // after 300.
    EXPECT_GE(elapsed, 650);
    EXPECT_LT(elapsed, 3000);
    delete body;
  }
}

// The client's encoding and the server's decoding together carry every field byte for byte.
TEST(HttpClientWithScoreServer, SubmissionArrivesIntact) {
  testing_support::ScoreServerRunner server;
  const std::string db = testing_support::FreshDatabasePath("client_submission");
  ASSERT_TRUE(server.Start(db));
  // The spaces, CR, UTF-8 bytes and angle brackets go out raw in this string; the client encodes
  // them and the server must decode them back.
  EXPECT_EQ(SystemHttpGet(server.BaseUrl() +
                            "/chimebox/top1.php?first_name=Ann Marie&last_name=Lee\r"
                            "&addr=1 Rue \xc3\xa9t\xc3\xa9&country=<UK>&score=1234",
                        nullptr, 0),
            HttpResult::Ok);
  server.Stop();

  sqlite3* conn = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &conn), SQLITE_OK);
  sqlite3_stmt* row = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(conn, "SELECT first_name, last_name, addr, country, score FROM scores",
                               -1, &row, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(row), SQLITE_ROW);
  // Built from column_bytes rather than read as a C string, so the trailing "\r" is compared
  // exactly.
  auto text = [row](int col) {
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, col)),
                       static_cast<size_t>(sqlite3_column_bytes(row, col)));
  };
  EXPECT_EQ(text(0), "Ann Marie");
  EXPECT_EQ(text(1), "Lee\r");
  EXPECT_EQ(text(2), "1 Rue \xc3\xa9t\xc3\xa9");
  EXPECT_EQ(text(3), "<UK>");
  EXPECT_EQ(sqlite3_column_int(row, 4), 1234);
  // SQLITE_DONE on the second step shows exactly one row was stored.
  EXPECT_EQ(sqlite3_step(row), SQLITE_DONE);
  sqlite3_finalize(row);
  sqlite3_close(conn);
}

}  // namespace
