// Resampling to the device rate, in the shape of SDL's audio_resampleLoss: a table of
// source rates, and per row the measured passband ripple and the rejection of images
// (upsampling) or aliases (downsampling).
//
// Each sound lasts one second at its own rate, so it lasts exactly 48,000 frames at the
// device's and keeps its frequency in Hz. Measurements take 32,768 frames from the middle,
// away from the start and end, where the filter reaches round the sound cyclically.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "platform/audio/mixer.h"
#include "tests/audio/mixer_test_util.h"

using namespace mixtest;
using plat::Mixer;
using plat::VoiceId;

namespace {

constexpr uint32_t kFrom = 7616, kCount = 32768;

std::vector<float> Play(uint32_t rate, const std::function<double(uint32_t)>& sound) {
  Mixer mixer;
  const VoiceId v = MonoVoice(mixer, rate, rate, sound);
  mixer.Play(v, false);
  return Render(mixer, kRate);
}

// The best fit a * sin + b * cos of a tone at hz to the left channel of the measured
// frames: its level against the amplitude it was made with, in dB, and what is left.
double FitTone(const std::vector<float>& out, double hz, double amplitude,
               std::vector<float>* residual) {
  double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
  for (uint32_t i = kFrom; i < kFrom + kCount; ++i) {
    const double s = std::sin(2 * M_PI * hz * i / kRate), c = std::cos(2 * M_PI * hz * i / kRate);
    const double y = out[2 * i];
    ss += s * s, cc += c * c, sc += s * c, ys += y * s, yc += y * c;
  }
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  *residual = out;
  for (uint32_t i = 0; i < kRate; ++i) {
    const double fit = a * std::sin(2 * M_PI * hz * i / kRate) + b * std::cos(2 * M_PI * hz * i / kRate);
    (*residual)[2 * i] = static_cast<float>(out[2 * i] - fit);
  }
  return 20 * std::log10(std::hypot(a, b) / amplitude);
}

// Energy in Spectrum's units of a tone of this amplitude over the measured frames.
double ToneEnergy(double amplitude) {
  std::vector<float> tone(2 * kRate);
  for (uint32_t i = 0; i < kRate; ++i) tone[2 * i] = static_cast<float>(amplitude * std::sin(0.3 * i));
  return BandEnergy(Spectrum(tone, 0, kFrom, kCount), 0, kRate / 2);
}

// A sine sweeping linearly from lo to hi Hz over the second.
std::function<double(uint32_t)> Sweep(uint32_t rate, double lo, double hi, double amplitude) {
  return [=](uint32_t f) {
    const double t = double(f) / rate;
    return amplitude * std::sin(2 * M_PI * (lo * t + (hi - lo) * t * t / 2));
  };
}

struct Row {
  uint32_t rate;
  const char* why;
};

TEST(MixerResample, PassbandIsFlatAndImagesAndAliasesAre90dBDown) {
  const Row rows[] = {
      {1000, "the lowest rate the loader accepts"},
      {8000, "telephone speech"},
      {11025, "a quarter of CD rate"},
      {16000, "speech"},
      {22050, "speech, most of the game's recordings"},
      {32000, "speech"},
      {44100, "music"},
      {47999, "a ratio with no short cycle"},
      {96000, "downsampling by two"},
      {192000, "the highest rate the loader accepts"},
  };
  constexpr double kAmplitude = 0.9;  // loud, so the file's 16-bit floor lies 100 dB down
  const double tone = ToneEnergy(kAmplitude);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.rate << " Hz, " << r.why);
    const double lower = std::min<double>(r.rate, kRate);
    // Passband: tones up to 0.45 of the lower rate keep their level.
    double lowest = 0, highest = -100;
    double worstImage = -200;  // dB of the tone's energy, above the source's band
    for (double part : {0.02, 0.1, 0.2, 0.3, 0.4, 0.45}) {
      const double hz = part * lower;
      const auto out = Play(r.rate, [&](uint32_t f) { return kAmplitude * std::sin(2 * M_PI * hz * f / r.rate); });
      std::vector<float> residual;
      const double gain = FitTone(out, hz, kAmplitude, &residual);
      lowest = std::min(lowest, gain);
      highest = std::max(highest, gain);
      if (r.rate < kRate) {
        // Images lie above the source's Nyquist; what is left there is the filter's.
        const auto spectrum = Spectrum(residual, 0, kFrom, kCount);
        worstImage = std::max(worstImage, Decibels(BandEnergy(spectrum, 0.5 * r.rate, kRate / 2) / tone));
      }
    }
    // Downsampling: tones the device cannot carry, from 0.55 of its rate up, must vanish
    // rather than fold back into the band.
    double worstAlias = -200;
    if (r.rate > kRate) {
      for (double hz : {0.55 * kRate, 0.75 * kRate, 0.45 * r.rate}) {
        const auto out = Play(r.rate, [&](uint32_t f) { return kAmplitude * std::sin(2 * M_PI * hz * f / r.rate); });
        double energy = 0;
        for (uint32_t i = kFrom; i < kFrom + kCount; ++i) energy += double(out[2 * i]) * out[2 * i];
        worstAlias = std::max(worstAlias, Decibels(energy / (kAmplitude * kAmplitude / 2 * kCount)));
      }
    }
    // A sweep over the whole passband: nothing of it above the source's band. One over
    // what the device cannot carry: nothing of it at all.
    double sweepImage = -200, sweepAlias = -200;
    if (r.rate < kRate) {
      const auto out = Play(r.rate, Sweep(r.rate, 0.02 * lower, 0.45 * lower, kAmplitude));
      const auto spectrum = Spectrum(out, 0, kFrom, kCount);
      sweepImage = Decibels(BandEnergy(spectrum, 0.5 * r.rate, kRate / 2) / BandEnergy(spectrum, 0, kRate / 2));
    } else if (r.rate > kRate) {
      const auto out = Play(r.rate, Sweep(r.rate, 0.55 * kRate, 0.45 * r.rate, kAmplitude));
      sweepAlias = Decibels(BandEnergy(Spectrum(out, 0, kFrom, kCount), 0, kRate / 2) / tone);
    }
    std::printf("%6u Hz  passband %+.4f .. %+.4f dB  images: tones %6.1f, sweep %6.1f dB  "
                "aliases: tones %6.1f, sweep %6.1f dB\n",
                r.rate, lowest, highest, worstImage, sweepImage, worstAlias, sweepAlias);
    EXPECT_GT(lowest, -0.1);
    EXPECT_LT(highest, 0.1);
    EXPECT_LT(worstImage, -90.0);
    EXPECT_LT(worstAlias, -90.0);
    EXPECT_LT(sweepImage, -90.0);
    EXPECT_LT(sweepAlias, -90.0);
  }
}

}  // namespace
