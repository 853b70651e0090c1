// The player's level keys played on the virtual platform and measured on the mix, the
// keys' silence towards every screen, and the settings file they keep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/player_settings.h"
#include "app/shell_keys.h"
#include "state/game_state.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_names.h"

using testing_support::GameSoundFiles;
using testing_support::Scenario;

namespace {

using namespace testing_support::sounds;

constexpr uint32_t kRate = 48000;

// The fixture's tone for a file: the frequency goes up 17 Hz a file, in the manifest's order.
double FixtureFrequency(const std::string& name) {
  double frequency = 300.0;
  for (const auto& f : GameSoundFiles()) {
    frequency += 17.0;
    if (f.name == name) return frequency;
  }
  return 0;
}

// The level of the left channel between two times, dBFS.
double RmsDb(const Scenario& s, uint64_t fromMs, uint64_t toMs) {
  const std::vector<float>& mix = s.vp.Mix();
  double sum = 0;
  size_t count = 0;
  for (size_t f = fromMs * kRate / 1000; f < toMs * kRate / 1000 && 2 * f < mix.size(); ++f, ++count)
    sum += double(mix[2 * f]) * mix[2 * f];
  return count == 0 || sum == 0 ? -400.0 : 10 * std::log10(sum / count);
}

// The amplitude of one tone in the left channel between two times (Hann window), dB: the
// loop's level under speech of another pitch.
double ToneDb(const Scenario& s, double hz, uint64_t fromMs, uint64_t toMs) {
  const std::vector<float>& mix = s.vp.Mix();
  const size_t first = fromMs * kRate / 1000, n = (toMs - fromMs) * kRate / 1000;
  double re = 0, im = 0;
  for (size_t i = 0; i < n; ++i) {
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
    const double phase = 2 * M_PI * hz * double(first + i) / kRate;
    re += w * mix[2 * (first + i)] * std::cos(phase);
    im += w * mix[2 * (first + i)] * std::sin(phase);
  }
  return 20 * std::log10(std::hypot(re, im) * 4 / n);
}

// Skips the introduction at 100 ms; the menu has said its prompt and entry 1 by 2,200 ms,
// and the loop is heard alone from 2,500 ms on.
void IntoQuietMenu(Scenario& s) {
  s.vp.CaptureMix(true);
  s.Tap(100, plat::VK_CONTROL);
}

TEST(LevelKeys, EachPageDownLowersTheMenuLoopThreeDecibels) {
  Scenario s;
  IntoQuietMenu(s);
  for (uint64_t t : {3000, 4000, 5000}) s.Tap(t, plat::VK_NEXT);
  s.Start();
  s.RunUntil(6000);
  const double before = RmsDb(s, 2600, 2990);
  for (int step = 1; step <= 3; ++step) {
    const uint64_t t = 2000 + 1000 * step;
    EXPECT_NEAR(RmsDb(s, t + 100, t + 990) - before, -3.0 * step, 0.2) << "step " << step;
  }
  // The loop itself answered; no tick was needed.
  EXPECT_EQ(s.CountStarts("game\\level_step.vgz"), 0);
}

TEST(LevelKeys, MusicOffSilencesTheLoopAndLeavesSpeechAsItWas) {
  Scenario s;
  IntoQuietMenu(s);
  for (int i = 0; i < 11; ++i) s.Tap(3000 + 100 * uint64_t(i), plat::VK_NEXT);  // 0 dB down to off
  s.Tap(5000, plat::VK_DOWN);                                               // entry 4 is said
  s.Start();
  s.RunUntil(6000);
  EXPECT_EQ(g_musicLevel, LEVEL_OFF);
  EXPECT_EQ(s.FirstStart("game\\level_end.vgz"), 4000);  // off answers with the end sound
  EXPECT_LT(RmsDb(s, 4600, 4990), -90.0);
  // The fixture's speech is a sine of amplitude 0.25: -15.05 dBFS, here with nothing under it.
  EXPECT_NEAR(RmsDb(s, 5050, 5450), -15.05, 0.2);
}

TEST(LevelKeys, F7LowersSpeechAndMusicAlike) {
  Scenario s;
  IntoQuietMenu(s);
  s.Tap(3000, plat::VK_DOWN);  // entry 4, 500 ms
  s.Tap(4000, plat::VK_F7);
  s.Tap(5000, plat::VK_DOWN);  // entry 5, same length and level
  s.Start();
  s.RunUntil(6000);
  EXPECT_NEAR(RmsDb(s, 4500, 4990) - RmsDb(s, 2600, 2990), -3.0, 0.2) << "the loop alone";
  EXPECT_NEAR(RmsDb(s, 5100, 5400) - RmsDb(s, 3100, 3400), -3.0, 0.2) << "speech over the loop";
}

TEST(LevelKeys, TheLoopStepsDownTenDecibelsWhileTheMenuSpeaks) {
  Scenario s;
  IntoQuietMenu(s);
  s.Tap(3000, plat::VK_DOWN);  // entry 4 is said from 3,000 to 3,500 ms
  s.Start();
  s.RunUntil(4500);
  const double loop = FixtureFrequency(kMenuLoop);
  const double alone = ToneDb(s, loop, 2600, 2990);
  EXPECT_NEAR(ToneDb(s, loop, 3100, 3490) - alone, -10.0, 1.0) << "under the speech";
  EXPECT_NEAR(ToneDb(s, loop, 3900, 4290) - alone, 0.0, 0.3) << "back after it";
}

// The same keys with and without the level and rate keys between them: the screen hears
// and does the same, apart from the keys' own answers (the rate goes up and back down).
struct Played {
  std::vector<std::string> names;
  testing_support::ScreenState state;
};

template <class Script>
Played Play(Script script, bool withLevelKeys, uint64_t untilMs) {
  Scenario s;
  std::vector<uint64_t> levelKeysAt;
  script(s, &levelKeysAt);  // after the scenario's reset of the game's state
  if (withLevelKeys) {
    for (uint64_t t : levelKeysAt) {
      s.Tap(t, plat::VK_NEXT).Tap(t + 10, plat::VK_PRIOR).Tap(t + 20, plat::VK_F7).Tap(t + 30, plat::VK_F8);
      s.Tap(t + 40, plat::VK_F6).Tap(t + 50, plat::VK_F5).Tap(t + 60, plat::VK_F5);  // the last: already normal
    }
  }
  s.Start();
  s.RunUntil(untilMs);
  std::vector<std::string> names = s.StartedNamesExcept("game\\level_");
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& n) { return n.rfind("game\\rate_", 0) == 0; }),
              names.end());
  return {names, testing_support::CurrentScreenState()};
}

