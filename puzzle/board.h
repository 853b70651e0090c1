// The puzzle board: nine sound numbers (2..10) on a 3x3 grid, the cursor, the four
// rotations, the shuffle and its random generator.
#pragma once

#include <cstdint>

#include "state/game_state.h"

void ResetBoard();
void RotateRowLeft(int row);
void RotateRowRight(int row);
void RotateColumnUp(int column);
void RotateColumnDown(int column);
void ShuffleBoard();
bool IsBoardSolved();
void MoveCursor(int rowStep, int columnStep);
int CellUnderCursor();
void SeedRandom(uint32_t seed);
int NextRandom();
