// The client's own address behind reverse proxies. Only a peer named with --trusted-proxy
// is believed about who it speaks for (X-Forwarded-For); anyone else could write any
// address there and so pick their own rate limit.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace score_server {

class TrustedProxies {
 public:
  // An IPv4 or IPv6 address, or a range of them (a.b.c.d/n, x::y/n); false when unreadable.
  bool Add(const std::string& addressOrRange);
  bool Empty() const { return m_ranges.empty(); }

  // The address a request counts as coming from. peer is the socket's address, as the
  // server prints it; forwardedFor the X-Forwarded-For values as sent (several headers
  // joined by commas), empty when none came. From a trusted peer: the last address of the
  // list that is not itself a trusted proxy (all trusted: the first of them); where the
  // list is empty, or an entry reached is not an address, the nearest trusted hop. From
  // any other peer: peer, whatever the header says.
  std::string ClientAddress(const std::string& peer, const std::string& forwardedFor) const;

 private:
  struct Range {
    std::array<uint8_t, 16> bytes;  // IPv4 as IPv4-mapped IPv6
    int prefixBits;                 // of the 128
  };
  bool Trusted(const std::array<uint8_t, 16>& address) const;

  std::vector<Range> m_ranges;
};

}  // namespace score_server