TEST(LevelKeys, NoScreenSeesThem) {
  struct Case {
    const char* what;
    void (*script)(Scenario&, std::vector<uint64_t>*);
    uint64_t untilMs;
    int32_t mode;  // where the script leaves the game: the screen under test
  };
  const Case cases[] = {
      {"the best-score screen (any other key says the entry again)",
       [](Scenario& s, std::vector<uint64_t>* at) {
         s.Tap(100, plat::VK_CONTROL);
         for (int i = 0; i < 5; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_DOWN);
         s.Tap(800, plat::VK_RETURN);
         s.Tap(900, plat::VK_SPACE);
         *at = {3000, 6000};
       },
       9000, MODE_BEST_SCORES},
      {"a level, Control held and not",
       [](Scenario& s, std::vector<uint64_t>* at) {
         s.Tap(100, plat::VK_CONTROL);
         s.Tap(300, plat::VK_RETURN);  // start a game
         s.Tap(1000, plat::VK_SPACE);  // the clock runs
         s.Tap(3000, plat::VK_RIGHT);
         s.Press(4000, plat::VK_CONTROL);
         s.Tap(5000, plat::VK_DOWN);
         s.Release(6500, plat::VK_CONTROL);
         *at = {3500, 4500, 6000, 7000};
       },
       8000, MODE_LEVEL},
      {"the send-score screen",
       [](Scenario& s, std::vector<uint64_t>* at) {
         g_lastScore = 4321;  // as a won level leaves it
         s.Tap(100, plat::VK_CONTROL);
         for (int i = 0; i < 3; ++i) s.Tap(200 + 100 * uint64_t(i), plat::VK_UP);  // 1, 9, 8
         s.Tap(700, plat::VK_RETURN);
         *at = {1000, 2000};
       },
       3000, MODE_SEND_SCORE},
  };
  for (const Case& c : cases) {
    const Played plain = Play(c.script, false, c.untilMs);
    const Played keyed = Play(c.script, true, c.untilMs);
    EXPECT_EQ(plain.state.mode, c.mode) << c.what;
    EXPECT_EQ(keyed.names, plain.names) << c.what;
    EXPECT_EQ(keyed.state, plain.state) << c.what;
  }
}


TEST(LevelKeys, TheLevelsAreKeptForTheNextRun) {
  // Tests run side by side in processes of their own: a folder of this process's own.
  const std::string folder = testing::TempDir() + "chimebox-levels-" + std::to_string(::getpid());
  const std::string settings = folder + "/chimebox/settings.ini";
  std::filesystem::remove_all(folder);
  {
    Scenario s;
    s.vp.SetSettingsPath(settings);
    s.Tap(100, plat::VK_CONTROL).Tap(3000, plat::VK_NEXT).Tap(3100, plat::VK_NEXT).Tap(3200, plat::VK_NEXT).Tap(3300, plat::VK_F7);
    s.Start();
    s.RunUntil(4000);
  }
  Scenario s;
  s.vp.SetSettingsPath(settings);
  s.Start();
  s.RunUntil(100);
  EXPECT_EQ(g_musicLevel, -900);
  EXPECT_EQ(g_masterLevel, -300);
  const auto levels = s.vp.LogOf("level");
  ASSERT_EQ(levels.size(), 2u);  // told to the device at start-up, before any sound
  EXPECT_EQ(levels[0].name, "music");
  EXPECT_EQ(levels[0].a, -900);
  EXPECT_EQ(levels[1].name, "master");
  EXPECT_EQ(levels[1].a, -300);
  std::filesystem::remove_all(folder);
}

}  // namespace
