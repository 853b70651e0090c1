// The program in a browser: the game on the browser's platform, started by the page once a
// key has unlocked its sound.
#define SDL_MAIN_HANDLED
#include "app/app.h"
#include "platform/web/web_platform.h"

int main() {
  auto* platform = new plat::WebPlatform();
  plat::g_platform = platform;
  const int status = RunChimebox();
  plat::g_platform = nullptr;
  delete platform;
  return status;
}
