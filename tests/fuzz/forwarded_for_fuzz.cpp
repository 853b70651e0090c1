// X-Forwarded-For as any bytes, from a trusted proxy and from anyone else: the address the
// rate limit counts is the peer itself unless the peer is trusted, and always a readable
// address.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/score_server/trusted_proxies.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool IsAddress(const std::string& text) {
  unsigned char bytes[16];
  return inet_pton(AF_INET, text.c_str(), bytes) == 1 || inet_pton(AF_INET6, text.c_str(), bytes) == 1;
}

const score_server::TrustedProxies& Proxies() {
  static const score_server::TrustedProxies proxies = [] {
    score_server::TrustedProxies p;
    Check(p.Add("127.0.0.1") && p.Add("10.0.0.0/8") && p.Add("fd00::/8"));
    return p;
  }();
  return proxies;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string header(reinterpret_cast<const char*>(data), size);
  for (const char* peer : {"127.0.0.1", "10.1.2.3", "fd00::1"}) {
    const std::string client = Proxies().ClientAddress(peer, header);
    Check(IsAddress(client));
  }
  Check(Proxies().ClientAddress("203.0.113.5", header) == "203.0.113.5");

  // The first line as a range to trust: taken or refused, never a crash.
  score_server::TrustedProxies any;
  any.Add(header.substr(0, header.find('\n')));
  Check(IsAddress(any.ClientAddress("192.0.2.1", header)));
  return 0;
}
