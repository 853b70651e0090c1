/*
 * Turns the settings text into music and master levels plus the lines of unknown keys, and back
 * again with a header. Levels move along a 3 dB grid between off and a top. LoadPlayerSettings
 * puts the parsed values into the global state and tells the sound device only about nonzero
 * levels; SavePlayerSettings writes the state back through the platform.
 */
#include "app/player_settings.h"

#include <cctype>
#include <cstdlib>

#include "platform/platform.h"
#include "sound/sound.h"
#include "state/game_state.h"

namespace {

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool IsKeyChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Text a player could have written: no control characters but tabs.
bool IsPrintable(const std::string& line) {
  for (char c : line)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
  return true;
}

// "off", or whole decibels within off..top, put on the 3 dB grid; false otherwise.
bool ParseLevel(const std::string& value, int32_t top, int32_t* level) {
  if (value == "off") {
    *level = LEVEL_OFF;
    return true;
  }
  // At most four characters, so atoi never sees a number large enough to overflow db * 100; a lone
  // sign is rejected just below.
  if (value.empty() || value.size() > 4) return false;
  size_t i = value[0] == '-' || value[0] == '+' ? 1 : 0;
  if (i == value.size()) return false;
  for (size_t j = i; j < value.size(); ++j)
    if (!std::isdigit(static_cast<unsigned char>(value[j]))) return false;
  const int32_t db = std::atoi(value.c_str());
  // The range is checked before snapping; the snap moves at most one decibel to a multiple of 3,
  // and both tops and the lowest step used here are multiples of 3 dB, so the result stays in
  // range.
  if (db * 100 > top || db * 100 < LEVEL_LOWEST_STEP) return false;
  // Division truncates toward zero, so adding one away from zero rounds to the nearest multiple of
  // 3: 4 gives 5/3*3 = 3, 5 gives 6, and -4 gives -5/3*3 = -3.
  const int32_t snapped = (db >= 0 ? db + 1 : db - 1) / 3 * 3;  // to the nearest step
  *level = snapped * 100;
  return true;
}

std::string LevelText(int32_t level) {
  return level <= LEVEL_OFF ? "off" : std::to_string(level / 100);
}

}  // namespace

PlayerSettings ParseSettings(const std::string& text) {
  PlayerSettings settings;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();  // written on Windows
    // Overlong lines and lines with control characters are dropped entirely, not kept.
    if (raw.size() > SETTINGS_LINE_MAX || !IsPrintable(raw)) continue;
    const std::string line = Trimmed(raw);
    if (line.empty() || line[0] == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    if (key.empty()) continue;
    bool wellFormed = true;
    for (char c : key) wellFormed = wellFormed && IsKeyChar(c);
    if (!wellFormed) continue;
    if (key == "music") {
      // On a bad value ParseLevel writes nothing, so the default 0 or an earlier good line stands;
      // a later good line replaces it.
      ParseLevel(value, MUSIC_LEVEL_TOP, &settings.music);
    } else if (key == "master") {
      ParseLevel(value, MASTER_LEVEL_TOP, &settings.master);
    } else {
      // Unknown keys are kept in the form key = value, with the spacing around each part trimmed.
      settings.kept += key + " = " + value + "\n";
    }
  }
  return settings;
}

std::string FormatSettings(const PlayerSettings& settings) {
  return "# Chimebox: your own levels, in decibels from the game's own (0), or off.\n"
         "# Page Up and Page Down change the music, F7 and F8 everything.\n"
         "music = " + LevelText(settings.music) + "\n"
         "master = " + LevelText(settings.master) + "\n" + settings.kept;
}

int32_t StepLevel(int32_t level, int direction, int32_t top) {
  if (direction < 0) {
    if (level <= LEVEL_OFF) return LEVEL_OFF;
    // Down from the lowest step, -3000, is off; up from off is that lowest step again.
    return level - LEVEL_STEP < LEVEL_LOWEST_STEP ? LEVEL_OFF : level - LEVEL_STEP;
  }
  if (level <= LEVEL_OFF) return LEVEL_LOWEST_STEP;
  return level + LEVEL_STEP > top ? top : level + LEVEL_STEP;
}

void LoadPlayerSettings() {
  std::string text;
  // A failed read parses as empty text, which gives the defaults.
  if (!plat::g_platform->ReadPlayerSettings(&text)) text.clear();
  const PlayerSettings settings = ParseSettings(text);
  g_musicLevel = settings.music;
  g_masterLevel = settings.master;
  g_settingsKept = settings.kept;
  // The device starts at the game's own levels; only a player's own need telling.
  if (g_musicLevel != 0) SetMusicLevel(g_musicLevel);
  if (g_masterLevel != 0) SetMasterLevel(g_masterLevel);
}

void SavePlayerSettings() {
  PlayerSettings settings;
  settings.music = g_musicLevel;
  settings.master = g_masterLevel;
  settings.kept = g_settingsKept;
  plat::g_platform->WritePlayerSettings(FormatSettings(settings));
}
