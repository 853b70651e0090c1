// Windows: HTTP through WinINet, a system library, so nothing is carried for it.
#include "platform/net/http_client.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>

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
// of the total, so the request as a whole ends by the total time-out as with libcurl.
class Deadline {
 public:
  explicit Deadline(long totalMs) : end_(Clock::now() + std::chrono::milliseconds(totalMs)) {}
  // Milliseconds left, at least 1 (0 would mean no time-out at all to WinINet).
  DWORD LeftMs() const {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return static_cast<DWORD>(std::max<long long>(1, left));
  }
  bool Passed() const { return Clock::now() >= end_; }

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

}  // namespace

HttpResult SystemHttpGet(const std::string& url, std::string* body, size_t maxBody,
                         long connectTimeoutMs, long totalTimeoutMs) {
  if (body != nullptr) body->clear();
  const Deadline deadline(totalTimeoutMs);
  UrlParts parts;
  if (!SplitUrl(EncodeUnsafeUrlBytes(url), &parts)) return HttpResult::NoAnswer;

  // The system's proxy settings, as a player's browser has them.
  InternetHandle session(InternetOpenA("Chimebox", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.h) return HttpResult::NoAnswer;
  SetTimeout(session.h, INTERNET_OPTION_CONNECT_TIMEOUT,
             static_cast<DWORD>(std::min(connectTimeoutMs, totalTimeoutMs)));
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
  InternetHandle request(HttpOpenRequestA(connection.h, "GET", parts.target.c_str(), nullptr,
                                          nullptr, nullptr, flags, 0));
  if (!request.h) return HttpResult::NoAnswer;
  SetTimeout(request.h, INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.LeftMs());
  // Sends the request and returns once the reply's headers are in.
  if (!HttpSendRequestA(request.h, nullptr, 0, nullptr, 0)) {
    return HttpResult::NoAnswer;
  }
  if (body == nullptr) return HttpResult::Ok;

  char chunk[8192];
  while (body->size() < maxBody) {
    if (deadline.Passed()) return HttpResult::ReadFailed;
    SetTimeout(request.h, INTERNET_OPTION_RECEIVE_TIMEOUT, deadline.LeftMs());
    const DWORD want = static_cast<DWORD>(std::min(sizeof chunk, maxBody - body->size()));
    DWORD got = 0;
    if (!InternetReadFile(request.h, chunk, want, &got)) return HttpResult::ReadFailed;
    if (got == 0) break;  // the whole body is in
    body->append(chunk, got);
  }
  return HttpResult::Ok;
}

}  // namespace plat
