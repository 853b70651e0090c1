// Level play: the level's sounds, the clock, the cursor and rotations by ear, win and
// abandon.
#pragma once

#include <cstdint>

#include "sound/sound.h"

constexpr int32_t LEVEL_TICK_LIMIT = 18000;

int StartLevel();
int LevelKeyDown(int vk);
void LevelKeyUp(int vk);
int LevelTick();
int LoadLevelSounds();
void ReleaseLevelSounds();
void StopLevelSoundsExceptBackground();
void PlayCursorCell();
bool CheckLevelWon();
