// The player's settings file: what any bytes read give, what is written back, and the
// game playing on whatever the file is.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/player_settings.h"
#include "app/shell_keys.h"
#include "state/game_state.h"
#include "tests/support/game_fixture.h"
#include "tests/support/scenario.h"

using testing_support::Scenario;

namespace {

// FormatSettings followed by ParseSettings keeps music, master, speakingRate and unknown lines in
// kept. Formatting the parsed result again gives the same text, so a file that is read and saved
// unchanged stays byte for byte the same.
TEST(SettingsFile, WhatItSaysIsWhatIsReadAndWrittenBack) {
  PlayerSettings s;
  s.music = -900;
  s.master = LEVEL_OFF;
  s.speakingRate = 2;
  s.kept = "voice = slt\n";
  const PlayerSettings back = ParseSettings(FormatSettings(s));
  EXPECT_EQ(back.music, -900);
  EXPECT_EQ(back.master, LEVEL_OFF);
  EXPECT_EQ(back.speakingRate, 2);
  EXPECT_EQ(back.kept, "voice = slt\n");
  EXPECT_EQ(FormatSettings(back), FormatSettings(s));
}

TEST(SettingsFile, SpeechRateIsOneOfTheRatesOrNormal) {
  // Only the exact lowercase rate names are taken; other case, digits, an empty value or a name
  // broken by a NUL all give 0. The length-taking std::string constructor keeps that NUL inside
  // the text, where a plain literal would stop at it.
  const std::pair<std::string, int32_t> cases[] = {
      {"speech_rate = faster\n", 1},
      {"speech_rate=fastest\r\n", 2},
      {"speech_rate = normal\nspeech_rate = fastest\n", 2},  // the last one counts
      {"speech_rate = fast\n", 0},
      {"speech_rate = Faster\n", 0},
      {"speech_rate = 2\n", 0},
      {"speech_rate = -1\n", 0},
      {"speech_rate = \n", 0},
      {std::string("speech_rate = fast\0est\n", 24), 0},
  };
  for (const auto& [text, rate] : cases) {
    const PlayerSettings s = ParseSettings(text);
    EXPECT_EQ(s.speakingRate, rate) << text;
    EXPECT_EQ(s.kept, "") << text;  // the game's own key is never kept as a stranger
  }
  // A rate past the table is not written in a form the parser takes back: rate 7 reads back as 0.
  PlayerSettings outOfRange;
  outOfRange.speakingRate = 7;
  EXPECT_EQ(ParseSettings(FormatSettings(outOfRange)).speakingRate, 0);
}

// Unreadable, overflowing or out-of-range values leave the default 0, and lines starting with #
// are ignored. Values off the grid are rounded to the nearest multiple of 3 and scaled by 100: -4
// is nearer -3 than -6, so -300, and -8 is nearer -9, giving -900. Unknown key lines survive in
// kept, and a line with an empty key is dropped.
TEST(SettingsFile, DamagedTextGivesTheDefaultsOrWhatCanBeRead) {
  struct Case {
    const char* what;
    std::string text;
    int32_t music, master;
    std::string kept;
  };
  // A single 100,000-byte line must not stop the good lines after it from being read.
  const std::string longLine(100000, 'x');
  const Case cases[] = {
      {"empty", "", 0, 0, ""},
      {"binary junk", std::string("\x00\xff\x7f=\x01music=-3\x02\n\xfe", 16), 0, 0, ""},
      {"values out of range", "music = 9\nmaster = 3\n", 0, 0, ""},
      {"a value below the lowest step", "music = -33\n", 0, 0, ""},
      {"values off the grid are put on it", "music = -4\nmaster = -8\n", -300, -900, ""},
      {"spaces, tabs, a carriage return", "  music\t=\t-6 \r\nmaster=off", -600, LEVEL_OFF, ""},
      {"a line of 100,000 bytes among good ones", "music = -3\n" + longLine + "\nmaster = -3\n", -300, -300, ""},
      {"an unknown key kept, a line with no key dropped", "colour = blue\n= 3\nmusic = off\n", LEVEL_OFF, 0,
       "colour = blue\n"},
      {"numbers that would overflow", "music = 99999999999\nmaster = -2147483649\n", 0, 0, ""},
      {"a comment", "# music = -6\n", 0, 0, ""},
  };
  for (const Case& c : cases) {
    const PlayerSettings s = ParseSettings(c.text);
    EXPECT_EQ(s.music, c.music) << c.what;
    EXPECT_EQ(s.master, c.master) << c.what;
    EXPECT_EQ(s.kept, c.kept) << c.what;
  }
}

// Stepping down from the lowest step reaches LEVEL_OFF and stays there; stepping up from off gives
// the lowest step; stepping up stops at the top passed in, 600 for music and 0 for master in these
// cases.
TEST(SettingsFile, StepsGoFromOffToTheTopAndNoFurther) {
  EXPECT_EQ(StepLevel(0, -1, MUSIC_LEVEL_TOP), -300);
  EXPECT_EQ(StepLevel(LEVEL_LOWEST_STEP, -1, MUSIC_LEVEL_TOP), LEVEL_OFF);
  EXPECT_EQ(StepLevel(LEVEL_OFF, -1, MUSIC_LEVEL_TOP), LEVEL_OFF);
  EXPECT_EQ(StepLevel(LEVEL_OFF, +1, MUSIC_LEVEL_TOP), LEVEL_LOWEST_STEP);
  EXPECT_EQ(StepLevel(300, +1, MUSIC_LEVEL_TOP), 600);
  EXPECT_EQ(StepLevel(600, +1, MUSIC_LEVEL_TOP), 600);
  EXPECT_EQ(StepLevel(0, +1, MASTER_LEVEL_TOP), 0);
}

// A folder for one test's settings file, removed afterwards.
struct SettingsFolder {
  // The process id in the name keeps concurrent test runs from sharing a folder.
  std::string folder = testing::TempDir() + "chimebox-settings-test-" + std::to_string(::getpid()) + "/";
  std::string path = folder + "chimebox/settings.ini";
  // Clears whatever an earlier, interrupted run left behind.
  SettingsFolder() { std::filesystem::remove_all(folder); }
  ~SettingsFolder() {
    // Owner permissions are given back first so remove_all can enter a folder a case made
    // read-only; the error_code overloads keep a failing cleanup from throwing out of a
    // destructor.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(folder, ignored);
  }
  std::error_code ignored;
};

void Write(const std::string& path, const std::string& text) {
  // Parent folders are made first so a case can place the file where no folder existed; binary
  // mode writes the bytes unchanged.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads every byte as it is, carriage returns and NULs included; a missing file gives an empty
  // string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the game on the file as the case leaves it, turns the music down once in the
// menu, and says how the file reads afterwards; the game must play on throughout.
TEST(SettingsFile, TheGamePlaysOnWhateverTheFileIs) {
  // prepare shapes the folder before the game starts, musicAtStart is the level the file gives,
  // and written says whether the lowered level is expected to reach the file.
  struct Case {
    const char* what;
    void (*prepare)(const SettingsFolder&);
    int32_t musicAtStart;
    bool written;  // the change could be kept
  };
  const Case cases[] = {
      {"no file, no folder", [](const SettingsFolder&) {}, 0, true},
      {"a good file with another key", [](const SettingsFolder& f) { Write(f.path, "music = -6\nvoice = slt\n"); },
       -600, true},
      {"a folder where the file should be",
       [](const SettingsFolder& f) { std::filesystem::create_directories(f.path); }, 0, false},
      {"a folder the game may not write in",
       [](const SettingsFolder& f) {
         // Mode 0500 leaves the folder readable and enterable but not writable, so the level is
         // read at start while the save that follows cannot succeed.
         Write(f.path, "music = -3\n");
         ::chmod((f.folder + "chimebox").c_str(), 0500);
       },
       -300, false},
  };
  for (const Case& c : cases) {
    SettingsFolder folder;
    c.prepare(folder);
    Scenario s;
    s.vp.SetSettingsPath(folder.path);
    // Control skips the introduction, Next at 3,000 ms lowers the music one step, and Down at
    // 4,000 ms shows the menu still answers.
    s.Tap(100, plat::VK_CONTROL).Tap(3000, plat::VK_NEXT).Tap(4000, plat::VK_DOWN);
    s.Start();
    s.RunUntil(5000);
    EXPECT_TRUE(s.IsOpen()) << c.what;
    // With the good file, -6 reads as -600, so the level after one step down is -600 - LEVEL_STEP.
    EXPECT_EQ(g_musicLevel, c.musicAtStart - LEVEL_STEP) << c.what;
    EXPECT_EQ(s.FirstStart("menu\\test_speakers.vgz", 4000), 4000) << c.what << ": the menu still answers";
    // A save that fails must not interrupt the player with a message box.
    EXPECT_TRUE(s.MessageBoxes().empty()) << c.what;
    // Permissions do not hold root back (CI runs as root): there the change is kept too.
    const bool rootWritesAnyway = ::geteuid() == 0 && std::filesystem::is_regular_file(folder.path);
    // The file is read back only where saving could succeed; elsewhere it may hold nothing
    // parseable.
    if (c.written || rootWritesAnyway) {
      const PlayerSettings kept = ParseSettings(Read(folder.path));
      EXPECT_EQ(kept.music, c.musicAtStart - LEVEL_STEP) << c.what;
      if (std::string(c.what) == "a good file with another key") {
        EXPECT_EQ(kept.kept, "voice = slt\n");
      }
    }
    // In every case, saved or not, no temporary .new file is left beside the settings file.
    EXPECT_FALSE(std::filesystem::exists(folder.path + ".new")) << c.what << ": no half-made file left";
  }
}

}  // namespace
