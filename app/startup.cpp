#include "app/startup.h"

#include "app/player_settings.h"
#include "data/manifest.h"

#include "menu/intro.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "puzzle/board.h"
#include "scores/spoken_numbers.h"
#include "state/game_state.h"

// The introduction first, then the sounds that live for the whole run, loaded while it
// plays: the player hears the game as soon as the device is open, however slow the disk
// or the network. No key is handled before this returns, so a Control at the first chance
// still finds the menu's sounds loaded.
bool InitGameSystems() {
  SeedRandom(plat::g_platform->WallClockSeconds());
  StartIntroOnce();
  if (!LoadMenuSounds() || !LoadScoreSounds()) {
    // The reduced state after a failed stage: silent until the message is dismissed, then
    // the first paint starts the introduction, as after any other failure of the stage.
    StopSound(g_introSound);
    ReleaseSound(g_introSound);
    g_introStarted = false;
    return false;
  }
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
  ReleaseSoundSet(g_rateKeySounds, RATE_KEY_SOUND_COUNT);
}

void StartIntroOnce() {
  if (!g_windowReady || g_introStarted) return;
  g_introStarted = true;
  // A Control handled before the first paint of a failed start-up has already taken the
  // game to the menu, and the introduction would then speak over it with no key left
  // that stops it.
  if (g_mode == MODE_INTRO) StartIntro();
}

std::string IntroFileAtPlayersRate() {
  LoadPlayerSettings();
  bool installed;
  return plat::g_platform->GameDataFolder(&installed) + AtSpeakingRate(INTRO_SOUND_FILE, g_speakingRate);
}
