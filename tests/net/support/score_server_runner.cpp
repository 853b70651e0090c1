#include "tests/net/support/score_server_runner.h"

#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testing_support {

bool ScoreServerRunner::Start(const std::string& db, int maxPerMinute,
                              const std::vector<std::string>& trustedProxies) {
  Stop();
  m_proxies = score_server::TrustedProxies();
  for (const std::string& proxy : trustedProxies) {
    if (!m_proxies.Add(proxy)) {
      ADD_FAILURE() << "unreadable proxy address " << proxy;
      return false;
    }
  }
  std::string error;
  m_store = score_server::OpenScoreStore(db, &error);
  if (!m_store) {
    ADD_FAILURE() << error;
    return false;
  }
  m_limiter = std::make_unique<score_server::RateLimiter>(maxPerMinute);
  m_routes = std::make_unique<score_server::ScoreRoutes>(*m_store, *m_limiter, m_proxies);
  score_server::HttpLimits limits;
  limits.threads = 2;
  m_server = std::make_unique<score_server::HttpServer>(
      [routes = m_routes.get()](const score_server::HttpRequest& req, score_server::Reply reply) {
        routes->Handle(req, std::move(reply));
      },
      limits);
  if (!m_server->Start("127.0.0.1", 0, &error)) {
    ADD_FAILURE() << error;
    return false;
  }
  return true;
}

void ScoreServerRunner::Stop() {
  m_server.reset();
  m_routes.reset();
  m_limiter.reset();
  m_store.reset();
}

namespace {

// The databases of this process's tests live in a folder made for it and removed with the
// process: a fixed name in the shared temporary folder would be met by a second run at
// once, and one left by root cannot be used by anyone else.
const std::string& ProcessFolder() {
  static const struct Folder {
    std::string path;
    Folder() {
      std::string pattern = ::testing::TempDir() + "chimebox-net-XXXXXX";
      if (!mkdtemp(pattern.data())) std::abort();
      path = pattern + "/";
    }
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } folder;
  return folder.path;
}

}  // namespace

std::string FreshDatabasePath(const std::string& name) {
  std::string path = ProcessFolder() + name + ".db";
  for (const char* suffix : {"", "-wal", "-shm", ".lock"}) std::remove((path + suffix).c_str());
  return path;
}

}  // namespace testing_support
