/*
 * Converts text between UTF-8 and UTF-16 with the Windows calls, each in two passes: one that asks
 * for the converted length, then one that fills a buffer of exactly that size.
 */
#include "platform/win32/utf16.h"

#include <windows.h>

#include <climits>

namespace plat {

bool Utf8ToUtf16(const std::string& text, std::wstring* out) {
  out->clear();
  if (text.empty()) return true;
  // The Windows calls take an int length, so longer text is refused whole rather than cut.
  if (text.size() > static_cast<size_t>(INT_MAX)) return false;
  const int inBytes = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), inBytes,
                                    nullptr, 0);
  if (n <= 0) return false;
  out->resize(static_cast<size_t>(n));
  // A second pass that writes a different count leaves out empty, as a failure of the first does.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), inBytes, &(*out)[0], n) != n) {
    out->clear();
    return false;
  }
  return true;
}

std::string Utf16ToUtf8(const std::wstring& text) {
  // An empty result stands both for empty input and for any failure.
  if (text.empty() || text.size() > static_cast<size_t>(INT_MAX)) return std::string();
  const int inChars = static_cast<int>(text.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), inChars, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, text.data(), inChars, &out[0], n, nullptr, nullptr) != n)
    return std::string();
  return out;
}

}  // namespace plat
