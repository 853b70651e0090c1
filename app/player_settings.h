// The player's own settings file: a few "key = value" lines kept in the player's
// configuration folder. Any bytes read give settings (the defaults where nothing can be
// read); lines the game does not know are kept and written back as they were.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio_device.h"

// Levels are hundredths of a decibel from the game's own level, moved in steps of 3 dB.
constexpr int32_t LEVEL_STEP = 300;
constexpr int32_t LEVEL_OFF = plat::VOLUME_SILENT;
constexpr int32_t MUSIC_LEVEL_TOP = 600;     // the loops may go 6 dB over the game's level
constexpr int32_t MASTER_LEVEL_TOP = 0;      // the mix never goes louder than the game made it
constexpr int32_t LEVEL_LOWEST_STEP = -3000; // the step below this one is off
// Lines longer than this are damage, not settings: they are neither read nor kept.
constexpr size_t SETTINGS_LINE_MAX = 1000;

struct PlayerSettings {
  int32_t music = 0;
  int32_t master = 0;
  std::string kept;  // the lines of other keys, each ended by a line feed
};

PlayerSettings ParseSettings(const std::string& text);
std::string FormatSettings(const PlayerSettings& settings);

// The next level up (+1) or down (-1) from level, between off and top.
int32_t StepLevel(int32_t level, int direction, int32_t top);

// Start-up: reads the file into the state and gives the sound device its levels.
void LoadPlayerSettings();
// After every change: writes the state's settings back. Failure is silent: the levels still
// hold for this run.
void SavePlayerSettings();
