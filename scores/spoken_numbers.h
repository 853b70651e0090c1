// The recorded score words and the rule that turns a number into a list of them.
#pragma once

#include <cstdint>

#include "sound/sound.h"

enum : int32_t {
  SND_HUNDRED = 28,
  SND_THOUSAND = 29,
  SND_SAY_FINAL_SCORE = 30,
  SND_SCORE_ARROWS = 31,
  SND_YOUR_CURRENT_SCORE = 32,
  SND_SAY_POINTS = 33,
  SND_SAY_LIVES_REMAINING = 34,
  SND_RETURN_TO_MENU = 35,
  SND_MADE_IT = 36,
  SND_NOT_ENOUGH = 37,
};

enum : int {
  ANNOUNCE_FINAL_SCORE = 1,
  ANNOUNCE_BEST_SCORES = 2,
};

constexpr int32_t SAY_END = -1;

// Slots 0..20 say their own number, 21..27 the tens thirty to ninety, then the named words
// from SND_HUNDRED on.
inline constexpr const char* SCORE_SOUND_FILES[SCORE_SOUND_COUNT] = {
    "score\\0.vgz",  "score\\1.vgz",  "score\\2.vgz",  "score\\3.vgz",  "score\\4.vgz",
    "score\\5.vgz",  "score\\6.vgz",  "score\\7.vgz",  "score\\8.vgz",  "score\\9.vgz",
    "score\\10.vgz", "score\\11.vgz", "score\\12.vgz", "score\\13.vgz", "score\\14.vgz",
    "score\\15.vgz", "score\\16.vgz", "score\\17.vgz", "score\\18.vgz", "score\\19.vgz",
    "score\\20.vgz", "score\\30.vgz", "score\\40.vgz", "score\\50.vgz", "score\\60.vgz",
    "score\\70.vgz", "score\\80.vgz", "score\\90.vgz",
    "score\\hundred.vgz",           "score\\thousand.vgz",
    "score\\say_final_score.vgz",   "score\\score_arrows.vgz",
    "score\\your_current_score.vgz", "score\\say_points.vgz",
    "score\\SayLivesRemaining.vgz", "game\\return_to_menu.vgz",
    "game\\made_it.vgz",            "game\\not_enough.vgz",
};

int LoadScoreSounds();
void ReleaseScoreSounds();
void StopScoreSounds();
void BuildScoreSequence(int kind);
