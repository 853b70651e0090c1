/*
 * Runs an HTTP/1.1 server on several epoll loops, each on its own thread and all sharing one
 * listening socket. A loop accepts connections and buffers their input, parses one request at a
 * time with ParseRequest, and passes it to the handler with a reply callback. A reply made on the
 * loop's own thread is sent at once. A reply from another thread is queued under a mutex and
 * delivered after an eventfd wakes the loop. Once a second a sweep closes connections that are
 * idle or stalled. Start binds, caps connections per loop from the descriptor limit and starts the
 * loops; Stop joins them and closes the listener.
 */
#include "tools/score_server/http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace score_server {

namespace {

using Clock = std::chrono::steady_clock;

// Epoll tags for the listener and the wake eventfd; connection ids start at 2, so they never clash
// with these.
constexpr uint64_t kListenId = 0;
constexpr uint64_t kWakeId = 1;
constexpr int kAcceptsPerWake = 64;  // leaves other loops a share of a burst of connects


// Unlisted codes still get a well-formed status line, with a generic phrase.
const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Status";
  }
}

// Returns -1 for a non-hex character, so Decode can leave a malformed escape as it is.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes text[from, to). An escape counts only when two hex digits follow inside the range: "%4"
// at the end stays literal, while "%41" becomes 'A'.
std::string Decode(const std::string& text, size_t from, size_t to) {
  std::string out;
  out.reserve(to - from);
  for (size_t i = from; i < to; ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < to && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;  // a stray '%' stays as it is
    }
  }
  return out;
}

// ASCII lowercase copy; header names and Connection tokens are compared in this form.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Gives the address without the port. An IPv4 address seen through an IPv6 socket (::ffff:a.b.c.d)
// is printed in dotted form from its last four bytes. An unknown family gives an empty string.
std::string PeerAddress(const sockaddr_storage& addr) {
  char text[INET6_ADDRSTRLEN] = "";
  if (addr.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
  } else if (addr.ss_family == AF_INET6) {
    const in6_addr& a6 = reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a6)) {
      inet_ntop(AF_INET, &a6.s6_addr[12], text, sizeof text);
    } else {
      inet_ntop(AF_INET6, &a6, text, sizeof text);
    }
  }
  return text;
}

// What parsing the front of a connection's input found.
struct Parsed {
  // kNeedMore waits for more bytes; kRequest sets request and consumed; kRefuse sets status and
  // why, and the connection closes after that answer.
  enum Kind { kNeedMore, kRequest, kRefuse } kind = kNeedMore;
  HttpRequest request;
  // Head plus body length, removed from the input once the request is taken.
  size_t consumed = 0;
  bool keepAlive = true;
  int status = 0;  // kRefuse
  std::string why;
};

