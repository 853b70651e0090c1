// A small HTTP/1.1 server for GET pages: a few event-loop threads on epoll, so an idle
// keep-alive connection costs a file descriptor and nothing else, and a page may answer
// later from another thread (after a commit) without holding a thread meanwhile.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace score_server {

using Params = std::multimap<std::string, std::string>;

struct HttpRequest {
  std::string method;  // GET or HEAD
  std::string path;    // the target before '?', as sent
  Params params;       // the query, percent-decoded, '+' as a blank
  std::string peer;    // the client's address, without the port
  std::string forwardedFor;  // X-Forwarded-For, several such headers joined by commas
  std::string acceptEncoding;  // the Accept-Encoding and If-None-Match headers, as sent
  std::string ifNoneMatch;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // besides the usual ones
};

// Answers one request: call it once, from any thread, at any time.
using Reply = std::function<void(HttpResponse)>;
using Handler = std::function<void(const HttpRequest&, Reply)>;

struct HttpLimits {
  size_t maxHeadBytes = 8192;  // the request line and headers together
  size_t maxBodyBytes = 1024;  // the pages take no body: a larger one is refused
  int idleSeconds = 30;        // a keep-alive connection without a request is closed then
  int requestSeconds = 5;      // a request (or its reply) still incomplete is closed then
  size_t maxConnections = 20000;
  int threads = 0;  // 0: one per processor
};

// Replies on a refusal the server makes itself (bad request, too large, ...).
HttpResponse TextResponse(int status, const std::string& text);

// s without the blanks and tabs around it, as header values are read.
std::string Trim(const std::string& s);

// Splits a query string into decoded keys and values.
Params ParseQuery(const std::string& query);

class HttpServer {
 public:
  HttpServer(Handler handler, HttpLimits limits);
  ~HttpServer();  // Stop()
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds (port 0: any free port) and starts the threads; false with a reason.
  bool Start(const std::string& host, int port, std::string* error);
  int Port() const { return m_port; }
  // Closes every connection and waits for the threads. Replies given later are dropped.
  void Stop();

 private:
  class Loop;
  Handler m_handler;
  HttpLimits m_limits;
  int m_listenFd = -1;
  int m_port = 0;
  std::vector<std::shared_ptr<Loop>> m_loops;
};

}  // namespace score_server
