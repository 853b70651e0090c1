// The player's levels in the mixer: the music's and the master level in steps, off as
// silence, and the music stepping down under speech without a jump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/mixer.h"
#include "tests/audio/mixer_test_util.h"

using namespace mixtest;
using plat::Mixer;
using plat::SoundCategory;
using plat::VoiceId;

namespace {

constexpr double kLoopLevel = 0.5;  // the loop is a constant: its output is its gain

// A looping constant of the music category, and a speech voice of silence: what is heard
// is the loop's gain alone, sample by sample.
struct Scene {
  Mixer mixer;
  VoiceId loop = 0;
  VoiceId speech = 0;
  Scene() {
    loop = MonoVoice(mixer, kRate, kRate, [](uint32_t) { return kLoopLevel; });
    speech = MonoVoice(mixer, kRate, kRate / 2, [](uint32_t) { return 0.0; });  // 500 ms
    mixer.SetCategory(loop, SoundCategory::kMusic);
    mixer.SetCategory(speech, SoundCategory::kSpeech);
    mixer.Play(loop, true);
  }
  // The loop's level in dB from its own, at the end of the next ms milliseconds.
  double LevelAfter(uint32_t ms, std::vector<float>* out = nullptr) {
    const std::vector<float> mixed = Render(mixer, kRate * ms / 1000);
    if (out) out->insert(out->end(), mixed.begin(), mixed.end());
    return 20 * std::log10(std::max(1e-12, double(mixed[mixed.size() - 2])) / kLoopLevel);
  }
};

TEST(MixerLevels, StepsOfTheMusicAndTheMasterAreHeardAsSet) {
  struct Case {
    const char* what;
    int32_t music, master;
    double expectedDb;  // bound: 0.05 dB, the 16-bit source's rounding
  };
  const Case cases[] = {
      {"the game's own level", 0, 0, 0.0},
      {"music one step down", -300, 0, -3.0},
      {"music at its top", 600, 0, 6.0},
      {"master two steps down", 0, -600, -6.0},
      {"both", -900, -300, -12.0},
  };
  for (const Case& c : cases) {
    Scene s;
    s.mixer.SetCategoryLevel(SoundCategory::kMusic, c.music);
    s.mixer.SetMasterLevel(c.master);
    EXPECT_NEAR(s.LevelAfter(100), c.expectedDb, 0.05) << c.what;
  }
}

TEST(MixerLevels, OffIsSilenceForTheMusicAndForEverything) {
  for (bool master : {false, true}) {
    Scene s;
    s.LevelAfter(50);
    if (master) s.mixer.SetMasterLevel(plat::VOLUME_SILENT);
    else s.mixer.SetCategoryLevel(SoundCategory::kMusic, plat::VOLUME_SILENT);
    const std::vector<float> out = Render(s.mixer, kRate / 10);
    // After the one period the change is ramped over, nothing at all.
    for (size_t i = 2 * Mixer::kPeriodFrames; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
  }
}

TEST(MixerLevels, SpeechLowersTheMusicTenDecibelsQuicklyAndLetsItBackSlowly) {
  Scene s;
  std::vector<float> out;
  EXPECT_NEAR(s.LevelAfter(100, &out), 0.0, 0.05);
  s.mixer.Play(s.speech, false);
  EXPECT_GT(s.LevelAfter(10, &out), -9.0) << "the music does not drop at once";
  EXPECT_NEAR(s.LevelAfter(30, &out), -10.0, 0.3) << "down within about 30 ms";
  EXPECT_NEAR(s.LevelAfter(400, &out), -10.0, 0.05) << "down while the speech lasts";
  // The speech (500 ms) has ended 60 ms ago.
  EXPECT_LT(s.LevelAfter(100, &out), -7.0) << "the music comes back slowly";
  EXPECT_NEAR(s.LevelAfter(300, &out), 0.0, 0.05) << "and is back within about 300 ms";

  // No jump anywhere: the steepest change between two samples is the one a ramp over a
  // period allows for the largest step of a period (down 10 dB in 30 ms).
  const double periodStepDb = 10.0 * (1000.0 * Mixer::kPeriodFrames / kRate) / 30.0;
  const double bound = kLoopLevel * (1 - std::pow(10.0, -periodStepDb / 20)) / Mixer::kPeriodFrames;
  double steepest = 0;
  for (size_t i = 2; i < out.size(); i += 2) steepest = std::max(steepest, double(std::fabs(out[i] - out[i - 2])));
  EXPECT_LE(steepest, bound * 1.01);
  EXPECT_GT(steepest, 0.0);
}

TEST(MixerLevels, EffectsAndMusicAloneNeverLowerTheMusic) {
  Scene s;
  const VoiceId cell = MonoVoice(s.mixer, kRate, kRate / 2, [](uint32_t) { return 0.0; });
  s.mixer.Play(cell, false);  // an effect: a cell sound, a move
  EXPECT_NEAR(s.LevelAfter(200), 0.0, 0.05);
}

}  // namespace
