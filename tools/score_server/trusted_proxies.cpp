/*
 * Addresses are parsed into 16 bytes, with IPv4 as IPv4-mapped IPv6, so one prefix comparison
 * serves both families. Add stores each trusted range as a prefix length out of 128 bits, and
 * Trusted tests an address against every range. ClientAddress believes X-Forwarded-For only from a
 * trusted peer. It walks the list from the right while each hop is trusted and returns printed
 * text for the rate limiter.
 */
#include "tools/score_server/trusted_proxies.h"

#include <arpa/inet.h>

#include <cstring>

#include "tools/score_server/http_server.h"

namespace score_server {

namespace {

using Bytes = std::array<uint8_t, 16>;

// IPv4 becomes IPv4-mapped IPv6, so that either spelling of one address is the same.
// An IPv6 address may stand in brackets.
bool ParseAddress(std::string text, Bytes* out, bool* v4) {
  // "[::1]" becomes "::1" before parsing.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    text = text.substr(1, text.size() - 2);
  }
  in_addr a4{};
  in6_addr a6{};
  if (inet_pton(AF_INET, text.c_str(), &a4) == 1) {
    // Bytes 0-9 zero, 10 and 11 0xff, and the last four the IPv4 address.
    out->fill(0);
    (*out)[10] = 0xff;
    (*out)[11] = 0xff;
    std::memcpy(out->data() + 12, &a4, 4);
    *v4 = true;
    return true;
  }
  if (inet_pton(AF_INET6, text.c_str(), &a6) == 1) {
    std::memcpy(out->data(), &a6, 16);
    *v4 = IN6_IS_ADDR_V4MAPPED(&a6);
    return true;
  }
  return false;
}

// As the server prints a peer: IPv4 (mapped or not) dotted, IPv6 in its short form.
std::string Format(const Bytes& b) {
  char text[INET6_ADDRSTRLEN] = "";
  in6_addr a6{};
  std::memcpy(&a6, b.data(), 16);
  if (IN6_IS_ADDR_V4MAPPED(&a6)) {
    inet_ntop(AF_INET, b.data() + 12, text, sizeof text);
  } else {
    inet_ntop(AF_INET6, &a6, text, sizeof text);
  }
  return text;
}

bool PrefixEqual(const Bytes& a, const Bytes& b, int bits) {
  int i = 0;
  for (; bits >= 8; bits -= 8, ++i) {
    if (a[i] != b[i]) return false;
  }
  if (bits == 0) return true;
  // Compares the high bits of the partial byte: 3 leftover bits give the mask 0xe0.
  const uint8_t mask = static_cast<uint8_t>(0xff << (8 - bits));
  return (a[i] & mask) == (b[i] & mask);
}

}  // namespace

bool TrustedProxies::Add(const std::string& addressOrRange) {
  const size_t slash = addressOrRange.find('/');
  Range range{};
  bool v4 = false;
  if (!ParseAddress(addressOrRange.substr(0, slash), &range.bytes, &v4)) return false;
  const int maxBits = v4 ? 32 : 128;
  int bits = maxBits;
  if (slash != std::string::npos) {
    const std::string digits = addressOrRange.substr(slash + 1);
    // At most three digits keeps stoi from overflowing; "x/" and "x/-1" are refused.
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    bits = std::stoi(digits);
    if (bits > maxBits) return false;
  }
  // An IPv4 /24 becomes 120 bits: the 96 bits of the mapping prefix plus 24.
  range.prefixBits = bits + (v4 ? 96 : 0);
  m_ranges.push_back(range);
  return true;
}

bool TrustedProxies::Trusted(const Bytes& address) const {
  for (const Range& r : m_ranges) {
    if (PrefixEqual(r.bytes, address, r.prefixBits)) return true;
  }
  return false;
}

std::string TrustedProxies::ClientAddress(const std::string& peer,
                                          const std::string& forwardedFor) const {
  Bytes address{};
  bool v4 = false;
  // With no ranges, an unreadable peer or an untrusted peer, the header is ignored and peer is
  // returned as given.
  if (m_ranges.empty() || !ParseAddress(peer, &address, &v4) || !Trusted(address)) return peer;
  std::string nearest = peer;
  if (Trim(forwardedFor).empty()) return nearest;
  std::vector<std::string> entries;
  for (size_t at = 0;;) {
    const size_t comma = forwardedFor.find(',', at);
    // With comma at npos, the substr takes the rest of the string.
    entries.push_back(Trim(forwardedFor.substr(at, comma == std::string::npos ? comma : comma - at)));
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  // From the right: each trusted hop names the one before it.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    // An entry that is not an address stops the walk at the nearest trusted hop seen so far.
    if (!ParseAddress(*it, &address, &v4)) return nearest;
    // Format normalizes spelling, so a mapped and a dotted form of one IPv4 address count as one
    // client.
    nearest = Format(address);
    if (!Trusted(address)) return nearest;
  }
  // Example: a trusted peer with header "C, P2", where P2 is trusted and C is not. Reading from
  // the right, P2 passes and C stops the walk, so C is returned.
  return nearest;
}

}  // namespace score_server
