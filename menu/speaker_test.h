// The speaker test: four positional sounds around the listener, one after the other.
#pragma once

#include "sound/sound.h"


int RunSpeakerTest();
void SpeakerTestKey(int vk);
