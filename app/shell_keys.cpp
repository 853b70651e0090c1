#include "app/shell_keys.h"

#include "app/dispatch.h"
#include "app/player_settings.h"
#include "data/manifest.h"
#include "menu/intro.h"
#include "puzzle/level.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

enum : int {
  LEVEL_KEY_MUSIC_STEP = 0,   // a step of the music, heard at the music's new level
  LEVEL_KEY_MASTER_STEP = 1,  // a step of everything, heard at the new master level
  LEVEL_KEY_END = 2,          // off or the top: the level goes no further
};

// Loaded at the first level key, so that a player who never presses one loads nothing.
bool LevelKeySoundsReady() {
  if (g_levelKeySounds[LEVEL_KEY_END] != 0) return true;
  static const char* const kFiles[LEVEL_KEY_SOUND_COUNT] = {
      LEVEL_STEP_SOUND_FILE, LEVEL_STEP_SOUND_FILE, LEVEL_END_SOUND_FILE};
  if (!LoadSoundSet(g_levelKeySounds, kFiles, LEVEL_KEY_SOUND_COUNT)) return false;
  SetSoundCategory(g_levelKeySounds[LEVEL_KEY_MUSIC_STEP], plat::SoundCategory::kMusic);
  return true;
}

void Acknowledge(int sound) {
  if (!LevelKeySoundsReady()) return;
  for (SoundBuffer s : g_levelKeySounds) StopSound(s);
  PlayOnce(g_levelKeySounds[sound], plat::PAN_CENTER, plat::VOLUME_FULL);
}

// Moves one level a step and says so: the end sound at off or the top; otherwise the
// running loop is heard at its new level, or else a short step.
void Step(int32_t* level, int direction, int32_t top, bool music) {
  *level = StepLevel(*level, direction, top);
  if (music) SetMusicLevel(*level);
  else SetMasterLevel(*level);
  SavePlayerSettings();
  if (*level == LEVEL_OFF || *level == top) Acknowledge(LEVEL_KEY_END);
  else if (!IsMusicPlaying()) Acknowledge(music ? LEVEL_KEY_MUSIC_STEP : LEVEL_KEY_MASTER_STEP);
}

// Moves the speaking rate a step and says the new rate's name at that rate, cutting off
// what was being said, so that the change is heard at once; past either end, the end
// sound. Only speech changes pace.
void StepSpeakingRate(int direction) {
  const int32_t rate = g_speakingRate + direction;
  if (rate < 0 || rate >= SPEAKING_RATE_COUNT) {
    Acknowledge(LEVEL_KEY_END);
    return;
  }
  g_speakingRate = rate;
  SavePlayerSettings();
  if (g_rateKeySounds[0] == 0 &&
      !LoadSoundSet(g_rateKeySounds, RATE_KEY_SOUND_FILES, RATE_KEY_SOUND_COUNT))
    return;
  CutHelp();  // muted, it would keep the screens waiting in silence
  MuteSpeech();
  PlayOnce(g_rateKeySounds[rate], plat::PAN_CENTER, plat::VOLUME_FULL);
}

int HelpForMode(int32_t mode) {
  switch (mode) {
    case MODE_INTRO: return HELP_INTRO;
    case MODE_MENU: return HELP_MENU;
    case MODE_LEVEL: return HELP_LEVEL;
    case MODE_LEVEL_END: return HELP_LEVEL_END;
    case MODE_FINAL_SCORE: return HELP_FINAL_SCORE;
    case MODE_BEST_SCORES: return HELP_BEST_SCORES;
    case MODE_LEARN: return HELP_LEARN;
    case MODE_SPEAKER_TEST: return HELP_SPEAKER_TEST;
    case MODE_SEND_SCORE: return HELP_SEND_SCORE;
    default: return -1;
  }
}

// Loaded at the first F1 and kept to the end: a player who asks once asks again.
bool HelpSoundsReady() {
  return g_helpSounds[0] != 0 || LoadSoundSet(g_helpSounds, HELP_SOUND_FILES, HELP_SOUND_COUNT);
}

void SayHelpAgain() {
  if (g_helpShown < 0 || g_helpSounds[g_helpShown] == 0) return;
  MuteSpeech();  // what was being said, an earlier help included
  PlayOnce(g_helpSounds[g_helpShown], plat::PAN_CENTER, plat::VOLUME_FULL);
}

void SayHelp() {
  const int help = HelpForMode(g_mode);
  if (help < 0 || !HelpSoundsReady()) return;
  g_helpShown = help;
  g_repeatLast = SayHelpAgain;
  SayHelpAgain();
}

void SayAgain() {
  CutHelp();  // the help again, when it was the last thing said, starts from its beginning
  if (g_mode == MODE_LEVEL) {
    PlayCursorCell();  // as Enter does
  } else if (g_mode == MODE_INTRO) {
    RestartIntro();
  } else if (g_repeatLast) {
    g_repeatLast();
  }
}

// Says what the player asked for and notes what that starts: the screens wait on it.
void SayForPlayer(void (*say)()) {
  BeginNotingStarts();
  say();
  EndNotingStarts();
}

// Held ticks go to the level only: any other screen needs just the next one.
void GiveHeldTicks() {
  int32_t held = g_heldLevelTicks;
  g_heldLevelTicks = 0;
  while (held-- > 0 && g_mode == MODE_LEVEL && g_tickEnabled != 0) DispatchTick();
}

}  // namespace

void CutHelp() {
  for (SoundBuffer help : g_helpSounds)
    if (IsPlaying(help)) StopSound(help);
}

bool TickWaitsForPlayersSpeech() {
  if (IsNotedSoundPlaying()) {
    if (g_mode == MODE_LEVEL && g_tickEnabled != 0) ++g_heldLevelTicks;
    return true;
  }
  ForgetNotedSounds();
  GiveHeldTicks();
  return false;
}

void EndPlayersSpeechForKey() {
  CutHelp();
  ForgetNotedSounds();
  GiveHeldTicks();
}

bool IsShellKey(int vk) {
  return vk == plat::VK_F1 || vk == plat::VK_F2 || vk == plat::VK_PRIOR || vk == plat::VK_NEXT ||
         vk == plat::VK_F5 || vk == plat::VK_F6 || vk == plat::VK_F7 || vk == plat::VK_F8;
}

void HandleShellKey(int vk) {
  if (!g_soundDevice) return;  // nothing to hear, nothing to change
  switch (vk) {
    case plat::VK_F1:
      SayForPlayer(SayHelp);
      return;
    case plat::VK_F2:
      SayForPlayer(SayAgain);
      return;
    case plat::VK_NEXT:
      Step(&g_musicLevel, -1, MUSIC_LEVEL_TOP, true);
      return;
    case plat::VK_PRIOR:
      Step(&g_musicLevel, +1, MUSIC_LEVEL_TOP, true);
      return;
    case plat::VK_F5:
      StepSpeakingRate(-1);
      return;
    case plat::VK_F6:
      StepSpeakingRate(+1);
      return;
    case plat::VK_F7:
      Step(&g_masterLevel, -1, MASTER_LEVEL_TOP, false);
      return;
    case plat::VK_F8:
      Step(&g_masterLevel, +1, MASTER_LEVEL_TOP, false);
      return;
    default:
      return;
  }
}
