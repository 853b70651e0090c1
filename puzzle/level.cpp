#include "puzzle/level.h"

#include "platform/platform.h"
#include "puzzle/board.h"
#include "puzzle/level_end.h"
#include "scores/best_scores.h"
#include "state/game_state.h"

namespace {

// Roles of the level's sounds; the cell sounds sit at their own sound numbers 2..10.
enum : int {
  LEVEL_SND_BACKGROUND = 0,
  LEVEL_SND_START = 1,
  LEVEL_SND_ROW_LEFT = 11,
  LEVEL_SND_ROW_RIGHT = 12,
  LEVEL_SND_COLUMN_UP = 13,
  LEVEL_SND_COLUMN_DOWN = 14,
  LEVEL_SND_CUE = 15,
  LEVEL_SND_STOP = 16,
};

// The cell is heard from the side of its column.
constexpr int32_t COLUMN_PAN[BOARD_SIZE] = {plat::PAN_LEFT, plat::PAN_CENTER, plat::PAN_RIGHT};

void CursorHome() {
  g_cursorRow = 0;
  g_cursorColumn = 0;
}

void StartClock() {
  g_levelRunning = 1;
  g_levelTicks = 0;
  PlayLooped(g_levelSounds[LEVEL_SND_BACKGROUND], plat::PAN_CENTER, plat::VOLUME_FULL);
  PlayAndWait(g_levelSounds[LEVEL_SND_START], plat::PAN_CENTER, plat::VOLUME_FULL);
  ShuffleBoard();
  CursorHome();
  PlayCursorCell();
  g_tickEnabled = 1;
}

// The tick count of the stopped run stays until the next start.
void StopClock() {
  g_levelRunning = 0;
  StopSound(g_levelSounds[LEVEL_SND_BACKGROUND]);
  PlayAndWait(g_levelSounds[LEVEL_SND_STOP], plat::PAN_CENTER, plat::VOLUME_FULL);
  ResetBoard();
  CursorHome();
  PlayCursorCell();
  g_tickEnabled = 0;
}

void StopAllLevelSounds() {
  StopLevelSoundsExceptBackground();
  StopSound(g_levelSounds[LEVEL_SND_BACKGROUND]);
}

// The tick flag is left as it was; the game-over announcement sets it when it starts.
void AbandonLevel() {
  StopAllLevelSounds();
  ReleaseLevelSounds();
  g_lastScore = 0;
  g_mode = MODE_LEVEL_END;
  SayGameOver();
}

// An arrow walks the cursor, or in move mode rotates the cursor's row or column. Move mode
// rotates whether or not the clock runs: a stop made with Control held leaves it on.
void ArrowKey(int rowStep, int columnStep, void (*rotation)(int), int line, int moveSound) {
  if (!g_moveMode) {
    MoveCursor(rowStep, columnStep);
    PlayCursorCell();
    return;
  }
  rotation(line);
  PlayAndWait(g_levelSounds[moveSound], plat::PAN_CENTER, plat::VOLUME_FULL);
  PlayCursorCell();
  CheckLevelWon();
}

}  // namespace

int LoadLevelSounds() {
  g_levelListener = CreateListener3D();
  if (g_levelListener == plat::kNoListener) return 0;
  if (LoadSoundSet(g_levelSounds, LEVEL_SOUND_FILES, LEVEL_SOUND_COUNT)) return 1;
  ReleaseLevelSounds();
  return 0;
}

void ReleaseLevelSounds() {
  ReleaseSoundSet(g_levelSounds, LEVEL_SOUND_COUNT);
  if (g_levelListener != plat::kNoListener) ReleaseListener3D(g_levelListener);
}

void StopLevelSoundsExceptBackground() {
  for (int index = LEVEL_SND_START; index < LEVEL_SOUND_COUNT; ++index)
    StopSound(g_levelSounds[index]);
}

void PlayCursorCell() {
  StopLevelSoundsExceptBackground();
  const int32_t pan = COLUMN_PAN[g_cursorColumn];
  PlayOnce(g_levelSounds[LEVEL_SND_CUE], pan, plat::VOLUME_FULL);
  PlayOnce(g_levelSounds[CellUnderCursor()], pan, plat::VOLUME_FULL);
}

int StartLevel() {
  if (!LoadLevelSounds()) return 0;
  ResetBoard();
  CursorHome();
  g_tickEnabled = 0;
  PlayCursorCell();
  g_levelRunning = 0;
  g_moveMode = 0;
  g_levelTicks = 0;
  g_lastScore = 0;
  return 1;
}

int LevelKeyDown(int vk) {
  switch (vk) {
    case plat::VK_RETURN:
      PlayCursorCell();
      break;
    case plat::VK_CONTROL:
      if (g_levelRunning) g_moveMode = 1;
      break;
    case plat::VK_ESCAPE:
      AbandonLevel();
      break;
    case plat::VK_SPACE:
      if (g_levelRunning)
        StopClock();
      else
        StartClock();
      break;
    case plat::VK_LEFT:
      ArrowKey(0, -1, RotateRowLeft, g_cursorRow, LEVEL_SND_ROW_LEFT);
      break;
    case plat::VK_UP:
      ArrowKey(-1, 0, RotateColumnUp, g_cursorColumn, LEVEL_SND_COLUMN_UP);
      break;
    case plat::VK_RIGHT:
      ArrowKey(0, 1, RotateRowRight, g_cursorRow, LEVEL_SND_ROW_RIGHT);
      break;
    case plat::VK_DOWN:
      ArrowKey(1, 0, RotateColumnDown, g_cursorColumn, LEVEL_SND_COLUMN_DOWN);
      break;
    default:
      break;
  }
  return 1;
}

void LevelKeyUp(int vk) {
  if (vk == plat::VK_CONTROL) g_moveMode = 0;
}

int LevelTick() {
  ++g_levelTicks;
  if (g_levelTicks > LEVEL_TICK_LIMIT) AbandonLevel();  // out of time: as Escape does
  return 1;
}

bool CheckLevelWon() {
  if (!IsBoardSolved()) return false;
  g_tickEnabled = 0;
  StopAllLevelSounds();
  ReleaseLevelSounds();
  g_lastScore = LEVEL_TICK_LIMIT - g_levelTicks;
  if (g_lastScore < 0) g_lastScore = 0;
  g_mode = MODE_LEVEL_END;
  SayGameOver();
  RecordBestScore();
  return true;
}
