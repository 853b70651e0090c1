// The best-score table and its file best.dat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/game_state.h"

constexpr int BEST_RECORD_SIZE = 7;

int ReadBestScores();
// Fills the table from best.dat's stored (scrambled) bytes as they lie at the start of the
// file: the reader's work once the file is read. Any bytes are safe.
void ParseBestScores(const uint8_t* stored, size_t count);
void WriteBestScores();
void SortBestScores();
void RecordBestScore();
int ScrambleBestFile();
int UnscrambleBestFile();
