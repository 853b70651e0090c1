#include "app/startup.h"

#include "menu/intro.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "puzzle/board.h"
#include "scores/spoken_numbers.h"
#include "state/game_state.h"

bool InitGameSystems() {
  SeedRandom(plat::g_platform->WallClockSeconds());
  if (!LoadMenuSounds()) return false;
  if (!LoadScoreSounds()) return false;
  g_startupDone = true;
  g_mode = MODE_INTRO;
  g_tickEnabled = 1;
  return true;
}

void ReleaseGameSounds() {
  ReleaseMenuSounds();
  ReleaseScoreSounds();
  ReleaseSoundSet(g_levelKeySounds, LEVEL_KEY_SOUND_COUNT);
  ReleaseSoundSet(g_helpSounds, HELP_SOUND_COUNT);
}

// A Control handled before the first paint has already taken the game to the menu, and
// the introduction would then speak over it with no key left that stops it.
void StartIntroOnFirstPaint() {
  if (g_mode == MODE_INTRO) StartIntro();
}
