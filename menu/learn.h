// The screen for learning the game's sounds.
#pragma once

#include <cstdint>

#include "sound/sound.h"

// Descriptions first, then the level's own sounds that they describe.
inline constexpr const char* LEARN_SOUND_FILES[LEARN_SOUND_COUNT] = {
    "learn\\1.vgz",       "learn\\2.vgz",       "learn\\3.vgz",       "learn\\4.vgz",
    "learn\\5.vgz",       "learn\\6.vgz",       "learn\\7.vgz",       "learn\\8.vgz",
    "learn\\9.vgz",       "Level1\\1_1.vgz",    "Level1\\2_1.vgz",    "Level1\\3_1.vgz",
    "Level1\\next.vgz",   "Level1\\move1.vgz",  "Level1\\move2.vgz",  "Level1\\move3.vgz",
    "Level1\\move4.vgz",
};

int StartLearn();
void LearnKey(int vk);
void AnnounceLearnItem();
void StopLearnSounds();
void ReleaseLearnSounds();
