/*
 * Runs the spoken main menu. The arrow keys move a selection over entries 1 and 4 to 9, and each
 * move announces the entry from the slot of the same number. Enter sets g_mode and then starts
 * that screen; a screen whose start reports failure puts g_mode back to the menu. The background
 * loop is stopped only when a level starts or the program is to end.
 */
#include "menu/menu.h"

#include "menu/learn.h"
#include "menu/speaker_test.h"
#include "platform/platform.h"
#include "puzzle/level.h"
#include "scores/announcements.h"
#include "scores/send_score.h"
#include "scores/spoken_numbers.h"
#include "state/game_state.h"

namespace {

void StepUp() {
  g_menuItem = g_menuItem - 1;
  // Entries 2 and 3 are skipped. From 4, Up lands on 1; from 1 it reaches 0 and wraps to 9; from
  // the prompt it reaches -1 and becomes 1.
  if (g_menuItem == 2 || g_menuItem == 3) g_menuItem = 1;
  if (g_menuItem < 0) g_menuItem = 1;
  else if (g_menuItem < 1) g_menuItem = 9;
}

void StepDown() {
  g_menuItem = g_menuItem + 1;
  // From 1, Down jumps to 4; from 9 it wraps to 1; from the prompt it reaches 1.
  if (g_menuItem == 2 || g_menuItem == 3) g_menuItem = 4;
  if (g_menuItem > 9) g_menuItem = 1;
}

void Choose() {
  // Enter during the opening prompt starts the game, as if entry 1 were selected.
  if (g_menuItem == MENU_PROMPT) g_menuItem = MENU_START_GAME;
  switch (g_menuItem) {
    case MENU_START_GAME:
      StopMenuPrompts();
      StopMenuBackground();
      g_mode = MODE_LEVEL;
      if (!StartLevel()) {
        g_mode = MODE_MENU;
        ReturnToMenu();
      }
      return;
    case MENU_TEST_SPEAKERS:
      g_mode = MODE_SPEAKER_TEST;
      StopMenuPrompts();
      if (!RunSpeakerTest()) g_mode = MODE_MENU;
      return;
    case MENU_LEARN_SOUNDS:
      g_mode = MODE_LEARN;
      StopMenuPrompts();
      if (!StartLearn()) g_mode = MODE_MENU;
      return;
    case MENU_FINAL_SCORE:
      g_mode = MODE_FINAL_SCORE;
      StopMenuPrompts();
      StartScoreAnnouncement(ANNOUNCE_FINAL_SCORE);
      return;
    case MENU_VIEW_TOP_10:
      g_mode = MODE_BEST_SCORES;
      StopMenuPrompts();
      StartScoreAnnouncement(ANNOUNCE_BEST_SCORES);
      return;
    case MENU_SEND_SCORE:
      // Nothing to send: said over the menu, which stays as it is.
      if (g_lastScore == 0) {
        SayNotEnough();
        return;
      }
      g_mode = MODE_SEND_SCORE;
      StopMenuPrompts();
      if (!StartSendScore()) g_mode = MODE_MENU;
      return;
    default:
      return;
  }
}

}  // namespace

int LoadMenuSounds() { return LoadSoundSet(g_menuSounds, MENU_SOUND_FILES, MENU_SOUND_COUNT); }

void ReleaseMenuSounds() { ReleaseSoundSet(g_menuSounds, MENU_SOUND_COUNT); }

void StopMenuPrompts() {
  // Background slot 10 is left playing; slot 11, the second background, is stopped along with the
  // prompts.
  for (int slot = 0; slot < MENU_SOUND_COUNT; ++slot)
    if (slot != MENU_SOUND_BACKGROUND) StopSound(g_menuSounds[slot]);
}

void StopMenuBackground() { StopSound(g_menuSounds[MENU_SOUND_BACKGROUND]); }

void AnnounceMenuItem() {
  g_repeatLast = AnnounceMenuItem;
  StopMenuPrompts();
  PlayOnce(g_menuSounds[g_menuItem], plat::PAN_CENTER, plat::VOLUME_FULL);
}

int MenuKey(int vk) {
  switch (vk) {
    case plat::VK_RETURN:
      if (g_menuItem == MENU_QUIT) {
        StopMenuPrompts();
        StopMenuBackground();
        return 0;
      }
      Choose();
      return 1;
    case plat::VK_ESCAPE:
      StopMenuPrompts();
      StopMenuBackground();
      return 0;
    case plat::VK_UP:
      StepUp();
      AnnounceMenuItem();
      return 1;
    case plat::VK_DOWN:
      StepDown();
      AnnounceMenuItem();
      return 1;
    default:
      return 1;
  }
}

void MenuTick() {
  if (IsPlaying(g_menuSounds[MENU_SOUND_PROMPT])) return;
  // The step happens once per setting of g_tickEnabled, and only while the prompt is still
  // selected. An arrow key pressed during the prompt therefore cancels it.
  if (g_tickEnabled == 0) return;
  if (g_menuItem != MENU_PROMPT) return;
  g_tickEnabled = 0;
  g_menuItem = MENU_START_GAME;
  AnnounceMenuItem();
}

void ReturnToMenu() {
  g_mode = MODE_MENU;
  SoundBuffer background = g_menuSounds[MENU_SOUND_BACKGROUND];
  // Starts the loop only when it is loaded and not already looping, so returning never restarts it
  // from the top.
  if (background != 0 && !IsLooping(background))
    PlayLooped(background, plat::PAN_CENTER, plat::VOLUME_FULL);
  AnnounceMenuItem();
}
