// chimebox-score-server: the reference score server the game submits to.
//
//   chimebox-score-server [--listen HOST:PORT] [--db FILE|postgresql://...]
//                         [--max-per-minute N] [--threads N] [--trusted-proxy ADDR]... [--web DIR]
//
// Listens on 127.0.0.1:8765 and keeps scores in ./chimebox-scores.db unless told otherwise.
// Port 0 takes any free port; the address in use is printed on the first line of output.
// SIGINT or SIGTERM stops it cleanly, after committing the submissions it has received.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tools/score_server/http_server.h"
#include "tools/score_server/rate_limit.h"
#include "tools/score_server/score_routes.h"
#include "tools/score_server/static_files.h"
#include "tools/score_server/score_store.h"

namespace {

const char kUsage[] =
    "usage: chimebox-score-server [--listen HOST:PORT] [--db FILE|URL] [--max-per-minute N]\n"
    "                             [--threads N] [--trusted-proxy ADDR]... [--web DIR]\n"
    "  --listen HOST:PORT    address to listen on (default 127.0.0.1:8765; port 0: any free port)\n"
    "  --db FILE             SQLite database of the scores (default chimebox-scores.db)\n"
    "  --db postgresql://... a PostgreSQL database, which any number of servers may share\n"
    "  --max-per-minute N    submissions taken from one address a minute (default 10; 0: no limit)\n"
    "  --threads N           connection threads (default: one per processor)\n"
    "  --trusted-proxy ADDR  a reverse proxy (address or CIDR range; repeatable) whose\n"
    "                        X-Forwarded-For names the client the rate limit counts\n"
    "  --web DIR             serve the game's browser build (DIR) at /chimebox/play/\n";

// Splits at the last colon, so an IPv6 address keeps its own colons. It needs a host before the
// colon and one to five digits after it: "[::1]:0" gives host ::1 and port 0.
bool SplitHostPort(const std::string& text, std::string* host, int* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string portText = text.substr(colon + 1);
  if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  // Five digits at most, so atoi cannot overflow, and only the 65535 bound needs checking.
  int value = std::atoi(portText.c_str());
  if (value > 65535) return false;
  *host = text.substr(0, colon);
  // "[::1]:8765" names an IPv6 address.
  if (host->size() >= 2 && host->front() == '[' && host->back() == ']') {
    *host = host->substr(1, host->size() - 2);
  }
  *port = value;
  return true;
}

// Accepts one to six digits up to max. Zero passes here; a caller that needs a positive count
// checks that itself.
bool ParseCount(const std::string& text, int max, int* value) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  *value = std::atoi(text.c_str());
  return *value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 8765;
  std::string db = "chimebox-scores.db";
  int maxPerMinute = score_server::DEFAULT_MAX_PER_MINUTE;
  score_server::HttpLimits limits;
  score_server::TrustedProxies proxies;
  std::string webFolder;
  // Every option other than help takes a value, so each one consumes the next argument.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A final option with no value is a usage error, with exit status 2 like any other.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "chimebox-score-server: %s needs a value\n%s", arg.c_str(), kUsage);
      return 2;
    }
    std::string value = argv[++i];
    bool ok = true;
    if (arg == "--listen") {
      ok = SplitHostPort(value, &host, &port);
    } else if (arg == "--db") {
      db = value;
    } else if (arg == "--max-per-minute") {
      ok = ParseCount(value, 1000000, &maxPerMinute);
    } else if (arg == "--trusted-proxy") {
      ok = proxies.Add(value);
    } else if (arg == "--web") {
      webFolder = value;
    } else if (arg == "--threads") {
      // Zero is refused here, though HttpLimits would read 0 as one thread per processor.
      ok = ParseCount(value, 256, &limits.threads) && limits.threads > 0;
    } else {
      std::fprintf(stderr, "chimebox-score-server: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "chimebox-score-server: bad value for %s: '%s'\n", arg.c_str(),
                   value.c_str());
      return 2;
    }
  }

  // Stop signals are taken by sigwait below, not by a handler; threads started later
  // inherit the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  // On failure, error holds the reason and store is null.
  std::unique_ptr<score_server::ScoreStore> store = score_server::OpenScoreStore(db, &error);
  if (!store) {
    // The URL may carry a password: name the back end, not the address.
    std::fprintf(stderr, "chimebox-score-server: %s: %s\n",
                 score_server::IsPostgresUrl(db) ? "PostgreSQL" : db.c_str(), error.c_str());
    return 1;
  }
  std::unique_ptr<score_server::StaticFiles> web;
  if (!webFolder.empty()) {
    web = score_server::StaticFiles::Load(webFolder, "/chimebox/play/", &error);
    if (!web) {
      std::fprintf(stderr, "chimebox-score-server: --web: %s\n", error.c_str());
      return 1;
    }
  }
  score_server::RateLimiter limiter(maxPerMinute);
  score_server::ScoreRoutes routes(*store, limiter, proxies);
  // Static files are tried first; a request they do not claim goes to the score routes.
  score_server::HttpServer server(
      [&routes, &web](const score_server::HttpRequest& req, score_server::Reply reply) {
        if (web && web->Handle(req, reply)) return;
        routes.Handle(req, std::move(reply));
      },
      limits);
  if (!server.Start(host, port, &error)) {
    std::fprintf(stderr, "chimebox-score-server: %s\n", error.c_str());
    return 1;
  }
  // Prints the port actually bound, so with port 0 it shows the one chosen; host is printed as
  // given.
  std::printf("listening on %s:%d\n", host.c_str(), server.Port());
  std::fflush(stdout);

  int signal = 0;
  // Blocks the main thread until SIGINT or SIGTERM arrives.
  sigwait(&stopSignals, &signal);
  // The server stops first, so no new submission reaches the store while it closes.
  server.Stop();
  store.reset();  // commits what was received
  return 0;
}
