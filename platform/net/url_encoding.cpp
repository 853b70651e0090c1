/*
 * Percent-encodes the bytes of an address that cannot stand in a URL, leaving every other byte,
 * reserved or not, as it was.
 */
#include "platform/net/http_client.h"

#include <cstring>

namespace plat {

namespace {

bool IsUnsafeUrlByte(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return true;  // blank, controls, DEL, everything past ASCII
  return std::strchr("\"<>\\^`{|}", c) != nullptr;
}

}  // namespace

std::string EncodeUnsafeUrlBytes(const std::string& url) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (IsUnsafeUrlByte(c)) {
      out += '%';
      // High nibble then low: a blank (0x20) becomes %20.
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace plat
