#include "app/shell_keys.h"

#include "app/player_settings.h"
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

}  // namespace

bool IsShellKey(int vk) { return vk == VK_PRIOR || vk == VK_NEXT || vk == VK_F7 || vk == VK_F8; }

void HandleShellKey(int vk) {
  if (!g_soundDevice) return;  // nothing to hear, nothing to change
  switch (vk) {
    case VK_NEXT:
      Step(&g_musicLevel, -1, MUSIC_LEVEL_TOP, true);
      return;
    case VK_PRIOR:
      Step(&g_musicLevel, +1, MUSIC_LEVEL_TOP, true);
      return;
    case VK_F7:
      Step(&g_masterLevel, -1, MASTER_LEVEL_TOP, false);
      return;
    case VK_F8:
      Step(&g_masterLevel, +1, MASTER_LEVEL_TOP, false);
      return;
    default:
      return;
  }
}
