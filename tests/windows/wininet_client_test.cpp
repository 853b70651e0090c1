// The WinINet client, run under Wine against servers on the loopback interface: scripted
// ones here that show each kind of reply, and the reference score server (started on the
// build machine by wininet_score_server.sh, which then checks what it stored).
// The platform's headers come before Windows' own, whose VK_ macros would hide the
// game's key names.
#include "platform/net/http_client.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/support/elapsed_ms.h"
#include "tests/net/support/silent_port.h"

namespace {

using plat::HttpResult;
using plat::SystemHttpGet;
using testing_support::SilentPort;
using testing_support::Clock;
using testing_support::ElapsedMs;

// Answers every connection with head, then (after stallMs, or when the test ends) body,
// and remembers the request lines it was sent. With trickleMs, every byte of the body (and
// of the head too, with trickleHead) comes that long after the one before, as from a
// hostile or broken server.
class ScriptedServer {
 public:
  // Binds to the loopback address with port 0, so the system picks a free port; getsockname then
  // reads which one it picked.
  ScriptedServer(std::string head, std::string body, int stallMs = 0, int trickleMs = 0,
                 bool trickleHead = false)
      : head_(std::move(head)), body_(std::move(body)), stallMs_(stallMs),
        trickleMs_(trickleMs), trickleHead_(trickleHead) {
    WSADATA wsa;
    // Matched by WSACleanup in the destructor; each server makes its own pair.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    int len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    listen(listener_, 8);
    // The thread serves connections until the destructor sets stopping_.
    thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    // stopping_ ends the Serve loop and any Send or stall in progress; the join comes before
    // closesocket, so the thread never uses a closed listener.
    stopping_ = true;
    thread_.join();
    closesocket(listener_);
    WSACleanup();
  }

  std::string Url(const std::string& pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
  }
  std::vector<std::string> RequestLines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  bool Readable(SOCKET s, int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    // Milliseconds split into seconds and microseconds; for example, 2500 ms gives {2, 500000}.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    // Winsock ignores select's first argument.
    return select(0, &set, nullptr, nullptr, &tv) > 0;
  }
  void Send(SOCKET c, const std::string& bytes, int trickleMs) {
    // When trickling, one byte per send; otherwise all the bytes at once.
    const size_t step = trickleMs > 0 ? 1 : bytes.size();
    for (size_t sent = 0; sent < bytes.size() && !stopping_;) {
      const int n = send(c, bytes.data() + sent, static_cast<int>(std::min(step, bytes.size() - sent)), 0);
      // The client has gone or the connection failed, so the reply is given up.
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
      if (trickleMs > 0) Sleep(static_cast<DWORD>(trickleMs));
    }
  }
  void Serve() {
    while (!stopping_) {
      // Polls every 20 ms, so stopping_ is seen soon after it is set.
      if (!Readable(listener_, 20)) continue;
      SOCKET c = accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) continue;
      std::string request;
      char buf[4096];
      // Reads until the blank line that ends the headers, or until 2 seconds pass with nothing to
      // read.
      while (request.find("\r\n\r\n") == std::string::npos && Readable(c, 2000)) {
        const int n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the request line is kept, up to the first CRLF.
        lines_.push_back(request.substr(0, request.find("\r\n")));
      }
      Send(c, head_, trickleHead_ ? trickleMs_ : 0);
      // Stalls in 10 ms steps, so a stopping server is not held up for the full stall.
      for (int waited = 0; waited < stallMs_ && !stopping_; waited += 10) Sleep(10);
      Send(c, body_, trickleMs_);
      // Shutting down the sending side tells the client the reply is over.
      shutdown(c, SD_SEND);
      closesocket(c);
    }
  }

  std::string head_;
  std::string body_;
  int stallMs_;
  int trickleMs_;
  bool trickleHead_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> lines_;
  std::thread thread_;
};

// Only the head is returned; the body is sent separately, and Content-Length is taken from it.
std::string Reply(const std::string& status, const std::string& body) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
}

