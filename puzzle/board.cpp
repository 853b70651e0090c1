/*
 * Keeps the board in g_board as sound numbers, a solved cell holding 2 + row * 3 + column. The
 * rotations cycle three cells of one row or column, the shuffle applies random rotations drawn
 * from g_randomState, and the cursor lives in g_cursorRow and g_cursorColumn.
 */
#include "puzzle/board.h"

namespace {

constexpr int SHUFFLE_STEPS = 100;

// Sound number n lives in row (n - 2) / 3, column (n - 2) % 3.
constexpr int32_t FIRST_CELL_SOUND = 2;

// With (2, 3, 4), the result is (3, 4, 2): each takes the next one's value and the last takes the
// first's.
void RotateThree(int32_t& a, int32_t& b, int32_t& c) {
  const int32_t first = a;
  a = b;
  b = c;
  c = first;
}

int ClampToBoard(int value) {
  if (value < 0) return 0;
  if (value > BOARD_SIZE - 1) return BOARD_SIZE - 1;
  return value;
}

}  // namespace

void ResetBoard() {
  for (int row = 0; row < BOARD_SIZE; ++row)
    for (int column = 0; column < BOARD_SIZE; ++column)
      g_board[row][column] = FIRST_CELL_SOUND + row * BOARD_SIZE + column;
}

void RotateRowLeft(int row) {
  RotateThree(g_board[row][0], g_board[row][1], g_board[row][2]);
}

// The cells are passed in reverse, so the row [2, 3, 4] becomes [4, 2, 3].
void RotateRowRight(int row) {
  RotateThree(g_board[row][2], g_board[row][1], g_board[row][0]);
}

void RotateColumnUp(int column) {
  RotateThree(g_board[0][column], g_board[1][column], g_board[2][column]);
}

void RotateColumnDown(int column) {
  RotateThree(g_board[2][column], g_board[1][column], g_board[0][column]);
}

void ShuffleBoard() {
  for (int step = 0; step < SHUFFLE_STEPS; ++step) {
    // Each step that moves draws a second number for its line.
    switch (NextRandom() % 4) {
      case 0: RotateRowLeft(NextRandom() % BOARD_SIZE); break;
      case 1: RotateRowRight(NextRandom() % BOARD_SIZE); break;
      case 2: break;  // a step that moves nothing and draws nothing more
      case 3: RotateColumnUp(NextRandom() % BOARD_SIZE); break;
    }
  }
}

bool IsBoardSolved() {
  for (int row = 0; row < BOARD_SIZE; ++row)
    for (int column = 0; column < BOARD_SIZE; ++column)
      if (g_board[row][column] != FIRST_CELL_SOUND + row * BOARD_SIZE + column) return false;
  return true;
}

void MoveCursor(int rowStep, int columnStep) {
  // Each axis stops at the edge, with no wrap: a step left from column 0 stays in column 0.
  g_cursorRow = ClampToBoard(g_cursorRow + rowStep);
  g_cursorColumn = ClampToBoard(g_cursorColumn + columnStep);
}

int CellUnderCursor() { return g_board[g_cursorRow][g_cursorColumn]; }

void SeedRandom(uint32_t seed) { g_randomState = seed; }

int NextRandom() {
  // The state wraps modulo 2^32; bits 16 to 30 are returned, 0..32767. Seed 0 gives state 2531011
  // and returns 38.
  g_randomState = g_randomState * 214013u + 2531011u;
  return static_cast<int>((g_randomState >> 16) & 0x7FFF);
}
