// Reading one sound file whole into the shared file buffer, head restored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/sound_file_format.h"
#include "state/game_state.h"


// 1 when the file (a name relative to g_programFolder) was read and restored, 0 otherwise.
int ReadSoundFile(const char* name);
