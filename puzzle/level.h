// Level play: the level's sounds, the clock, the cursor and rotations by ear, win and
// abandon.
#pragma once

#include <cstdint>

#include "sound/sound.h"

constexpr int32_t LEVEL_TICK_LIMIT = 18000;

// Slot by slot; the cell sounds sit at their own sound numbers 2..10.
inline constexpr const char* LEVEL_SOUND_FILES[LEVEL_SOUND_COUNT] = {
    "level1\\bgrn.vgz",  "level1\\start.vgz", "level1\\1_1.vgz",   "level1\\1_2.vgz",
    "level1\\1_3.vgz",   "level1\\2_1.vgz",   "level1\\2_2.vgz",   "level1\\2_3.vgz",
    "level1\\3_1.vgz",   "level1\\3_2.vgz",   "level1\\3_3.vgz",   "level1\\move1.vgz",
    "level1\\move2.vgz", "level1\\move3.vgz", "level1\\move4.vgz", "level1\\next.vgz",
    "level1\\stop.vgz",
};

int StartLevel();
int LevelKeyDown(int vk);
void LevelKeyUp(int vk);
int LevelTick();
int LoadLevelSounds();
void ReleaseLevelSounds();
void StopLevelSoundsExceptBackground();
void PlayCursorCell();
bool CheckLevelWon();
