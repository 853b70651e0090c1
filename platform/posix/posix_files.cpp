// Linux: files and the executable's path through the POSIX calls.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace plat {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of dir whose name equals name without regard to case, or "" if none.
std::string FindCaseless(const std::string& dir, const std::string& name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return std::string();
  std::string found;
  while (struct dirent* e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

}  // namespace

std::string ResolveGamePath(const char* path) {
  std::string p(path ? path : "");
  for (char& c : p)
    if (c == '\\') c = '/';
  if (p.empty() || Exists(p)) return p;

  // Walk the components, keeping each one that exists as spelt and looking up the others.
  std::string out;
  size_t pos = 0;
  if (p[0] == '/') {
    out = "/";
    pos = 1;
  }
  while (pos <= p.size()) {
    size_t slash = p.find('/', pos);
    if (slash == std::string::npos) slash = p.size();
    std::string part = p.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty()) continue;
    std::string candidate = out + part;
    if (!Exists(candidate)) {
      std::string match = FindCaseless(out.empty() ? std::string() : out, part);
      if (match.empty()) return p;  // missing whatever the case: let the open fail on it
      candidate = out + match;
    }
    out = candidate;
    if (slash < p.size()) out += '/';
  }
  return out;
}

namespace {

// Opens a regular file for reading; -1 for anything else (a folder, a device, nothing).
int OpenRegularFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// One request, like the reads the game was written for, but a short read is continued: a
// regular file gives what it has.
size_t ReadUpTo(int fd, char* out, size_t maxBytes) {
  size_t total = 0;
  while (total < maxBytes) {
    const ssize_t n = ::read(fd, out + total, maxBytes - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

bool WriteAll(int fd, const char* in, size_t bytes, bool atOffsets) {
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = atOffsets ? ::pwrite(fd, in + done, bytes - done, static_cast<off_t>(done))
                                : ::write(fd, in + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

long SystemReadFileHead(const char* path, void* buffer, size_t maxBytes) {
  const int fd = OpenRegularFile(ResolveGamePath(path));
  if (fd < 0) return -1;
  const size_t total = ReadUpTo(fd, static_cast<char*>(buffer), maxBytes);
  ::close(fd);
  return static_cast<long>(total);
}

bool SystemWriteFileHead(const char* path, const void* data, size_t bytes) {
  const std::string resolved = ResolveGamePath(path);
  // Never created, never truncated: only an existing file is written, from its first byte.
  const int fd = ::open(resolved.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const char*>(data), bytes, true);
  if (::close(fd) != 0) ok = false;
  return ok;
}

std::string SystemExecutablePath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

namespace {

// $<variable>/chimebox/, or $HOME/<underHome>/chimebox/ when the variable is unset or
// relative (the XDG rule); "" when neither gives an absolute folder.
std::string PlayerFolder(const char* variable, const char* underHome) {
  const char* set = std::getenv(variable);
  if (set && set[0] == '/') return std::string(set) + "/chimebox/";
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::string();
  return std::string(home) + "/" + underHome + "/chimebox/";
}

}  // namespace

std::string SystemPlayerDataFolder() { return PlayerFolder("XDG_DATA_HOME", ".local/share"); }

std::string SystemPlayerConfigFolder() { return PlayerFolder("XDG_CONFIG_HOME", ".config"); }

std::string SystemSettingsPath() {
  const std::string folder = SystemPlayerConfigFolder();
  return folder.empty() ? folder : folder + "settings.ini";
}

bool SystemReadWholeFile(const std::string& path, std::string* text, size_t maxBytes) {
  const int fd = OpenRegularFile(path);
  if (fd < 0) return false;
  text->resize(maxBytes);
  text->resize(ReadUpTo(fd, text->data(), maxBytes));
  ::close(fd);
  return true;
}

bool SystemReplaceFile(const std::string& path, const std::string& text) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || !MakeFolders(path.substr(0, slash))) return false;
  const std::string fresh = path + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text.data(), text.size(), false) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(fresh.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) ::unlink(fresh.c_str());
  return ok;
}

bool SystemCopyToNewFile(const std::string& from, const std::string& to) {
  const size_t slash = to.rfind('/');
  if (slash == std::string::npos || !MakeFolders(to.substr(0, slash))) return false;
  const int in = OpenRegularFile(from);
  if (in < 0) return false;
  const std::string fresh = to + ".new" + std::to_string(::getpid());
  const int out = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char chunk[65536];
  for (;;) {
    const size_t n = ReadUpTo(in, chunk, sizeof chunk);
    if (n == 0) break;
    if (!WriteAll(out, chunk, n, false)) {
      ok = false;
      break;
    }
  }
  ::close(in);
  ok = ok && ::fsync(out) == 0;
  if (::close(out) != 0) ok = false;
  // link, unlike rename, fails where a file already is.
  ok = ok && ::link(fresh.c_str(), to.c_str()) == 0;
  ::unlink(fresh.c_str());
  return ok;
}

std::FILE* SystemOpenFile(const std::string& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace plat
