// The score server's HTTP layer on raw sockets: hostile requests, pipelining, answers
// given later from another thread, and connections that idle or leave early.
#include "tools/score_server/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using score_server::HttpLimits;
using score_server::HttpRequest;
using score_server::HttpResponse;
using score_server::HttpServer;
using score_server::Reply;

int Connect(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Everything the server sends on fd until it closes the connection or waitMs pass
// without a byte.
std::string ReadAll(int fd, int waitMs = 3000) {
  std::string got;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, waitMs) <= 0) break;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

// Sends bytes on a new connection, optionally says it will send nothing more, and returns
// what comes back.
std::string Exchange(int port, const std::string& bytes, bool halfClose, int waitMs = 3000) {
  int fd = Connect(port);
  if (fd < 0) return "";
  send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  if (halfClose) shutdown(fd, SHUT_WR);
  std::string got = ReadAll(fd, waitMs);
  close(fd);
  return got;
}

std::string Body(const std::string& response) {
  size_t at = response.find("\r\n\r\n");
  return at == std::string::npos ? "" : response.substr(at + 4);
}

// Echoes the query's n; "/later" answers from another thread 30 ms on.
class EchoServer {
 public:
  explicit EchoServer(HttpLimits limits = {}) {
    server_ = std::make_unique<HttpServer>(
        [this](const HttpRequest& req, Reply reply) {
          auto n = req.params.find("n");
          HttpResponse r;
          r.body = n == req.params.end() ? req.path : n->second;
          if (req.path == "/later") {
            later_.emplace_back([reply, r] {
              std::this_thread::sleep_for(std::chrono::milliseconds(30));
              reply(r);
            });
          } else {
            reply(r);
          }
        },
        limits);
    std::string error;
    EXPECT_TRUE(server_->Start("127.0.0.1", 0, &error)) << error;
  }
  ~EchoServer() {
    server_->Stop();
    for (std::thread& t : later_) t.join();  // their replies go nowhere, harmlessly
  }
  int Port() const { return server_->Port(); }

 private:
  std::unique_ptr<HttpServer> server_;
  std::vector<std::thread> later_;  // touched on the one loop thread only
};

HttpLimits OneThread() {
  HttpLimits limits;
  limits.threads = 1;
  return limits;
}

