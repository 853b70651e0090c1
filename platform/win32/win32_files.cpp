// Windows: files and the executable's path through the wide-character calls, so that a
// folder named in any script works. Names are matched without regard to case by the file
// system itself.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdio>

#include "platform/win32/utf16.h"

namespace plat {
namespace {

// The UTF-16 name the system call takes, with Windows' own separator; false when the name
// is not well-formed UTF-8.
bool SystemName(const std::string& path, std::wstring* out) {
  if (!Utf8ToUtf16(path, out)) return false;
  for (wchar_t& c : *out)
    if (c == L'/') c = L'\\';
  return !out->empty();
}

struct Handle {
  explicit Handle(HANDLE h) : h(h) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // Closes now, reporting whether the system took every byte written.
  bool Close() {
    const bool ok = CloseHandle(h) != 0;
    h = INVALID_HANDLE_VALUE;
    return ok;
  }
  HANDLE h;
};

// Regular files only: a device name (CON, NUL, COM1 ...) is not a game file.
HANDLE OpenExisting(const std::string& path, DWORD access, DWORD share) {
  std::wstring name;
  if (!SystemName(ResolveGamePath(path.c_str()), &name)) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

constexpr DWORD kMaxRequest = 1u << 30;

}  // namespace

std::string ResolveGamePath(const char* path) {
  // '/' inside the game on every system: Windows takes it, and paths then compare alike.
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

long SystemReadFileHead(const char* path, void* buffer, size_t maxBytes) {
  Handle file(OpenExisting(path ? path : "", GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
  if (file.h == INVALID_HANDLE_VALUE) return -1;
  // long is 32 bits here: a count that fits it.
  if (maxBytes > static_cast<size_t>(LONG_MAX)) maxBytes = LONG_MAX;
  size_t total = 0;
  char* out = static_cast<char*>(buffer);
  while (total < maxBytes) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(maxBytes - total, kMaxRequest));
    DWORD got = 0;
    if (!ReadFile(file.h, out + total, want, &got, nullptr) || got == 0) break;
    total += got;
  }
  return static_cast<long>(total);
}

bool SystemWriteFileHead(const char* path, const void* data, size_t bytes) {
  // Never created, never truncated: only an existing file is written, from its first byte.
  Handle file(OpenExisting(path ? path : "", GENERIC_WRITE, FILE_SHARE_READ));
  if (file.h == INVALID_HANDLE_VALUE) return false;
  // A read-only file stays as it is, even for an account whose rights would let the open
  // through (an administrator's, or root's under Wine).
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  const char* in = static_cast<const char*>(data);
  size_t done = 0;
  bool ok = true;
  while (done < bytes) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes - done, kMaxRequest));
    DWORD put = 0;
    if (!WriteFile(file.h, in + done, want, &put, nullptr) || put == 0) {
      ok = false;
      break;
    }
    done += put;
  }
  return file.Close() && ok;
}

std::string SystemExecutablePath() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, &name[0], static_cast<DWORD>(name.size()));
    if (n == 0) return std::string();
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    // Cut short: a longer buffer, up to the longest name Windows has.
    if (name.size() >= 32768) return std::string();
    name.resize(name.size() * 2);
  }
  return ResolveGamePath(Utf16ToUtf8(name).c_str());
}

std::FILE* SystemOpenFile(const std::string& path, const char* mode) {
  std::wstring name;
  if (!mode || !SystemName(path, &name)) return nullptr;
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(name.c_str(), wideMode.c_str());
}

}  // namespace plat
