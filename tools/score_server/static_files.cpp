/*
 * Load walks the folder recursively and reads each regular file into a table keyed by its name
 * inside the folder. Each entry gets a content type, an ETag and a cache rule. A second pass then
 * attaches each X.gz to X. Handle maps a request path under the prefix to a key in that table,
 * picks the gzipped body when the client takes gzip, and answers 304 when If-None-Match names the
 * tag.
 */
#include "tools/score_server/static_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace score_server {
namespace {

constexpr char kCacheForever[] = "public, max-age=31536000, immutable";
constexpr char kCacheCheck[] = "no-cache";

// Lowercased text after the last dot of the last path component: "x.PNG" gives "png", and
// "a.d/readme" gives "" because that dot lies before the slash.
std::string Extension(const std::string& name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string ContentType(const std::string& name) {
  static const std::map<std::string, std::string> kTypes = {
      {"html", "text/html; charset=utf-8"},   {"js", "text/javascript; charset=utf-8"},
      {"wasm", "application/wasm"},           {"css", "text/css; charset=utf-8"},
      {"txt", "text/plain; charset=utf-8"},   {"json", "application/json"},
      {"bmp", "image/bmp"},                   {"png", "image/png"},
      {"svg", "image/svg+xml"},               {"ico", "image/x-icon"},
  };
  // Unknown or missing extensions fall back to application/octet-stream.
  auto it = kTypes.find(Extension(name));
  return it == kTypes.end() ? "application/octet-stream" : it->second;
}

// FNV-1a, 64 bits: enough to tell two versions of a file apart.
std::string Fingerprint(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Room for the 16 zero-padded hex digits and the terminator.
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

bool ReadFile(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in && !in.eof()) return false;
  *out = bytes.str();
  return true;
}

// The regular files under folder (symbolic links are not followed), by name inside it.
bool ListFiles(const std::string& folder, const std::string& under,
               std::vector<std::string>* names, int depth) {
  // A folder nested more than 16 levels down makes the whole listing fail.
  if (depth > 16) return false;
  DIR* dir = ::opendir((folder + under).c_str());
  if (!dir) return false;
  bool ok = true;
  while (struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const std::string relative = under + name;
    // lstat reports a symbolic link as a link, which is neither a folder nor a regular file, so it
    // is skipped. Entries that cannot be examined are skipped silently.
    if (::lstat((folder + relative).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // The recursion runs before ok is tested. A failing subfolder still lets the remaining
      // entries be listed, but the result becomes false.
      ok = ListFiles(folder, relative + "/", names, depth + 1) && ok;
    } else if (S_ISREG(st.st_mode)) {
      names->push_back(relative);
    }
  }
  ::closedir(dir);
  return ok;
}

bool HashedName(const std::string& name) {
  // Matches a last component of the form base.HEX.ext with eight or more lowercase hex digits:
  // "js/game.0123abcd.wasm" matches; "game.0123ABCD.wasm" and "game.wasm" do not.
  static const std::regex kHashed(R"((^|.*/)[^/]+\.[0-9a-f]{8,}\.[A-Za-z0-9]+$)");
  return std::regex_match(name, kHashed);
}

// Whether an If-None-Match list names etag (or is '*').
bool Matches(const std::string& ifNoneMatch, const std::string& etag) {
  // Entries are split on commas and trimmed of spaces and tabs. A W/ prefix is dropped, so a weak
  // tag compares equal to the strong one: W/"abc", "def" matches "def".
  if (ifNoneMatch.empty()) return false;
  std::istringstream list(ifNoneMatch);
  std::string item;
  while (std::getline(list, item, ',')) {
    const size_t from = item.find_first_not_of(" \t");
    const size_t to = item.find_last_not_of(" \t");
    if (from == std::string::npos) continue;
    std::string tag = item.substr(from, to - from + 1);
    if (tag.rfind("W/", 0) == 0) tag = tag.substr(2);
    if (tag == "*" || tag == etag) return true;
  }
  return false;
}

}  // namespace

// Only the coding before each item's first semicolon is compared, with whitespace removed and case
// folded. The text after it counts as a quality only when it starts with q=.
bool AcceptsGzip(const std::string& acceptEncoding) {
  std::istringstream list(acceptEncoding);
  std::string item;
  while (std::getline(list, item, ',')) {
    std::string coding;
    std::string rest;
    const size_t semicolon = item.find(';');
    coding = item.substr(0, semicolon);
    if (semicolon != std::string::npos) rest = item.substr(semicolon + 1);
    std::string token;
    for (char c : coding)
      if (c != ' ' && c != '\t') token += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (token != "gzip" && token != "*") continue;
    // q=0 (or 0.0, 0.00, ...) refuses it.
    std::string q;
    for (char c : rest)
      if (c != ' ' && c != '\t') q += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // strtod yields 0 for unreadable digits, so "gzip;q=0", "gzip; q=0.00" and "gzip;q=x" are
    // refused, while "gzip;q=0.5" is taken.
    if (q.rfind("q=", 0) == 0 && std::strtod(q.c_str() + 2, nullptr) <= 0.0) continue;
    return true;
  }
  return false;
}

std::unique_ptr<StaticFiles> StaticFiles::Load(const std::string& folder, const std::string& prefix,
                                               std::string* error) {
  // The trailing slash lets names be joined to root directly; an empty folder means the current
  // directory.
  std::string root = folder;
  if (root.empty()) root = ".";
  if (root.back() != '/') root += '/';
  std::vector<std::string> names;
  if (!ListFiles(root, "", &names, 0)) {
    *error = "cannot read the folder " + folder;
    return nullptr;
  }
  // The prefix is kept with a trailing slash, which Handle's redirect and prefix checks rely on.
  std::unique_ptr<StaticFiles> files(new StaticFiles(prefix.back() == '/' ? prefix : prefix + "/"));
  size_t total = 0;
  std::map<std::string, std::string> gzipped;
  for (const std::string& name : names) {
    std::string bytes;
    if (!ReadFile(root + name, &bytes)) {
      *error = "cannot read " + root + name;
      return nullptr;
    }
    total += bytes.size();
    // The limit counts every file read, .gz forms included, and stops at the first file that
    // crosses it.
    if (total > MAX_WEB_FOLDER_BYTES) {
      *error = folder + " holds more than " + std::to_string(MAX_WEB_FOLDER_BYTES >> 20) + " MB";
      return nullptr;
    }
    // Listing order is unspecified, so .gz bodies are held back until every plain file is in the
    // table.
    if (Extension(name) == "gz") {
      // The key drops ".gz": "app.js.gz" is stored under "app.js".
      gzipped[name.substr(0, name.size() - 3)] = std::move(bytes);
      continue;
    }
    File& file = files->m_files[name];
    file.contentType = ContentType(name);
    file.etag = "\"" + Fingerprint(bytes) + "\"";
    file.cacheControl = HashedName(name) ? kCacheForever : kCacheCheck;
    file.body = std::move(bytes);
  }
  // A .gz whose plain twin exists becomes that file's gzipped form and has no entry of its own.
  for (auto& [name, bytes] : gzipped) {
    auto it = files->m_files.find(name);
    if (it != files->m_files.end()) {
      it->second.gzipped = std::move(bytes);
    } else {
      // A .gz with nothing beside it is a file of its own, sent as it is.
      File& file = files->m_files[name + ".gz"];
      file.contentType = "application/gzip";
      file.etag = "\"" + Fingerprint(bytes) + "\"";
      file.cacheControl = kCacheCheck;
      file.body = std::move(bytes);
    }
  }
  // Handle serves index.html for the bare prefix, so a folder without one at its root is refused.
  if (!files->m_files.count("index.html")) {
    *error = folder + " holds no index.html";
    return nullptr;
  }
  return files;
}

bool StaticFiles::Handle(const HttpRequest& request, const Reply& reply) const {
  const std::string& path = request.path;
  // The prefix without its slash, e.g. "/chimebox/play", is redirected to "/chimebox/play/".
  if (path + "/" == m_prefix) {
    HttpResponse moved = TextResponse(301, "moved to " + m_prefix + "\n");
    moved.headers.emplace_back("Location", m_prefix);
    reply(std::move(moved));
    return true;
  }
  // Other paths are left unanswered so the caller can route them elsewhere.
  if (path.compare(0, m_prefix.size(), m_prefix) != 0) return false;
  std::string name = path.substr(m_prefix.size());
  // Lookup is by key only: a name with "../" or any path not loaded simply gets 404.
  if (name.empty()) name = "index.html";
  auto it = m_files.find(name);
  if (it == m_files.end()) {
    reply(TextResponse(404, "not found\n"));
    return true;
  }
  const File& file = it->second;
  const bool gzip = !file.gzipped.empty() && AcceptsGzip(request.acceptEncoding);
  // The gzipped form is another representation: its own tag.
  const std::string etag = gzip ? file.etag.substr(0, file.etag.size() - 1) + "-gz\"" : file.etag;
  HttpResponse r;
  r.contentType = file.contentType;
  r.headers.emplace_back("ETag", etag);
  r.headers.emplace_back("Cache-Control", file.cacheControl);
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // Vary goes out whenever a gzipped form exists, even with the plain body, because the choice
  // depends on Accept-Encoding.
  if (!file.gzipped.empty()) r.headers.emplace_back("Vary", "Accept-Encoding");
  // A 304 keeps the tag and caching headers but carries no body and no Content-Encoding.
  if (Matches(request.ifNoneMatch, etag)) {
    r.status = 304;
  } else {
    if (gzip) r.headers.emplace_back("Content-Encoding", "gzip");
    r.body = gzip ? file.gzipped : file.body;
  }
  reply(std::move(r));
  return true;
}

}  // namespace score_server