TEST(HttpServer, HostileRequestsGetATextRefusalAndTheConnectionCloses) {
  EchoServer server(OneThread());
  struct Case {
    const char* what;
    std::string bytes;
    const char* status;
  };
  const Case cases[] = {
      {"no request line", "\r\n\r\n", "400"},
      {"one word", "GARBAGE\r\n\r\n", "400"},
      {"target not a path", "GET chimebox HTTP/1.1\r\n\r\n", "400"},
      {"other protocol", "GET / SPDY/3\r\n\r\n", "400"},
      {"other HTTP version", "GET / HTTP/2.0\r\n\r\n", "505"},
      {"control character", std::string("GET /a\0b HTTP/1.1\r\n\r\n", 22), "400"},
      {"header without a colon", "GET / HTTP/1.1\r\nHost\r\n\r\n", "400"},
      {"negative length", "GET / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "400"},
      {"two lengths", "GET / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "400"},
      {"body too large", "GET / HTTP/1.1\r\nContent-Length: 5000\r\n\r\n", "413"},
      {"chunked body", "GET / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "501"},
      {"request line too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "414"},
      {"endless request line", std::string(9000, 'a'), "414"},
      {"headers too long", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'a') + "\r\n\r\n", "431"},
      {"other method", "POST / HTTP/1.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", "405"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string got = Exchange(server.Port(), c.bytes, false);
    EXPECT_EQ(got.rfind(std::string("HTTP/1.1 ") + c.status + " ", 0), 0u) << got;
    const std::string body = Body(got);
    ASSERT_FALSE(body.empty()) << got;
    EXPECT_TRUE(isalpha(static_cast<unsigned char>(body[0]))) << got;
    EXPECT_NE(got.find("Connection: close\r\n"), std::string::npos) << got;
  }
  // And it still serves.
  EXPECT_EQ(Body(Exchange(server.Port(), "GET /?n=ok HTTP/1.0\r\n\r\n", false)), "ok");
}

TEST(HttpServer, PipelinedRequestsAreAnsweredInOrderEvenWhenOneAnswersLater) {
  EchoServer server(OneThread());
  const std::string got = Exchange(server.Port(),
                                   "GET /later?n=1 HTTP/1.1\r\n\r\n"
                                   "GET /now?n=2 HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc"
                                   "GET /later?n=3 HTTP/1.1\r\n\r\n"
                                   "GET /now?n=4 HTTP/1.1\r\nConnection: close\r\n\r\n",
                                   false);
  std::vector<std::string> bodies;
  for (size_t at = 0; (at = got.find("Content-Length: ", at)) != std::string::npos;) {
    size_t head = got.find("\r\n\r\n", at);
    size_t length = std::stoul(got.substr(at + 16));
    bodies.push_back(got.substr(head + 4, length));
    at = head + 4 + length;
  }
  EXPECT_EQ(bodies, (std::vector<std::string>{"1", "2", "3", "4"})) << got;
}

TEST(HttpServer, AClientThatSaysItIsDoneStillGetsItsAnswerAndOneThatLeftIsForgotten) {
  EchoServer server(OneThread());
  EXPECT_EQ(Body(Exchange(server.Port(), "GET /later?n=7 HTTP/1.1\r\n\r\n", true)), "7");
  // Gone before its answer: the late reply is dropped, the server goes on.
  Exchange(server.Port(), "GET /later?n=8 HTTP/1.1\r\n\r\n", true, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(Body(Exchange(server.Port(), "GET /?n=9 HTTP/1.1\r\n\r\n", true)), "9");
}

// Idle keep-alive connections, far more of them than there are threads or places for
// connections, keep no new client waiting.
TEST(HttpServer, IdleConnectionsNeverKeepANewClientOut) {
  HttpLimits limits = OneThread();
  limits.maxConnections = 50;
  EchoServer server(limits);
  std::vector<int> idle;
  for (int i = 0; i < 150; ++i) {
    int fd = Connect(server.Port());
    ASSERT_GE(fd, 0);
    if (i % 2 == 0) {  // half of them after one request on a kept-alive connection
      const std::string request = "GET /?n=x HTTP/1.1\r\n\r\n";
      send(fd, request.data(), request.size(), MSG_NOSIGNAL);
      pollfd p{fd, POLLIN, 0};
      ASSERT_EQ(poll(&p, 1, 3000), 1);
      char buffer[256];
      ASSERT_GT(recv(fd, buffer, sizeof buffer, 0), 0);
    }
    idle.push_back(fd);
  }
  // Answered within the client's patience (3 s), far less than any idle time-out.
  EXPECT_EQ(Body(Exchange(server.Port(), "GET /?n=new HTTP/1.1\r\nConnection: close\r\n\r\n", false)),
            "new");
  for (int fd : idle) close(fd);
}

// A request dripped a byte at a time never holds its connection past the request limit,
// while an idle keep-alive connection may wait longer.
TEST(HttpServer, ARequestThatDripsInIsCutOffAtTheRequestLimit) {
  HttpLimits limits = OneThread();
  limits.requestSeconds = 1;
  limits.idleSeconds = 30;
  EchoServer server(limits);
  int dripping = Connect(server.Port());
  int idle = Connect(server.Port());
  ASSERT_GE(dripping, 0);
  ASSERT_GE(idle, 0);
  const std::string request = "GET /?n=slow HTTP/1.1\r\nX-Pad: " + std::string(200, 'a');
  bool cut = false;  // dripped whole, it would take some 6 s
  for (size_t i = 0; i < request.size() && !cut; ++i) {
    cut = send(dripping, &request[i], 1, MSG_NOSIGNAL) != 1;
    pollfd p{dripping, POLLIN, 0};
    if (poll(&p, 1, 25) == 1) cut = true;  // closed: readable with nothing to read
  }
  EXPECT_TRUE(cut);
  EXPECT_EQ(ReadAll(dripping, 100), "");
  // The idle one is still served.
  const std::string ask = "GET /?n=still HTTP/1.1\r\n\r\n";
  send(idle, ask.data(), ask.size(), MSG_NOSIGNAL);
  EXPECT_EQ(Body(ReadAll(idle, 500)), "still");
  close(dripping);
  close(idle);
}

TEST(HttpServer, QueriesAreDecodedAsBrowsersAndTheGameSendThem) {
  const score_server::Params params =
      score_server::ParseQuery("a=1&b=%41%zz+c%&&d&=e&f=%2B%3d&a=2&g=%4");
  const score_server::Params expected = {{"a", "1"}, {"b", "A%zz c%"}, {"d", ""}, {"", "e"},
                                         {"f", "+="}, {"a", "2"},       {"g", "%4"}};
  EXPECT_EQ(params, expected);
}

}  // namespace
