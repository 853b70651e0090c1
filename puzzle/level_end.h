// The end of a level: the game-over announcement, then the final score.
#pragma once

#include "sound/sound.h"

inline constexpr const char* GAME_OVER_SOUND_FILE = "game\\say_game_over.vgz";

void SayGameOver();
int LevelEndKeyDown(int vk);
void LevelEndTick();