// Parses only the first request in the buffer. The head limit is checked before the blank line
// arrives, so an endless head is refused without waiting for it. It gives 414 when no CRLF has
// come yet and 431 otherwise: with the default 8192, 9000 bytes with no CRLF give 414.
Parsed ParseRequest(const std::string& in, const HttpLimits& limits) {
  Parsed p;
  auto refuse = [&p](int status, const std::string& why) {
    p.kind = Parsed::kRefuse;
    p.status = status;
    p.why = why;
    return p;
  };
  size_t headEnd = in.find("\r\n\r\n");
  if (headEnd == std::string::npos) {
    if (in.size() > limits.maxHeadBytes) {
      return in.find("\r\n") == std::string::npos ? refuse(414, "request line too long")
                                                   : refuse(431, "request headers too long");
    }
    return p;
  }
  // headEnd + 4 includes the final blank line, so a head of exactly maxHeadBytes is still
  // accepted.
  if (headEnd + 4 > limits.maxHeadBytes) {
    return in.find("\r\n") >= limits.maxHeadBytes ? refuse(414, "request line too long")
                                                  : refuse(431, "request headers too long");
  }
  size_t lineEnd = in.find("\r\n");
  const std::string line = in.substr(0, lineEnd);
  // Any byte below 0x20, or DEL, is refused, tabs and bare CRs included.
  for (char c : line) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return refuse(400, "control character in the request line");
  }
  // The target runs from the first blank to the last, so a client that leaves blanks in
  // the query unencoded is still understood.
  size_t firstBlank = line.find(' ');
  size_t lastBlank = line.rfind(' ');
  // Fewer than two blanks leaves no separate method, target and version.
  if (firstBlank == std::string::npos || firstBlank == lastBlank) {
    return refuse(400, "malformed request line");
  }
  const std::string method = line.substr(0, firstBlank);
  const std::string version = line.substr(lastBlank + 1);
  const std::string target = line.substr(firstBlank + 1, lastBlank - firstBlank - 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") {
    // An "HTTP/" prefix with another number gets 505; anything else is not a version at all and
    // gets 400.
    return refuse(version.rfind("HTTP/", 0) == 0 ? 505 : 400, "unsupported HTTP version");
  }
  if (target.empty() || target[0] != '/') return refuse(400, "malformed request target");
  // HTTP/1.1 keeps the connection open by default and HTTP/1.0 closes it, unless a Connection
  // header below says otherwise.
  p.keepAlive = version == "HTTP/1.1";

  long long contentLength = 0;
  bool sawLength = false;
  std::string acceptEncoding;
  std::string ifNoneMatch;
  // Visits every header line, up to the one ending at headEnd; find cannot fail, since headEnd
  // itself starts a CRLF.
  size_t at = lineEnd + 2;
  while (at < headEnd + 2) {
    size_t end = in.find("\r\n", at);
    const std::string header = in.substr(at, end - at);
    at = end + 2;
    size_t colon = header.find(':');
    if (colon == std::string::npos || colon == 0) return refuse(400, "malformed header");
    const std::string name = Lower(header.substr(0, colon));
    const std::string value = Trim(header.substr(colon + 1));
    if (name == "content-length") {
      // At most nine digits keeps the value below 10^9, so stoll cannot throw or overflow.
      if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos) {
        return refuse(400, "malformed content length");
      }
      long long n = std::stoll(value);
      // Repeated Content-Length headers are accepted only when they agree.
      if (sawLength && n != contentLength) return refuse(400, "conflicting content lengths");
      sawLength = true;
      contentLength = n;
    } else if (name == "x-forwarded-for") {
      if (!p.request.forwardedFor.empty()) p.request.forwardedFor += ',';
      p.request.forwardedFor += value;
    } else if (name == "accept-encoding") {
      acceptEncoding = value;
    } else if (name == "if-none-match") {
      ifNoneMatch = value;
    } else if (name == "transfer-encoding") {
      // Any Transfer-Encoding is refused, so the body's length comes from Content-Length alone.
      return refuse(501, "transfer encodings are not taken");
    } else if (name == "connection") {
      const std::string tokens = Lower(value);
      // Matching is by substring, so "close" anywhere in the value closes the connection.
      // Keep-alive reopens only an HTTP/1.0 connection.
      if (tokens.find("close") != std::string::npos) p.keepAlive = false;
      if (tokens.find("keep-alive") != std::string::npos && version == "HTTP/1.0") {
        p.keepAlive = true;
      }
    }
  }
  // Checked before the body arrives, so an oversized body is refused as soon as the head is
  // complete.
  if (static_cast<unsigned long long>(contentLength) > limits.maxBodyBytes) {
    return refuse(413, "request body too large");
  }
  size_t total = headEnd + 4 + static_cast<size_t>(contentLength);
  if (in.size() < total) return p;  // the body is read and dropped

  p.kind = Parsed::kRequest;
  p.consumed = total;
  p.request.method = method;
  p.request.acceptEncoding = acceptEncoding;
  p.request.ifNoneMatch = ifNoneMatch;
  // The path keeps its percent escapes; only the query is decoded.
  size_t question = target.find('?');
  p.request.path = target.substr(0, question);
  if (question != std::string::npos) p.request.params = ParseQuery(target.substr(question + 1));
  return p;
}

}  // namespace

// Only blanks and tabs are removed; a value made only of them gives an empty string.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The content type keeps its default of text/plain.
HttpResponse TextResponse(int status, const std::string& text) {
  HttpResponse r;
  r.status = status;
  r.body = text;
  return r;
}

// Splits on '&' and then on the first '=' in each piece. A key without '=' gets an empty value,
// empty pieces such as the middle of "a&&b" are skipped, and repeated keys are all kept. Running
// while at <= size reads the last piece.
Params ParseQuery(const std::string& query) {
  Params params;
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    if (end > at) {
      size_t eq = query.find('=', at);
      if (eq == std::string::npos || eq > end) eq = end;
      params.emplace(Decode(query, at, eq), eq < end ? Decode(query, eq + 1, end) : std::string());
    }
    at = end + 1;
  }
  return params;
}

