// The screen for learning the game's sounds.
#pragma once

#include <cstdint>

#include "sound/sound.h"

int StartLearn();
void LearnKey(int vk);
void AnnounceLearnItem();
void StopLearnSounds();
void ReleaseLearnSounds();
