/*
 * Defines every global from the header's group tables, each starting at the value its table line
 * gives, plus the resets that put those values back. Each reset expands its table into one block
 * per global holding a static copy of the start value, which Restore then assigns.
 */
#include "state/game_state.h"

namespace {

template <class T>
void Restore(T& value, const T& initial) {
  value = initial;
}

// Arrays cannot be assigned whole, so this recurses one dimension at a time; the 3x3 board goes
// row by row, then cell by cell.
template <class T, size_t N>
void Restore(T (&values)[N], const T (&initial)[N]) {
  for (size_t i = 0; i < N; ++i) Restore(values[i], initial[i]);
}

}  // namespace

uint8_t g_soundFileBuffer[SOUND_FILE_BUFFER_SIZE];

#define CHIMEBOX_DEFINE_STATE(type, name, extent, initial) type name extent = initial;
CHIMEBOX_RUN_STATE(CHIMEBOX_DEFINE_STATE)
CHIMEBOX_DEVICE_STATE(CHIMEBOX_DEFINE_STATE)
CHIMEBOX_SCREEN_STATE(CHIMEBOX_DEFINE_STATE)
CHIMEBOX_LEVEL_STATE(CHIMEBOX_DEFINE_STATE)
#undef CHIMEBOX_DEFINE_STATE

// Each global gets back the value it starts with, from the same table line that defined it.
#define CHIMEBOX_RESET_STATE(type, name, extent, initial) \
  {                                                       \
    using Type = type;                                    \
    static const Type start extent = initial;             \
    Restore(name, start);                                 \
  }

void ResetRunState() { CHIMEBOX_RUN_STATE(CHIMEBOX_RESET_STATE) }
void ResetDeviceState() { CHIMEBOX_DEVICE_STATE(CHIMEBOX_RESET_STATE) }
void ResetScreenState() { CHIMEBOX_SCREEN_STATE(CHIMEBOX_RESET_STATE) }
void ResetLevelState() { CHIMEBOX_LEVEL_STATE(CHIMEBOX_RESET_STATE) }

#undef CHIMEBOX_RESET_STATE

void ResetAllState() {
  ResetRunState();
  ResetDeviceState();
  ResetScreenState();
  ResetLevelState();
}
