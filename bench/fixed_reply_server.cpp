// The score server's HTTP layer answering every page with a fixed text and touching no
// database: the ceiling that bench/score_server_load.sh sets the real server beside.
//
//   fixed_reply_server [--threads N]     prints "listening on 127.0.0.1:PORT"
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/score_server/http_server.h"

int main(int argc, char** argv) {
  score_server::HttpLimits limits;
  if (argc == 3 && std::strcmp(argv[1], "--threads") == 0) limits.threads = std::atoi(argv[2]);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  score_server::HttpServer server(
      [](const score_server::HttpRequest& req, score_server::Reply reply) {
        // The same replies as the real pages: "stored" for a submission, a place otherwise.
        reply(score_server::TextResponse(200, req.path == "/chimebox/top1.php" ? "stored\n" : "3"));
      },
      limits);
  std::string error;
  if (!server.Start("127.0.0.1", 0, &error)) {
    std::fprintf(stderr, "fixed_reply_server: %s\n", error.c_str());
    return 1;
  }
  std::printf("listening on 127.0.0.1:%d\n", server.Port());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  return 0;
}
