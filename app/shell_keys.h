// Keys that are the player's own rather than a screen's: taken by the shell before the
// dispatch, in every screen and while the About box is open, and never seen by a screen.
#pragma once

#include "platform/platform.h"
#include "state/game_state.h"

// What the level keys play: a step, and the end of the range.
inline constexpr const char* LEVEL_STEP_SOUND_FILE = "game\\level_step.vgz";
inline constexpr const char* LEVEL_END_SOUND_FILE = "game\\level_end.vgz";

// The keys of each screen, spoken by F1.
enum : int {
  HELP_INTRO, HELP_MENU, HELP_LEVEL, HELP_LEVEL_END, HELP_FINAL_SCORE, HELP_BEST_SCORES,
  HELP_LEARN, HELP_SPEAKER_TEST, HELP_SEND_SCORE,
};
inline constexpr const char* HELP_SOUND_FILES[HELP_SOUND_COUNT] = {
    "help\\intro.vgz",      "help\\menu.vgz",        "help\\level.vgz",
    "help\\level_end.vgz",  "help\\final_score.vgz", "help\\best_scores.vgz",
    "help\\learn.vgz",      "help\\speaker_test.vgz", "help\\send_score.vgz",
};

// True when vk is a shell key; a press has then been handled.
bool IsShellKey(int vk);
void HandleShellKey(int vk);
