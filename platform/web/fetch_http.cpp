// The browser: HTTP through the page's fetch, to the page's own origin. The game's address
// names the score server it was built for; in a browser the server is the one that served
// the page, so only the path and query are kept. Same time-outs as the desktop's clients.
#include "platform/net/http_client.h"

#include <emscripten.h>

#include <cstdlib>

namespace plat {
namespace {

// 0: no answer, 1: the body broke off, 2: answered. The body (at most maxBody bytes, when
// wanted) is left in a buffer from malloc at *bodyOut, its length at *bodyLength.
EM_ASYNC_JS(int, FetchFromOrigin,
            (const char* url, int wantBody, int maxBody, int connectMs, int totalMs,
             char** bodyOut, int* bodyLength), {
  return await Module.chimebox.httpGet(UTF8ToString(url), wantBody != 0, maxBody >>> 0,
                                       connectMs, totalMs, bodyOut, bodyLength);
});

}  // namespace

HttpResult SystemHttpGet(const std::string& url, std::string* body, size_t maxBody,
                         long connectTimeoutMs, long totalTimeoutMs) {
  if (body != nullptr) body->clear();
  const std::string encoded = EncodeUnsafeUrlBytes(url);
  char* received = nullptr;
  int length = 0;
  const int capped = static_cast<int>(maxBody > 0x7fffffff ? 0x7fffffff : maxBody);
  const int rc = FetchFromOrigin(encoded.c_str(), body != nullptr, capped,
                                 static_cast<int>(connectTimeoutMs),
                                 static_cast<int>(totalTimeoutMs), &received, &length);
  if (received != nullptr) {
    if (body != nullptr && length > 0) body->assign(received, static_cast<size_t>(length));
    std::free(received);
  }
  if (rc == 2) return HttpResult::Ok;
  return rc == 1 ? HttpResult::ReadFailed : HttpResult::NoAnswer;
}

}  // namespace plat
