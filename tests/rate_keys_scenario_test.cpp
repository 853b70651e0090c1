// The speaking-rate keys played on the virtual platform: the next phrase's length measured
// on the mix, only speech changing pace, and the rate kept for the next run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell_keys.h"
#include "data/manifest.h"
#include "state/game_state.h"
#include "tests/support/scenario.h"
#include "tests/support/sound_names.h"

using testing_support::FixtureDurationMs;
using testing_support::Scenario;

namespace {

using namespace testing_support::sounds;

constexpr uint32_t kRate = 48000;

// A settings folder of its own, with the music off so that speech is alone on the mix.
struct QuietSettings {
  std::string folder = testing::TempDir() + "chimebox-rate-keys-" + std::to_string(::getpid()) + "/";
  std::string path = folder + "chimebox/settings.ini";
  QuietSettings() {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "chimebox");
    std::ofstream(path) << "music = off\n";
  }
  ~QuietSettings() { std::filesystem::remove_all(folder); }
  std::string Text() const {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// How long the mix holds sound between two times, in ms: from the first sample heard to
// the last.
double HeardMs(const Scenario& s, uint64_t fromMs, uint64_t toMs) {
  const std::vector<float>& mix = s.vp.Mix();
  size_t first = 0, last = 0;
  for (size_t f = fromMs * kRate / 1000; f < toMs * kRate / 1000 && 2 * f + 1 < mix.size(); ++f) {
    if (std::fabs(mix[2 * f]) + std::fabs(mix[2 * f + 1]) < 1e-4f) continue;
    if (first == 0) first = f;
    last = f + 1;
  }
  return first == 0 ? 0.0 : (last - first) * 1000.0 / kRate;
}

TEST(RateKeys, F6AndF5ChangeTheLengthOfTheNextPhrase) {
  QuietSettings settings;
  Scenario s;
  s.vp.SetSettingsPath(settings.path);
  s.vp.CaptureMix(true);
  s.Tap(100, plat::VK_CONTROL);  // the menu has said its prompt and entry 1 by 2,200 ms
  s.Tap(3000, plat::VK_DOWN);    // entries are 500 ms at the voice's own pace
  s.Tap(4000, plat::VK_F6);
  s.Tap(5000, plat::VK_DOWN);
  s.Tap(6000, plat::VK_F6);
  s.Tap(7000, plat::VK_DOWN);
  s.Tap(8000, plat::VK_F6);  // already the fastest: the end sound, and no change
  s.Tap(9000, plat::VK_DOWN);
  s.Tap(10000, plat::VK_F5);
  s.Tap(11000, plat::VK_UP);
  s.Start();
  s.RunUntil(12000);

  const double normal = HeardMs(s, 3000, 3990);
  ASSERT_NEAR(normal, 500, 5);
  struct Phrase {
    uint64_t atMs;
    int rate;
  };
  for (const Phrase p : {Phrase{5000, 1}, Phrase{7000, 2}, Phrase{9000, 2}, Phrase{11000, 1}}) {
    const double expected = 1.0 / SPEAKING_RATES[p.rate].pace;
    EXPECT_NEAR(HeardMs(s, p.atMs, p.atMs + 990) / normal, expected, 0.05 * expected)
        << "the phrase at " << p.atMs << " ms";
  }
  // Each step says the new rate's name at that rate; past the end, the end sound.
  EXPECT_EQ(s.FirstStart("game\\rate_faster.faster.vgz"), 4000);
  EXPECT_EQ(s.FirstStart("game\\rate_fastest.fastest.vgz"), 6000);
  EXPECT_EQ(s.FirstStart("game\\level_end.vgz"), 8000);
  EXPECT_EQ(s.FirstStart("game\\rate_faster.faster.vgz", 4001), 10000);
  EXPECT_NEAR(HeardMs(s, 6000, 6990), FixtureDurationMs("game\\rate_fastest.fastest.vgz"), 5);
  EXPECT_EQ(g_speakingRate, 1);
  EXPECT_NE(settings.Text().find("speech_rate = faster\n"), std::string::npos) << settings.Text();
}

TEST(RateKeys, OnlySpeechChangesPace) {
  QuietSettings settings;
  Scenario s;
  s.vp.SetSettingsPath(settings.path);
  s.Tap(100, plat::VK_CONTROL).Tap(200, plat::VK_F6).Tap(300, plat::VK_F6);
  s.Tap(3000, plat::VK_RETURN);  // start a game: its prompt, the loop, the signals
  s.Tap(4000, plat::VK_SPACE);   // the clock runs: cells and the cue
  s.Tap(5000, plat::VK_RIGHT);
  s.Press(5500, plat::VK_CONTROL);
  s.Tap(6000, plat::VK_DOWN);  // a move
  s.Release(6500, plat::VK_CONTROL);
  s.Start();
  s.RunUntil(8000);

  int spoken = 0, other = 0;
  for (const std::string& name : s.StartedNames(300)) {
    const bool marked = name.find(".fastest.vgz") != std::string::npos;
    const std::string plain = marked ? name.substr(0, name.size() - 12) + ".vgz" : name;
    const DataFile* file = FindDataFile(plain);
    ASSERT_NE(file, nullptr) << name;
    const bool isSpeech = file->kind == DataKind::kSpeech || file->kind == DataKind::kWord;
    EXPECT_EQ(marked, isSpeech) << name;
    ++(isSpeech ? spoken : other);
  }
  EXPECT_GT(spoken, 0);
  EXPECT_GT(other, 3);
}

TEST(RateKeys, TheRateIsKeptForTheNextRun) {
  QuietSettings settings;
  {
    Scenario s;
    s.vp.SetSettingsPath(settings.path);
    s.Tap(100, plat::VK_CONTROL).Tap(3000, plat::VK_F6).Tap(3100, plat::VK_F6);
    s.Start();
    s.RunUntil(4000);
  }
  Scenario s;
  s.vp.SetSettingsPath(settings.path);
  s.vp.CaptureMix(true);
  s.Tap(100, plat::VK_CONTROL);
  s.Start();
  s.RunUntil(2000);
  EXPECT_EQ(g_speakingRate, 2);
  EXPECT_EQ(s.FirstStart(kMenuPrompt), -1);
  const std::string prompt = AtSpeakingRate(kMenuPrompt, 2);
  ASSERT_EQ(s.FirstStart(prompt), 100);
  const double expected = FixtureDurationMs(kMenuPrompt) / SPEAKING_RATES[2].pace;
  EXPECT_NEAR(HeardMs(s, 100, 100 + FixtureDurationMs(prompt) - 5), expected, 0.05 * expected);
}

// A game folder made before the rates: spoken sounds fall back to the voice's own pace.
TEST(RateKeys, AFolderWithoutTheRatesStillSpeaks) {
  QuietSettings settings;
  std::ofstream(settings.path) << "speech_rate = fastest\n";
  testing_support::FixtureOptions options;
  for (const auto& f : testing_support::GameSoundFiles())
    if (f.name.find(".fastest.") != std::string::npos) options.missing.insert(f.name);
  Scenario s(options);
  s.vp.SetSettingsPath(settings.path);
  s.Tap(100, plat::VK_CONTROL);
  s.Tap(3000, plat::VK_F5).Tap(3500, plat::VK_DOWN);
  s.Start();
  s.RunUntil(4500);
  EXPECT_EQ(s.FirstStart(kMenuPrompt), 100);
  // Back to a rate the folder has: the next entry is heard at it.
  const std::vector<std::string> entry = s.StartedNames(3500, 3600);
  ASSERT_EQ(entry.size(), 1u);
  EXPECT_NE(entry[0].find(".faster.vgz"), std::string::npos) << entry[0];
}

}  // namespace
