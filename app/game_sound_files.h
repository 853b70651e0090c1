// Every sound file the game loads, screen by screen, from each screen's own table: what the
// game's data must hold. The data builder and the tests hold the manifest against it.
#pragma once

#include "app/app.h"
#include "app/shell_keys.h"
#include "menu/intro.h"
#include "menu/learn.h"
#include "menu/menu.h"
#include "menu/speaker_test.h"
#include "puzzle/level.h"
#include "puzzle/level_end.h"
#include "scores/send_score.h"
#include "scores/spoken_numbers.h"

struct GameSoundTable {
  const char* owner;
  const char* const* names;
  int count;
};

inline constexpr GameSoundTable GAME_SOUND_TABLES[] = {
    {"the introduction", &INTRO_SOUND_FILE, 1},
    {"the farewell", &EXIT_SOUND_FILE, 1},
    {"the About box", &ABOUT_SOUND_FILE, 1},
    {"the level keys", &LEVEL_STEP_SOUND_FILE, 1},
    {"the level keys", &LEVEL_END_SOUND_FILE, 1},
    {"the help of F1", HELP_SOUND_FILES, HELP_SOUND_COUNT},
    {"the menu", MENU_SOUND_FILES, MENU_SOUND_COUNT},
    {"the score words", SCORE_SOUND_FILES, SCORE_SOUND_COUNT},
    {"the speaker test", SPEAKER_TEST_FILES, SPEAKER_TEST_CHANNELS},
    {"the learn screen", LEARN_SOUND_FILES, LEARN_SOUND_COUNT},
    {"a level", LEVEL_SOUND_FILES, LEVEL_SOUND_COUNT},
    {"the end of a level", &GAME_OVER_SOUND_FILE, 1},
    {"score submission", SEND_SOUND_FILES, SEND_SOUND_COUNT},
};
