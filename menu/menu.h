// The spoken main menu, the hub every screen returns to.
#pragma once

#include <cstdint>

#include "sound/sound.h"

enum : int32_t {
  MENU_PROMPT = 0,         // the menu has just started; nothing selected yet
  MENU_START_GAME = 1,
  MENU_TEST_SPEAKERS = 4,
  MENU_LEARN_SOUNDS = 5,
  MENU_FINAL_SCORE = 6,
  MENU_VIEW_TOP_10 = 7,
  MENU_SEND_SCORE = 8,
  MENU_QUIT = 9,
};

constexpr int MENU_SOUND_PROMPT = 0;
constexpr int MENU_SOUND_BACKGROUND = 10;


// Slot n holds the announcement of entry n. Entries 2 and 3 do not exist, but their
// slots (and a second background) are loaded like the others.
inline constexpr const char* MENU_SOUND_FILES[MENU_SOUND_COUNT] = {
    "menu\\arrows.vgz",          "menu\\start_game.vgz",    "menu\\start_game.vgz",
    "menu\\start_game.vgz",      "menu\\test_speakers.vgz", "menu\\learn_game_sounds.vgz",
    "menu\\final_score.vgz",     "menu\\view_top_10.vgz",   "menu\\send_score.vgz",
    "menu\\quit.vgz",            "menu\\bgrn.vgz",          "menu\\bgrn.vgz",
};

int LoadMenuSounds();
void ReleaseMenuSounds();
void StopMenuPrompts();
void StopMenuBackground();
void AnnounceMenuItem();
int MenuKey(int vk);  // 0 when the program is to end
void MenuTick();
void ReturnToMenu();
