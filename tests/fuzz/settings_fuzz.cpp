// The player's settings file: any bytes give levels the game can use, and what is written
// back reads as the same settings.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/player_settings.h"

namespace {

bool LevelOk(int32_t level, int32_t top) {
  return level == LEVEL_OFF || (level >= LEVEL_LOWEST_STEP && level <= top && level % LEVEL_STEP == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PlayerSettings read = ParseSettings(std::string(reinterpret_cast<const char*>(data), size));
  if (!LevelOk(read.music, MUSIC_LEVEL_TOP) || !LevelOk(read.master, MASTER_LEVEL_TOP)) std::abort();
  const std::string written = FormatSettings(read);
  const PlayerSettings again = ParseSettings(written);
  if (again.music != read.music || again.master != read.master || again.kept != read.kept) std::abort();
  if (FormatSettings(again) != written) std::abort();
  return 0;
}
