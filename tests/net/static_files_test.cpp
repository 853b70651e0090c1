// The browser build served by the score server (--web): what a browser needs to run it
// (types, gzip, caching, revalidation), and that no request reaches a file outside the folder.
#include "tools/score_server/static_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using score_server::HttpRequest;
using score_server::HttpResponse;
using score_server::StaticFiles;

// Returns the first header whose name matches exactly, case included, or "" when there is none, so
// tests can check that a header is absent.
std::string Header(const HttpResponse& r, const std::string& name) {
  for (const auto& h : r.headers)
    if (h.first == name) return h.second;
  return "";
}

// Each test gets a throwaway site: a web folder with the page, a plain and a pre-gzipped script, a
// plain and a hash-named wasm, and a nested data file. One level above sits a secret file that a
// symlink inside points to.
class StaticFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the pattern must be a writable array, and it is read
    // back as the folder's path.
    char pattern[] = "/tmp/chimebox-static-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_web = m_root + "/web";
    mkdir(m_web.c_str(), 0755);
    mkdir((m_web + "/data").c_str(), 0755);
    mkdir((m_web + "/data/menu").c_str(), 0755);
    Write(m_web + "/index.html", "<!DOCTYPE html><title>Chimebox</title>");
    Write(m_web + "/chimebox.js", "plain js");
    Write(m_web + "/chimebox.js.gz", "gzipped js");
    Write(m_web + "/chimebox.wasm", std::string("\0asm", 4));
    Write(m_web + "/chimebox.0123abcd.wasm", "hashed");
    Write(m_web + "/data/menu/1.vgz", std::string("\x1f\x8b", 2));
    // secret.txt lies in m_root, outside m_web, so link.txt leads out of the served folder; the
    // escape test relies on this.
    Write(m_root + "/secret.txt", "outside");
    ASSERT_EQ(symlink((m_root + "/secret.txt").c_str(), (m_web + "/link.txt").c_str()), 0);
  }
  // Removes the whole tree, secret and symlink included; the quotes keep the path a single shell
  // word.
  void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // Status starts at 0, so a request that is claimed but never answered fails its status check.
  // Handle must return true, meaning the route took the path.
  HttpResponse Get(const StaticFiles& files, const std::string& path,
                   const std::string& acceptEncoding = "", const std::string& ifNoneMatch = "") {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.acceptEncoding = acceptEncoding;
    request.ifNoneMatch = ifNoneMatch;
    HttpResponse answer;
    answer.status = 0;
    EXPECT_TRUE(files.Handle(request, [&answer](HttpResponse r) { answer = std::move(r); }));
    return answer;
  }

  std::string m_root;
  std::string m_web;
};

