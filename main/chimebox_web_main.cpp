// The program in a browser: the game on the browser's platform. The page runs it as soon
// as it has loaded; the game starts once the introduction at the player's speaking rate is
// here and a key has unlocked the page's sound.
#define SDL_MAIN_HANDLED
#include "app/app.h"
#include "app/startup.h"
#include "data/manifest.h"
#include "platform/web/web_platform.h"
#include "state/game_state.h"

int main() {
  auto* platform = new plat::WebPlatform();
  plat::g_platform = platform;
  const std::string intro = IntroFileAtPlayersRate();
  platform->WaitForStartKey(intro, SPEAKING_RATES[g_speakingRate].mark);
  const int status = RunChimebox();
  plat::g_platform = nullptr;
  delete platform;
  return status;
}
