// Windows: HTTP through WinINet, a system library, so nothing is carried for it.
#include "platform/net/http_client.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {
namespace {

struct InternetHandle {
  explicit InternetHandle(HINTERNET h) : h(h) {}
  ~InternetHandle() {
    if (h) InternetCloseHandle(h);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
  HINTERNET h;
};

using Clock = std::chrono::steady_clock;

// WinINet times each blocking step, not the whole request: every step gets what is left
// of the total, so that a silent server ends the request by the total time-out as with
// libcurl.
class Deadline {
 public:
  explicit Deadline(long totalMs) : end_(Clock::now() + std::chrono::milliseconds(totalMs)) {}
  Clock::time_point End() const { return end_; }
  // Milliseconds left, at least 1 (0 would mean no time-out at all to WinINet).
  DWORD LeftMs() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return static_cast<DWORD>(std::max<long long>(1, left));
  }

 private:
  Clock::time_point end_;
};

void SetTimeout(HINTERNET h, DWORD option, DWORD ms) {
  InternetSetOptionA(h, option, &ms, sizeof ms);
}

// Scheme, host, port and the path with its query, exactly as given (the address is
// already ASCII: EncodeUnsafeUrlBytes saw to that).
struct UrlParts {
  bool secure = false;
  std::string host;
  INTERNET_PORT port = 0;
  std::string target;
};

bool SplitUrl(const std::string& url, UrlParts* out) {
  char host[256] = {};
  char path[INTERNET_MAX_PATH_LENGTH] = {};
  char extra[INTERNET_MAX_PATH_LENGTH] = {};
  URL_COMPONENTSA parts = {};
  parts.dwStructSize = sizeof parts;
  parts.lpszHostName = host;
  parts.dwHostNameLength = sizeof host;
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof path;
  parts.lpszExtraInfo = extra;
  parts.dwExtraInfoLength = sizeof extra;
  if (url.size() >= INTERNET_MAX_URL_LENGTH ||
      !InternetCrackUrlA(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return false;
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (host[0] == '\0') return false;
  out->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  out->host = host;
  out->port = parts.nPort;
  out->target = std::string(path) + extra;
  if (out->target.empty() || out->target[0] != '/') out->target.insert(0, "/");
  return true;
}

// One request's state, shared by the game thread and the thread that runs the request.
struct Exchange {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool headersIn = false;
  HttpResult result = HttpResult::NoAnswer;
  std::string body;
  std::atomic<HINTERNET> request{nullptr};

  // Closes the request handle once, from either thread.
  void CloseRequest() {
    if (HINTERNET h = request.exchange(nullptr)) InternetCloseHandle(h);
  }
};

// The request itself, synchronous WinINet with every step's time-out cut to what is left.
HttpResult RunRequest(const UrlParts& parts, bool wantBody, size_t maxBody,
                      long connectTimeoutMs, const Deadline& deadline, Exchange* exchange) {
  // The system's proxy settings, as a player's browser has them.
  InternetHandle session(InternetOpenA("Chimebox", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.h) return HttpResult::NoAnswer;
  SetTimeout(session.h, INTERNET_OPTION_CONNECT_TIMEOUT,
             std::min(static_cast<DWORD>(std::max(connectTimeoutMs, 1L)), deadline.LeftMs()));
  SetTimeout(session.h, INTERNET_OPTION_SEND_TIMEOUT, deadline.LeftMs());
  SetTimeout(session.h, INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.LeftMs());
  // One try: a refused connection is an answer of its own, not a reason to try again.
  DWORD retries = 1;
  InternetSetOptionA(session.h, INTERNET_OPTION_CONNECT_RETRIES, &retries, sizeof retries);

  InternetHandle connection(InternetConnectA(session.h, parts.host.c_str(), parts.port, nullptr,
                                             nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  if (!connection.h) return HttpResult::NoAnswer;
  // Straight to the server every time: no cache, no cookies, no redirects, no dialogs.
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI |
                INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_KEEP_CONNECTION;
  if (parts.secure) flags |= INTERNET_FLAG_SECURE;
  HINTERNET request = HttpOpenRequestA(connection.h, "GET", parts.target.c_str(), nullptr,
                                       nullptr, nullptr, flags, 0);
  if (!request) return HttpResult::NoAnswer;
  exchange->request = request;
  struct CloseAtEnd {
    Exchange* exchange;
    ~CloseAtEnd() { exchange->CloseRequest(); }
  } closeAtEnd{exchange};
  SetTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.LeftMs());

  // Sends the request and returns once the reply's headers are in.
  if (!HttpSendRequestA(request, nullptr, 0, nullptr, 0)) return HttpResult::NoAnswer;
  {
    std::lock_guard<std::mutex> lock(exchange->mutex);
    exchange->headersIn = true;
  }
  if (!wantBody) return HttpResult::Ok;

  char chunk[8192];
  std::string body;
  while (body.size() < maxBody) {
    // Only what has come: a read of more would wait for it.
    DWORD ready = 0;
    if (!InternetQueryDataAvailable(request, &ready, 0, 0)) return HttpResult::ReadFailed;
    if (ready == 0) break;  // the whole body is in
    const DWORD want = static_cast<DWORD>(std::min<size_t>({sizeof chunk, ready, maxBody - body.size()}));
    DWORD got = 0;
    if (!InternetReadFile(request, chunk, want, &got)) return HttpResult::ReadFailed;
    if (got == 0) break;
    body.append(chunk, got);
  }
  std::lock_guard<std::mutex> lock(exchange->mutex);
  exchange->body = std::move(body);
  return HttpResult::Ok;
}

}  // namespace

HttpResult SystemHttpGet(const std::string& url, std::string* body, size_t maxBody,
                         long connectTimeoutMs, long totalTimeoutMs) {
  if (body != nullptr) body->clear();
  const Deadline deadline(totalTimeoutMs);
  UrlParts parts;
  if (!SplitUrl(EncodeUnsafeUrlBytes(url), &parts)) return HttpResult::NoAnswer;

  // WinINet's time-outs are per step, and a server that trickles its reply a byte at a
  // time restarts each step's clock: the request runs on a thread of its own, and at the
  // total time-out the game goes on without it. Closing its handle then ends the request
  // where the system allows; otherwise the thread ends on its own, owning all it uses.
  auto exchange = std::make_shared<Exchange>();
  std::thread worker([exchange, parts, wantBody = body != nullptr, maxBody, connectTimeoutMs,
                      deadline] {
    const HttpResult result =
        RunRequest(parts, wantBody, maxBody, connectTimeoutMs, deadline, exchange.get());
    std::lock_guard<std::mutex> lock(exchange->mutex);
    exchange->result = result;
    exchange->done = true;
    exchange->finished.notify_all();
  });

  std::unique_lock<std::mutex> lock(exchange->mutex);
  if (!exchange->finished.wait_until(lock, deadline.End(), [&] { return exchange->done; })) {
    const bool headersIn = exchange->headersIn;
    lock.unlock();
    worker.detach();
    exchange->CloseRequest();
    return headersIn ? HttpResult::ReadFailed : HttpResult::NoAnswer;
  }
  lock.unlock();
  worker.join();
  if (body != nullptr) *body = std::move(exchange->body);
  return exchange->result;
}

}  // namespace plat