TEST(WinInetClient, SendsTheAddressEncodedOnlyWhereItMustBe) {
  ScriptedServer server(Reply("200 OK", "ok"), "ok");
  std::string body;
  ASSERT_EQ(SystemHttpGet(server.Url("/target?first_name=Ann Marie&last_name=Lee\r&c=\xc3\xa9&d=%41"
                                     "&e=<\"x\">"),
                          &body, 1000),
            HttpResult::Ok);
  EXPECT_EQ(body, "ok");
  ASSERT_EQ(server.RequestLines().size(), 1u);
  // Space, CR, the UTF-8 bytes, quotes and angle brackets are percent-encoded, while ?, &, = and
  // the existing %41 go through as written.
  EXPECT_EQ(server.RequestLines()[0],
            "GET /target?first_name=Ann%20Marie&last_name=Lee%0D&c=%C3%A9&d=%41&e=%3C%22x%22%3E "
            "HTTP/1.1");
}

TEST(WinInetClient, AnyStatusIsAnAnswerAndRedirectsAreNotFollowed) {
  struct Case {
    std::string status;
    std::string extraHeader;
  };
  const Case cases[] = {{"404 Not Found", ""}, {"500 Internal Server Error", ""},
                        {"302 Found", "Location: /elsewhere\r\n"}};
  for (const Case& c : cases) {
    std::string head = Reply(c.status, "gone");
    // The header is inserted before the final CRLF, so it stays inside the header block.
    head.insert(head.size() - 2, c.extraHeader);
    ScriptedServer server(head, "gone");
    std::string body = "stale";
    EXPECT_EQ(SystemHttpGet(server.Url("/missing"), &body, 1000), HttpResult::Ok) << c.status;
    EXPECT_EQ(body, "gone") << c.status;
    // One request in all means the 302 was not followed.
    EXPECT_EQ(server.RequestLines().size(), 1u) << c.status;
  }
}

TEST(WinInetClient, BodyIsCutAtTheLimitWithZeroBytesKept) {
  std::string big(250000, '\0');
  // i % 7 puts zero bytes all through the body, so a copy that stopped at a zero would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 7);
  ScriptedServer server(Reply("200 OK", big), big);
  struct Case {
    size_t limit;
    size_t expected;
  };
  // A limit of 0 gives an empty body; a limit beyond the 250000 bytes gives all of them.
  const Case cases[] = {{100000, 100000}, {0, 0}, {1, 1}, {300000, 250000}};
  for (const Case& c : cases) {
    std::string body = "stale";
    ASSERT_EQ(SystemHttpGet(server.Url("/big"), &body, c.limit), HttpResult::Ok) << c.limit;
    ASSERT_EQ(body.size(), c.expected) << c.limit;
    EXPECT_EQ(body, big.substr(0, c.expected)) << c.limit;
  }
}

TEST(WinInetClient, WithoutABodyTheRequestEndsWhenTheHeadersAreIn) {
  // The body comes only after 5 s; with a null body the call must return Ok within 1.5 s.
  ScriptedServer server(Reply("200 OK", "late"), "late", 5000);
  const auto start = Clock::now();
  EXPECT_EQ(SystemHttpGet(server.Url("/stall"), nullptr, 0, 1000, 2000), HttpResult::Ok);
  EXPECT_LT(ElapsedMs(start), 1500);
}

TEST(WinInetClient, ABodyThatNeverComesIsAFailedReadWithinTheTotalTimeOut) {
  ScriptedServer server(Reply("200 OK", "late"), "late", 5000);
  std::string body;
  const auto start = Clock::now();
  // Connect time-out 300 ms and total 600 ms; the head arrives but the body does not.
  EXPECT_EQ(SystemHttpGet(server.Url("/stall"), &body, 1000, 300, 600), HttpResult::ReadFailed);
  EXPECT_LT(ElapsedMs(start), 2500);
}

