// The speaker test: four positional sounds around the listener, one after the other.
#pragma once

#include "sound/sound.h"

// Ahead left and right, then behind left and right.
inline constexpr const char* SPEAKER_TEST_FILES[SPEAKER_TEST_CHANNELS] = {
    "TestSpk\\f_left.vgz", "TestSpk\\f_right.vgz", "TestSpk\\f_left1.vgz", "TestSpk\\f_right1.vgz"};

int RunSpeakerTest();
void SpeakerTestKey(int vk);
