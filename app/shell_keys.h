// Keys that are the player's own rather than a screen's: taken by the shell before the
// dispatch, in every screen and while the About box is open, and never seen by a screen.
#pragma once

#include "platform/platform.h"
#include "state/game_state.h"

// What the level keys play: a step, and the end of the range.
inline constexpr const char* LEVEL_STEP_SOUND_FILE = "game\\level_step.vgz";
inline constexpr const char* LEVEL_END_SOUND_FILE = "game\\level_end.vgz";
// What the rate keys say: the name of the new rate, at that rate.
inline constexpr const char* RATE_KEY_SOUND_FILES[RATE_KEY_SOUND_COUNT] = {
    "game\\rate_normal.vgz", "game\\rate_faster.vgz", "game\\rate_fastest.vgz"};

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

// What F1 and F2 start is heard whole: while it plays, the screens' ticks wait, so that
// nothing the game says by itself starts over it, and the screens go on afterwards as they
// would have. The level's tick is its clock: its ticks are counted meanwhile and given to it
// the moment the wait ends, so the player's time loses nothing.
bool TickWaitsForPlayersSpeech();  // at every tick, before the dispatch
// Before a key press goes to a screen: the help is cut at once and the wait ends.
void EndPlayersSpeechForKey();
// Stops the help wherever it is (muted or heard).
void CutHelp();