TEST_F(StaticFilesTest, EachFileComesWithItsTypeAndCachingRule) {
  std::string error;
  // The second argument is the address the folder is served under; paths below it map to files in
  // m_web.
  auto files = StaticFiles::Load(m_web, "/chimebox/play/", &error);
  ASSERT_TRUE(files) << error;
  // Only the name with a hash part gets the year-long immutable rule; the page and the plain
  // chimebox.wasm must be revalidated on every use.
  struct Case {
    const char* path;
    const char* type;
    const char* cache;
    std::string body;
  } cases[] = {
      {"/chimebox/play/", "text/html; charset=utf-8", "no-cache", "<!DOCTYPE html><title>Chimebox</title>"},
      {"/chimebox/play/chimebox.wasm", "application/wasm", "no-cache", std::string("\0asm", 4)},
      {"/chimebox/play/chimebox.0123abcd.wasm", "application/wasm",
       "public, max-age=31536000, immutable", "hashed"},
      {"/chimebox/play/chimebox.js", "text/javascript; charset=utf-8", "no-cache", "plain js"},
      {"/chimebox/play/data/menu/1.vgz", "application/octet-stream", "no-cache", std::string("\x1f\x8b", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const HttpResponse r = Get(*files, c.path);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, c.type);
    EXPECT_EQ(Header(r, "Cache-Control"), c.cache);
    EXPECT_EQ(r.body, c.body);
    // No Accept-Encoding was sent, so nothing may come gzip-encoded, not even chimebox.js with its
    // .gz beside it. The .vgz file goes out as plain bytes.
    EXPECT_EQ(Header(r, "Content-Encoding"), "");
  }
  // The folder's address without its slash is sent to the folder.
  const HttpResponse moved = Get(*files, "/chimebox/play");
  EXPECT_EQ(moved.status, 301);
  EXPECT_EQ(Header(moved, "Location"), "/chimebox/play/");
  // Other paths are not this route's.
  HttpRequest other;
  other.path = "/chimebox/top1.php";
  // A path outside the prefix makes Handle return false without ever calling the reply.
  EXPECT_FALSE(files->Handle(other, [](HttpResponse) { ADD_FAILURE() << "answered"; }));
}

TEST_F(StaticFilesTest, GzipGoesOnlyToClientsThatTakeItAndEachFormRevalidatesByItsOwnTag) {
  std::string error;
  auto files = StaticFiles::Load(m_web, "/chimebox/play/", &error);
  ASSERT_TRUE(files) << error;
  const std::string js = "/chimebox/play/chimebox.js";
  const HttpResponse plain = Get(*files, js);
  // gzip is listed without a q value, so it counts as accepted.
  const HttpResponse gzipped = Get(*files, js, "br, gzip, deflate");
  EXPECT_EQ(gzipped.body, "gzipped js");
  EXPECT_EQ(Header(gzipped, "Content-Encoding"), "gzip");
  EXPECT_EQ(Header(gzipped, "Vary"), "Accept-Encoding");
  EXPECT_EQ(Header(plain, "Vary"), "Accept-Encoding");
  // The two forms differ in their bytes and carry different tags.
  EXPECT_NE(Header(plain, "ETag"), Header(gzipped, "ETag"));
  // Each of these refuses gzip: q=0 (also with spaces and as 0.000), identity alone, or no header
  // at all.
  for (const char* refused : {"gzip;q=0", "identity", "deflate, gzip ; q=0.000", ""}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(Get(*files, js, refused).body, "plain js");
  }
  // The wildcard takes gzip.
  EXPECT_EQ(Get(*files, js, "*").body, "gzipped js");

  // If-None-Match may list several tags; matching any one of them gives 304 with an empty body.
  const HttpResponse again = Get(*files, js, "gzip", "\"other\", " + Header(gzipped, "ETag"));
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, "");
  // The plain form's tag does not stand for the gzipped form.
  EXPECT_EQ(Get(*files, js, "gzip", Header(plain, "ETag")).status, 200);
  // With gzip not accepted, the plain form is the one chosen, and its tag matches.
  EXPECT_EQ(Get(*files, js, "", Header(plain, "ETag")).status, 304);
}

TEST_F(StaticFilesTest, NoRequestReachesAFileOutsideTheFolderOrOneNotListed) {
  std::string error;
  auto files = StaticFiles::Load(m_web, "/chimebox/play/", &error);
  ASSERT_TRUE(files) << error;
  // Each path must get 404 and never the secret's text: raw or percent-encoded dot-dot segments, a
  // symlink out, a folder, doubled or trailing slashes, a file used as a folder, backslashes, and
  // a name in the wrong letter case.
  for (const char* path : {"/chimebox/play/../../secret.txt", "/chimebox/play/%2e%2e/secret.txt",
                           "/chimebox/play/link.txt", "/chimebox/play/data/../../secret.txt",
                           "/chimebox/play/data", "/chimebox/play/data/", "/chimebox/play//index.html",
                           "/chimebox/play/index.html/", "/chimebox/play/chimebox.js.gz/x",
                           "/chimebox/play/\\..\\secret.txt", "/chimebox/play/INDEX.HTML"}) {
    SCOPED_TRACE(path);
    const HttpResponse r = Get(*files, path);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body.find("outside"), std::string::npos);
  }
}

TEST_F(StaticFilesTest, AFolderWithoutThePageIsRefusedAtStart) {
  std::string error;
  // Load fails with a message when the folder is missing, and when index.html is missing the
  // message names that file.
  EXPECT_FALSE(StaticFiles::Load(m_root + "/missing", "/chimebox/play/", &error));
  EXPECT_NE(error, "");
  unlink((m_web + "/index.html").c_str());
  EXPECT_FALSE(StaticFiles::Load(m_web, "/chimebox/play/", &error));
  EXPECT_NE(error.find("index.html"), std::string::npos);
}

}  // namespace
