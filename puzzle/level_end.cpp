#include "puzzle/level_end.h"

#include "platform/platform.h"
#include "scores/announcements.h"
#include "scores/spoken_numbers.h"
#include "state/game_state.h"

namespace {

void GoToFinalScore() {
  ReleaseSound(g_gameOverSound);
  g_mode = MODE_FINAL_SCORE;
  StartScoreAnnouncement(ANNOUNCE_FINAL_SCORE);
}

void SayGameOverAgain() {
  if (g_gameOverSound) PlayOnce(g_gameOverSound, plat::PAN_CENTER, plat::VOLUME_FULL);
}

}  // namespace

// Without the announcement the tick keeps the value the level left, and only Control (or a
// tick, if it is on) leads on to the score.
void SayGameOver() {
  g_gameOverSound = LoadSound(GAME_OVER_SOUND_FILE);
  if (!g_gameOverSound) return;
  g_repeatLast = SayGameOverAgain;
  PlayOnce(g_gameOverSound, plat::PAN_CENTER, plat::VOLUME_FULL);
  g_tickEnabled = 1;
}

int LevelEndKeyDown(int vk) {
  if (vk == plat::VK_CONTROL) GoToFinalScore();  // releasing the sound silences it
  return 1;
}

void LevelEndTick() {
  if (IsPlaying(g_gameOverSound)) return;
  g_tickEnabled = 0;
  GoToFinalScore();
}
