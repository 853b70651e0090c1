// The reference score server run in-process on a free loopback port, for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/score_server/http_server.h"
#include "tools/score_server/rate_limit.h"
#include "tools/score_server/score_routes.h"
#include "tools/score_server/score_store.h"

namespace testing_support {

class ScoreServerRunner {
 public:
  ~ScoreServerRunner() { Stop(); }

  // Opens db (a file path or a postgresql:// URL) and starts listening on 127.0.0.1 at a
  // port of the system's choosing; maxPerMinute 0 takes any number of submissions;
  // trustedProxies as --trusted-proxy takes them. false when any fails.
  bool Start(const std::string& db, int maxPerMinute = 0,
             const std::vector<std::string>& trustedProxies = {});
  void Stop();

  int Port() const { return m_server ? m_server->Port() : 0; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()); }
  score_server::ScoreStore& Store() { return *m_store; }

 private:
  std::unique_ptr<score_server::ScoreStore> m_store;
  std::unique_ptr<score_server::RateLimiter> m_limiter;
  score_server::TrustedProxies m_proxies;
  std::unique_ptr<score_server::ScoreRoutes> m_routes;
  std::unique_ptr<score_server::HttpServer> m_server;
};

// A fresh database path in a folder of this process's own, removed when it ends.
std::string FreshDatabasePath(const std::string& name);

}  // namespace testing_support