// Each byte comes well within the time-out of one read; the whole reply far beyond the total.
TEST(WinInetClient, AReplyThatTricklesInNeverOutlastsTheTotalTimeOut) {
  const std::string slow(300, 'x');
  struct Case {
    bool trickleHead;
    bool wantBody;
    HttpResult result;
  };
  // A trickled head is NoAnswer whether or not a body is wanted; a prompt head with a trickled
  // body is ReadFailed.
  const Case cases[] = {{true, false, HttpResult::NoAnswer},
                        {true, true, HttpResult::NoAnswer},
                        {false, true, HttpResult::ReadFailed}};
  for (const Case& c : cases) {
    // At 50 ms per byte, the tens of bytes of head and the 300 bytes of body each take seconds,
    // well beyond the 1000 ms total.
    ScriptedServer server(Reply("200 OK", slow), slow, 0, 50, c.trickleHead);
    std::string body;
    const auto start = Clock::now();
    EXPECT_EQ(SystemHttpGet(server.Url("/trickle"), c.wantBody ? &body : nullptr, 1000, 300, 1000),
              c.result) << c.trickleHead << c.wantBody;
    EXPECT_LT(ElapsedMs(start), 2500) << c.trickleHead << c.wantBody;
  }
}

TEST(WinInetClientNoServer, ARefusedConnectionIsNoAnswerAtOnce) {
  SilentPort closed(false);
  std::string body = "stale";
  const auto start = Clock::now();
  EXPECT_EQ(SystemHttpGet(closed.Url(), &body, 100000), HttpResult::NoAnswer);
  EXPECT_LT(ElapsedMs(start), 2000);
  // The earlier content is emptied even though no answer came.
  EXPECT_EQ(body, "");
}

TEST(WinInetClientNoServer, AServerThatNeverAnswersIsNoAnswerAfterTheWholeRequestTimeOut) {
  SilentPort silent(true);
  for (bool wantBody : {false, true}) {
    std::string body;
    const auto start = Clock::now();
    EXPECT_EQ(SystemHttpGet(silent.Url(), wantBody ? &body : nullptr, 100000, 300, 700),
              HttpResult::NoAnswer);
    const long elapsed = ElapsedMs(start);
    // At least 650 ms for a 700 ms total: the whole time-out is waited out, not cut short.
    EXPECT_GE(elapsed, 650) << wantBody;
    EXPECT_LT(elapsed, 3000) << wantBody;
  }
}

TEST(WinInetClientNoServer, WhatIsNotAnHttpAddressIsNoAnswer) {
  // An empty string, a bare path, another scheme, and an http address with no host.
  for (const char* url : {"", "top1.php", "ftp://127.0.0.1/x", "http:///x"})
    EXPECT_EQ(SystemHttpGet(url, nullptr, 0, 300, 600), HttpResult::NoAnswer) << url;
}

// The game's two requests to the reference score server on the build machine, whose
// address the driver script gives; it then checks the stored row byte for byte.
TEST(WinInetWithScoreServer, ASubmissionIsStoredAndItsPlaceRead) {
  const char* server = std::getenv("CHIMEBOX_TEST_SCORE_SERVER");
  // Without the variable there is no server to ask, so the test is skipped.
  if (!server) GTEST_SKIP() << "run by wininet_score_server.sh";
  const std::string base = std::string("http://") + server + "/chimebox/";
  const std::string fields =
      "first_name=Ann Marie&last_name=Lee\r&addr=1 Rue \xc3\xa9t\xc3\xa9&country=<UK>";
  std::string body;
  // The same fields go to both requests; the body limit is 100 bytes.
  ASSERT_EQ(SystemHttpGet(base + "top1.php?" + fields + "&score=1234", &body, 100),
            HttpResult::Ok);
  EXPECT_EQ(body, "stored\n");
  ASSERT_EQ(SystemHttpGet(base + "top2.php?" + fields + "&score=1234", &body, 100),
            HttpResult::Ok);
  EXPECT_EQ(body, "1");
}

}  // namespace