namespace {
// The loop running on this thread, whose replies need no hand-over.
thread_local const void* t_currentLoop = nullptr;
}  // namespace

// One event loop: its own epoll set and connections; the listening socket is shared with
// the other loops, and each connection stays with the loop that accepted it.
class HttpServer::Loop : public std::enable_shared_from_this<HttpServer::Loop> {
 public:
  // The handler is held by reference, so the HttpServer that owns it must outlive this loop's
  // thread.
  Loop(const Handler& handler, const HttpLimits& limits, int listenFd, size_t maxConnections)
      : m_handler(handler), m_limits(limits), m_listenFd(listenFd), m_maxConnections(maxConnections) {}
  // Closes this loop's connections and its own descriptors; the listening socket is closed by
  // HttpServer.
  ~Loop() {
    for (auto& entry : m_conns) ::close(entry.second->fd);
    if (m_wakeFd >= 0) ::close(m_wakeFd);
    if (m_epollFd >= 0) ::close(m_epollFd);
  }

  // EPOLLEXCLUSIVE on the shared listener means a new connection wakes only some of the waiting
  // loops, not all of them.
  bool Init(std::string* error) {
    m_epollFd = epoll_create1(EPOLL_CLOEXEC);
    m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_epollFd < 0 || m_wakeFd < 0) {
      *error = std::string("cannot create an event loop: ") + std::strerror(errno);
      return false;
    }
    epoll_event listen{};
    listen.events = EPOLLIN | EPOLLEXCLUSIVE;
    listen.data.u64 = kListenId;
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.u64 = kWakeId;
    if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_listenFd, &listen) != 0 ||
        epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_wakeFd, &wake) != 0) {
      *error = std::string("cannot watch the listening socket: ") + std::strerror(errno);
      return false;
    }
    return true;
  }

  void Start() {
    m_thread = std::thread([this] { Run(); });
  }

  // Sets the flag under the lock Complete uses, then wakes the loop so it stops without waiting
  // out its one-second timeout.
  void Stop() {
    {
      std::lock_guard<std::mutex> guard(m_doneLock);
      m_stopping = true;
    }
    Wake();
    if (m_thread.joinable()) m_thread.join();
  }

  // A reply from any thread; dropped once the loop has stopped or the connection is gone.
  void Complete(uint64_t id, HttpResponse response) {
    // Only the loop's own thread may touch m_conns; other threads go through m_done and the
    // eventfd.
    if (t_currentLoop == this) {
      auto it = m_conns.find(id);
      if (it != m_conns.end()) Send(*it->second, std::move(response));
      return;
    }
    {
      std::lock_guard<std::mutex> guard(m_doneLock);
      // After Stop nothing drains m_done, so a late reply is dropped here.
      if (m_stopping) return;
      m_done.emplace_back(id, std::move(response));
    }
    Wake();
  }

 private:
  enum class Interest { kNone, kRead, kWrite };

  struct Conn {
    int fd = -1;
    uint64_t id = 0;
    std::string peer;
    std::string in;
    // out holds reply bytes still to write, and sent counts those the socket has taken; Flush
    // resets both once all are written.
    std::string out;
    size_t sent = 0;
    bool inFlight = false;    // a request handed to the handler, not yet answered
    bool closeAfter = false;  // close once out is written
    bool headOnly = false;    // the request in flight is a HEAD
    bool eof = false;        // the client sent all it will send
    // Marks a connection for closing; Reap or Sweep closes it later, so the Conn is not freed
    // while a caller still holds it.
    bool dead = false;
    // Mirrors what is registered with epoll, so Watch can skip needless epoll_ctl calls.
    Interest interest = Interest::kRead;
    Clock::time_point active;        // the last byte read or written
    Clock::time_point requestStart;  // the first byte of the request being read
  };

  // Adds to the eventfd counter; several wakes before the loop reads it become one wakeup.
  void Wake() {
    uint64_t one = 1;
    ssize_t ignored = ::write(m_wakeFd, &one, sizeof one);
    (void)ignored;
  }

  // Only one interest is registered at a time. kNone holds while the handler has the request, so a
  // pipelining client cannot keep the loop reading ahead. kWrite holds only while output is
  // blocked.
  void Watch(Conn& c, Interest interest) {
    if (c.interest == interest) return;
    epoll_event ev{};
    ev.events = interest == Interest::kRead    ? uint32_t{EPOLLIN}
                : interest == Interest::kWrite ? uint32_t{EPOLLOUT}
                                               : 0u;
    ev.data.u64 = c.id;
    epoll_ctl(m_epollFd, EPOLL_CTL_MOD, c.fd, &ev);
    c.interest = interest;
  }

  // The one-second timeout makes the loop check the stop flag and the sweep even when no events
  // come.
  void Run() {
    t_currentLoop = this;
    epoll_event events[256];
    Clock::time_point nextSweep = Clock::now() + std::chrono::seconds(1);
    for (;;) {
      int n = epoll_wait(m_epollFd, events, 256, 1000);
      {
        std::lock_guard<std::mutex> guard(m_doneLock);
        if (m_stopping) return;
      }
      for (int i = 0; i < n; ++i) {
        uint64_t id = events[i].data.u64;
        if (id == kListenId) {
          Accept();
        } else if (id == kWakeId) {
          uint64_t count;
          ssize_t ignored = ::read(m_wakeFd, &count, sizeof count);
          (void)ignored;
          DeliverReplies();
        } else {
          auto it = m_conns.find(id);
          if (it == m_conns.end()) continue;
          Conn& c = *it->second;
          // An error or hangup ends the connection, even with a request in flight, whose reply is
          // then dropped.
          if (events[i].events & (EPOLLERR | EPOLLHUP)) {
            c.dead = true;
          } else if (events[i].events & EPOLLOUT) {
            Flush(c);
            // Once a blocked reply is fully written, requests already buffered behind it are
            // taken.
            if (!c.dead && !c.inFlight && c.out.empty()) Process(c);
          } else if (events[i].events & EPOLLIN) {
            ReadFrom(c);
          }
          // Checked after each event, so a connection marked dead above closes before the next
          // event is handled.
          Reap(id);
        }
      }
      if (Clock::now() >= nextSweep) {
        Sweep();
        nextSweep = Clock::now() + std::chrono::seconds(1);
      }
    }
  }

  // Takes at most kAcceptsPerWake connections per event; level-triggered epoll reports the
  // listener again if more are waiting.
  void Accept() {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or another loop took it, or out of descriptors
      // At the cap, a new connection is kept only if an idle one can be evicted; otherwise it is
      // closed at once.
      if (m_conns.size() >= m_maxConnections && !EvictIdle()) {
        ::close(fd);
        continue;
      }
      int on = 1;
      // Turns off Nagle's algorithm, so small replies leave without delay.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      auto c = std::make_unique<Conn>();
      c->fd = fd;
      c->id = m_nextId++;
      c->peer = PeerAddress(addr);
      c->active = Clock::now();
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = c->id;
      if (epoll_ctl(m_epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        continue;
      }
      m_conns.emplace(c->id, std::move(c));
    }
  }

  // At the connection limit the longest-idle keep-alive connection makes room, so idle
  // clients can never keep a new one out.
  bool EvictIdle() {
    auto oldest = m_conns.end();
    for (auto it = m_conns.begin(); it != m_conns.end(); ++it) {
      const Conn& c = *it->second;
      if (c.inFlight || !c.in.empty() || !c.out.empty()) continue;
      if (oldest == m_conns.end() || c.active < oldest->second->active) oldest = it;
    }
    if (oldest == m_conns.end()) return false;
    Close(oldest);
    return true;
  }

  // Reads until the socket would block, the stream ends, or the buffer exceeds the largest
  // possible request; then it parses what it has.
  void ReadFrom(Conn& c) {
    char buffer[16384];
    for (;;) {
      ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        c.active = Clock::now();
        // The request clock starts with the first byte into an empty buffer, for Sweep's request
        // limit.
        if (c.in.empty()) c.requestStart = c.active;
        c.in.append(buffer, static_cast<size_t>(n));
        // More than a whole request can hold: parsing will refuse it.
        if (c.in.size() > m_limits.maxHeadBytes + m_limits.maxBodyBytes) break;
        continue;
      }
      if (n == 0) {
        c.eof = true;  // requests already read are still answered
        break;
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        c.dead = true;
        return;
      }
      break;
    }
    Process(c);
  }

  // Hands complete requests to the handler one at a time, in order.
  void Process(Conn& c) {
    // Stops while the handler has a request, a reply is being written, or the connection will
    // close, so replies go out in request order. If two pipelined GETs arrive in one read, the
    // first is passed on and the second waits in c.in until the first reply is flushed.
    while (!c.dead && !c.inFlight && !c.closeAfter && c.out.empty() && !c.in.empty()) {
      Parsed p = ParseRequest(c.in, m_limits);
      if (p.kind == Parsed::kNeedMore) break;
      if (p.kind == Parsed::kRefuse) {
        // Buffered input is dropped, since the stream can no longer be framed; inFlight is set so
        // that Send accepts the refusal.
        c.in.clear();
        c.closeAfter = true;
        c.inFlight = true;
        Send(c, TextResponse(p.status, "bad request: " + p.why + "\n"));
        return;
      }
      c.in.erase(0, p.consumed);
      c.requestStart = Clock::now();  // for the next request, if it has begun
      c.inFlight = true;
      // A client that has already closed its side still gets this answer, and then the connection
      // closes.
      c.closeAfter = !p.keepAlive || c.eof;
      c.headOnly = p.request.method == "HEAD";
      // No reading while the handler works; AwaitRequest turns reading back on afterwards.
      Watch(c, Interest::kNone);
      p.request.peer = c.peer;
      // Other methods are answered here without the handler, and the loop moves on to the next
      // buffered request.
      if (p.request.method != "GET" && p.request.method != "HEAD") {
        HttpResponse r = TextResponse(405, "only GET is served\n");
        r.headers.emplace_back("Allow", "GET, HEAD");
        Send(c, std::move(r));
        continue;
      }
      // The callback holds only a weak pointer, so a reply that comes after the loop is destroyed
      // does nothing.
      std::weak_ptr<Loop> self = shared_from_this();
      const uint64_t id = c.id;
      m_handler(p.request, [self, id](HttpResponse response) {
        if (auto loop = self.lock()) loop->Complete(id, std::move(response));
      });
    }
    // With nothing pending, the loop either reads again or, after end of stream, closes.
    if (!c.dead && !c.inFlight && c.out.empty()) AwaitRequest(c);
  }

  // Between requests: reading, or closing when the client will send nothing more.
  void AwaitRequest(Conn& c) {
    if (c.eof) {
      c.dead = true;
    } else {
      Watch(c, Interest::kRead);
    }
  }

  // inFlight makes this a once-only step per request; a 304 gets no Content-Length.
  void Send(Conn& c, HttpResponse r) {
    if (!c.inFlight) return;  // a second reply to the same request
    c.inFlight = false;
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + Reason(r.status) + "\r\n";
    head += "Content-Type: " + r.contentType + "\r\n";
    // A 304 has no body, and the length it would give is the unsent representation's.
    if (r.status != 304) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (const auto& h : r.headers) head += h.first + ": " + h.second + "\r\n";
    if (c.closeAfter) head += "Connection: close\r\n";
    head += "\r\n";
    c.out += head;
    // A HEAD reply still states the body's Content-Length but leaves the body out.
    if (!c.headOnly) c.out += r.body;
    c.active = Clock::now();
    Flush(c);
  }

  // Writes what the socket takes; on EAGAIN it waits for EPOLLOUT and resumes at sent. A zero-byte
  // send or any other error marks the connection dead.
  void Flush(Conn& c) {
    while (c.sent < c.out.size()) {
      ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
      if (n > 0) {
        c.sent += static_cast<size_t>(n);
        c.active = Clock::now();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        Watch(c, Interest::kWrite);
        return;
      }
      c.dead = true;
      return;
    }
    c.out.clear();
    c.sent = 0;
    // A closing reply ends the connection only once every byte is out.
    if (c.closeAfter) {
      c.dead = true;
      return;
    }
    if (!c.inFlight) AwaitRequest(c);
  }

  // The queue is swapped out under the lock, so other threads can keep queueing while these
  // replies are sent.
  void DeliverReplies() {
    std::vector<std::pair<uint64_t, HttpResponse>> done;
    {
      std::lock_guard<std::mutex> guard(m_doneLock);
      done.swap(m_done);
    }
    for (auto& [id, response] : done) {
      auto it = m_conns.find(id);
      if (it == m_conns.end()) continue;  // the client left before its answer
      Conn& c = *it->second;
      Send(c, std::move(response));
      if (!c.dead && c.out.empty()) Process(c);  // requests sent behind this one
      Reap(id);
    }
  }

  void Reap(uint64_t id) {
    auto it = m_conns.find(id);
    if (it != m_conns.end() && it->second->dead) Close(it);
  }

  // Removes the descriptor from epoll before closing it, then frees the Conn; the iterator is
  // invalid afterwards.
  void Close(std::unordered_map<uint64_t, std::unique_ptr<Conn>>::iterator it) {
    epoll_ctl(m_epollFd, EPOLL_CTL_DEL, it->second->fd, nullptr);
    ::close(it->second->fd);
    m_conns.erase(it);
  }

  // A connection whose request is with the handler is never swept. With the defaults, a client
  // sending one header byte a second is closed at the first sweep more than 5 s after its first
  // byte; a quiet keep-alive connection lasts 30 s.
  void Sweep() {
    const Clock::time_point now = Clock::now();
    const auto idleLimit = std::chrono::seconds(m_limits.idleSeconds);
    const auto requestLimit = std::chrono::seconds(m_limits.requestSeconds);
    for (auto it = m_conns.begin(); it != m_conns.end();) {
      const Conn& c = *it->second;
      // A request must arrive whole within the limit, however slowly its bytes drip in;
      // a reply must keep moving.
      bool expired = !c.out.empty()  ? now - c.active > requestLimit
                     : !c.in.empty() ? now - c.requestStart > requestLimit
                                     : now - c.active > idleLimit;
      if (!c.inFlight && expired) {
        // Advances first, because erasing invalidates the erased iterator.
        auto victim = it++;
        Close(victim);
      } else {
        ++it;
      }
    }
  }

  const Handler& m_handler;
  const HttpLimits m_limits;
  const int m_listenFd;
  const size_t m_maxConnections;
  int m_epollFd = -1;
  int m_wakeFd = -1;
  std::thread m_thread;
  std::unordered_map<uint64_t, std::unique_ptr<Conn>> m_conns;
  // Starts past kListenId and kWakeId.
  uint64_t m_nextId = 2;
  std::mutex m_doneLock;
  // Replies from other threads, waiting for DeliverReplies.
  std::vector<std::pair<uint64_t, HttpResponse>> m_done;
  bool m_stopping = false;
};

