// Windows: files and the executable's path through the wide-character calls, so that a
// folder named in any script works. Names are matched without regard to case by the file
// system itself.
#include "platform/files.h"

#include <windows.h>
#include <shlobj.h>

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
  if (!SystemName(path, &name)) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(name.c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

constexpr DWORD kMaxRequest = 1u << 30;

// Reads from the file's current place until maxBytes or its end.
size_t ReadUpTo(HANDLE file, char* out, size_t maxBytes) {
  size_t total = 0;
  while (total < maxBytes) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(maxBytes - total, kMaxRequest));
    DWORD got = 0;
    if (!ReadFile(file, out + total, want, &got, nullptr) || got == 0) break;
    total += got;
  }
  return total;
}

bool WriteAll(HANDLE file, const char* in, size_t bytes) {
  size_t done = 0;
  while (done < bytes) {
    const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes - done, kMaxRequest));
    DWORD put = 0;
    if (!WriteFile(file, in + done, want, &put, nullptr) || put == 0) return false;
    done += put;
  }
  return true;
}

// Regular files only, by the name as given (no game-name rules).
HANDLE OpenForReading(const std::string& path) {
  std::wstring name;
  if (!SystemName(path, &name)) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

std::string ResolveGamePath(const char* path) {
  // '/' inside the game on every system: Windows takes it, and paths then compare alike.
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

long SystemReadFileHead(const char* path, void* buffer, size_t maxBytes) {
  Handle file(OpenForReading(ResolveGamePath(path)));
  if (file.h == INVALID_HANDLE_VALUE) return -1;
  // long is 32 bits here: a count that fits it.
  if (maxBytes > static_cast<size_t>(LONG_MAX)) maxBytes = LONG_MAX;
  return static_cast<long>(ReadUpTo(file.h, static_cast<char*>(buffer), maxBytes));
}

bool SystemWriteFileHead(const char* path, const void* data, size_t bytes) {
  // Never created, never truncated: only an existing file is written, from its first byte.
  Handle file(OpenExisting(ResolveGamePath(path), GENERIC_WRITE, FILE_SHARE_READ));
  if (file.h == INVALID_HANDLE_VALUE) return false;
  // A read-only file stays as it is, even for an account whose rights would let the open
  // through (an administrator's, or root's under Wine).
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return false;
  }
  const bool ok = WriteAll(file.h, static_cast<const char*>(data), bytes);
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

namespace {

// %APPDATA%\Chimebox\ with '/' separators: the player's roaming application data, which
// follows the player from one computer of a network to the next. "" when the system names
// no such folder.
std::string PlayerFolder() {
  wchar_t* folder = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder)) && folder[0]) {
    path = ResolveGamePath(Utf16ToUtf8(folder).c_str());
    if (!path.empty()) path += "/Chimebox/";
  }
  CoTaskMemFree(folder);
  return path;
}

// Makes the folder a file is to be written in, and every folder on the way; false when it
// cannot be made or something else stands there.
bool MakeFolderOf(const std::wstring& name) {
  const size_t slash = name.rfind(L'\\');
  if (slash == std::wstring::npos || slash == 0) return false;
  const std::wstring folder = name.substr(0, slash);
  const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string SystemSettingsPath() {
  const std::string folder = PlayerFolder();
  return folder.empty() ? folder : folder + "settings.ini";
}

// An installed game keeps best.dat and config.dat beside the settings.
std::string SystemPlayerDataFolder() { return PlayerFolder(); }
std::string SystemPlayerConfigFolder() { return PlayerFolder(); }

bool SystemCopyToNewFile(const std::string& from, const std::string& to) {
  std::wstring name;
  // A relative name is refused too: SHCreateDirectoryExW takes full paths only.
  if (!SystemName(to, &name) || !MakeFolderOf(name)) return false;
  Handle in(OpenForReading(from));
  if (in.h == INVALID_HANDLE_VALUE) return false;
  const std::wstring fresh = name + L".new" + std::to_wstring(GetCurrentProcessId());
  Handle out(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out.h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::string chunk(65536, '\0');
  for (;;) {
    const size_t n = ReadUpTo(in.h, &chunk[0], chunk.size());
    if (n == 0) break;
    if (!WriteAll(out.h, chunk.data(), n)) {
      ok = false;
      break;
    }
  }
  ok = ok && FlushFileBuffers(out.h);
  if (!out.Close()) ok = false;
  // Without MOVEFILE_REPLACE_EXISTING the move fails where anything already is.
  ok = ok && MoveFileExW(fresh.c_str(), name.c_str(), MOVEFILE_WRITE_THROUGH);
  if (!ok) DeleteFileW(fresh.c_str());
  return ok;
}

bool SystemReadWholeFile(const std::string& path, std::string* text, size_t maxBytes) {
  Handle file(OpenForReading(path));
  if (file.h == INVALID_HANDLE_VALUE) return false;
  text->resize(maxBytes);
  text->resize(ReadUpTo(file.h, &(*text)[0], maxBytes));
  return true;
}

bool SystemReplaceFile(const std::string& path, const std::string& text) {
  std::wstring name;
  if (!SystemName(path, &name) || !MakeFolderOf(name)) return false;

  const std::wstring fresh = name + L".new";
  Handle file(CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(file.h, text.data(), text.size()) && FlushFileBuffers(file.h);
  if (!file.Close()) ok = false;
  if (ok && !MoveFileExW(fresh.c_str(), name.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
  }
  if (!ok) DeleteFileW(fresh.c_str());
  return ok;
}

std::FILE* SystemOpenFile(const std::string& path, const char* mode) {
  std::wstring name;
  if (!mode || !SystemName(path, &name)) return nullptr;
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(name.c_str(), wideMode.c_str());
}

}  // namespace plat
