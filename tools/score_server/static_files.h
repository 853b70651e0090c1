// The browser build of the game, served under a prefix (/chimebox/play/) from one folder
// (`--web DIR`): every regular file read into memory at start, so that a request names a
// key in a table and never a path on the disk. A file X.gz beside X is X gzipped, sent to
// clients that take gzip. Every answer carries its type, an ETag (answered 304 when the
// client has it) and a caching rule: names carrying a content hash
// (name.0123abcd.ext) never change, the others are checked again on each use.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "tools/score_server/http_server.h"

namespace score_server {

constexpr size_t MAX_WEB_FOLDER_BYTES = 512u << 20;

class StaticFiles {
 public:
  // Reads folder whole; null with the reason when it cannot be read, holds no index.html,
  // or is larger than MAX_WEB_FOLDER_BYTES.
  static std::unique_ptr<StaticFiles> Load(const std::string& folder, const std::string& prefix,
                                           std::string* error);

  // Answers a request under the prefix (and the prefix without its slash) and returns
  // true; false, without answering, for any other path.
  bool Handle(const HttpRequest& request, const Reply& reply) const;

 private:
  struct File {
    std::string contentType;
    std::string etag;
    std::string cacheControl;
    std::string body;
    std::string gzipped;  // empty: no gzipped form
  };
  explicit StaticFiles(std::string prefix) : m_prefix(std::move(prefix)) {}

  std::string m_prefix;  // ends in '/'
  std::map<std::string, File> m_files;  // by name inside the folder, '/' between folders
};

// Whether an Accept-Encoding value takes gzip (named, or '*', with a quality above 0).
bool AcceptsGzip(const std::string& acceptEncoding);

}  // namespace score_server