HttpServer::HttpServer(Handler handler, HttpLimits limits)
    : m_handler(std::move(handler)), m_limits(limits) {}

HttpServer::~HttpServer() { Stop(); }

// Tries host as a numeric address first; an empty host binds the wildcard address. Only the first
// address found is used.
bool HttpServer::Start(const std::string& host, int port, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string portText = std::to_string(port);
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), portText.c_str(), &hints, &found) != 0 ||
      found == nullptr) {
    // A host name rather than an address: resolve it.
    hints.ai_flags = AI_PASSIVE;
    if (getaddrinfo(host.c_str(), portText.c_str(), &hints, &found) != 0 || found == nullptr) {
      *error = "cannot resolve " + host;
      return false;
    }
  }
  int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int on = 1;
  bool ok = fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
            bind(fd, found->ai_addr, found->ai_addrlen) == 0 && listen(fd, 4096) == 0;
  freeaddrinfo(found);
  if (!ok) {
    *error = "cannot listen on " + host + ":" + portText + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  // Reads back the port actually bound, which differs from port when port is 0.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  m_port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                             : reinterpret_cast<sockaddr_in&>(bound).sin_port);
  m_listenFd = fd;

  // Every connection is a descriptor: take all the process may have.
  rlimit files{};
  // Raises the soft descriptor limit to the hard one.
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  size_t maxConnections = m_limits.maxConnections;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY &&
      files.rlim_cur > 128) {
    // Keeps 64 descriptors for everything besides connections; a limit of 1024 allows 960
    // connections instead of 20000.
    maxConnections = std::min<size_t>(maxConnections, files.rlim_cur - 64);
  }
  int threads = m_limits.threads > 0 ? m_limits.threads
                                     : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  for (int i = 0; i < threads; ++i) {
    auto loop = std::make_shared<Loop>(m_handler, m_limits, m_listenFd,
                                       std::max<size_t>(1, maxConnections / threads));
    // Stop closes the loops built so far and the listener; none of their threads has started yet.
    if (!loop->Init(error)) {
      Stop();
      return false;
    }
    m_loops.push_back(std::move(loop));
  }
  // Threads start only after every loop has initialized.
  for (auto& loop : m_loops) loop->Start();
  return true;
}

void HttpServer::Stop() {
  // Each loop is joined before the listener closes, since every loop watches it.
  for (auto& loop : m_loops) loop->Stop();
  m_loops.clear();
  if (m_listenFd >= 0) ::close(m_listenFd);
  m_listenFd = -1;
}

}  // namespace score_server
