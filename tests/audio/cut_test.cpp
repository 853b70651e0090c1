// Every way a playback is cut early, measured where it is cut: the step between
// neighbouring frames, the energy above 18 kHz, and how long the cut takes to settle.
// The sounds are tones well below 18 kHz, so what a cut puts above it is the cut's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "platform/audio/mixer.h"
#include "tests/audio/mixer_test_util.h"

using namespace mixtest;
using plat::Mixer;
using plat::VoiceId;

namespace {

const uint32_t kFade = kRate * Mixer::kFadeOutMs / 1000;
// The cut lands 0.35 of the way up a cycle of the tone: far from a zero crossing, and not
// on a period's edge. The window measured is 2,048 frames centred on it.
constexpr uint32_t kCut = 4818;
constexpr uint32_t kWindow = 2048;
constexpr uint32_t kLength = kCut + kWindow;

double Tone(uint32_t f) { return 0.5 * std::sin(2 * M_PI * 1000.0 * f / kRate); }
// 25 cycles fill a loop of 1,217 frames exactly, and the loop point falls 50 frames after
// the cut, inside the fade.
constexpr uint32_t kLoopFrames = 1217;
double LoopTone(uint32_t f) { return 0.5 * std::sin(2 * M_PI * 25.0 * f / kLoopFrames); }

// Renders up to the cut, does what the cut does, renders on.
std::vector<float> Around(Mixer& m, const std::function<void()>& atCut) {
  std::vector<float> out = Render(m, kCut);
  atCut();
  const std::vector<float> rest = Render(m, kLength - kCut);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

void Silence(std::vector<float>& out, uint32_t from, uint32_t to) {
  std::fill(out.begin() + 2 * from, out.begin() + 2 * to, 0.0f);
}

struct Scenes {
  std::vector<float> cut;      // as the mixer plays it
  std::vector<float> own;      // the sound itself, nothing cut
  std::vector<float> settled;  // the cut made with no fade at all
};

using Make = std::function<Scenes()>;

Scenes OneVoice(const std::function<double(uint32_t)>& sound, uint32_t frames, bool looped,
                const std::function<void(Mixer&, VoiceId)>& cut, bool positional = false) {
  Scenes s;
  {
    Mixer m;
    const VoiceId v = MonoVoice(m, kRate, frames, sound, positional);
    m.Play(v, looped);
    s.cut = Around(m, [&] { cut(m, v); });
  }
  Mixer m;
  const VoiceId v = MonoVoice(m, kRate, frames, sound, positional);
  m.Play(v, looped);
  s.own = Around(m, [] {});
  s.settled = s.own;
  Silence(s.settled, kCut, kLength);
  return s;
}

struct Case {
  const char* way;
  Make make;
};

TEST(MixerCut, EveryWayToCutFadesWithoutAStepOrEnergyAbove18kHz) {
  const Case cases[] = {
      {"stop", [] {
         return OneVoice(Tone, kRate, false, [](Mixer& m, VoiceId v) {
           m.Stop(v);
           EXPECT_EQ(m.GetStatus(v), 0u);  // at once, before anything is mixed
         });
       }},
      {"release", [] {
         return OneVoice(Tone, kRate, false, [](Mixer& m, VoiceId v) { m.DestroyVoice(v); });
       }},
      {"positional stop", [] {
         return OneVoice(Tone, kRate, false, [](Mixer& m, VoiceId v) { m.Stop(v); }, true);
       }},
      {"loop stop", [] {
         return OneVoice(LoopTone, kLoopFrames, true, [](Mixer& m, VoiceId v) { m.Stop(v); });
       }},
      // The old playback fades while the new one starts from its first frame. The sound's
      // own: both playing, the old one uncut; settled: the new one alone.
      {"restart", [] {
         Scenes s;
         auto scene = [](bool playOld, bool cutOld) {
           Mixer m;
           const VoiceId v = MonoVoice(m, kRate, kRate, Tone);
           const VoiceId w = MonoVoice(m, kRate, kRate, Tone);
           if (playOld) m.Play(v, false);
           return Around(m, [&] {
             if (cutOld) {
               m.SetCurrentPosition(v, 0);
               m.Play(v, false);
               EXPECT_EQ(m.GetStatus(v), 1u);
             } else {
               m.Play(w, false);
             }
           });
         };
         s.cut = scene(true, true);
         s.own = scene(true, false);
         s.settled = scene(false, false);
         return s;
       }},
      // The device went away mid-sound and a new one opens at the cut: what the player hears
      // before it is silence, and the mix must not start with a step.
      {"device loss", [] {
         Scenes s;
         {
           Mixer m;
           const VoiceId v = MonoVoice(m, kRate, kRate, Tone);
           m.Play(v, false);
           s.cut = Around(m, [&] { m.FadeIn(); });
           Silence(s.cut, 0, kCut);
         }
         Mixer m;
         const VoiceId v = MonoVoice(m, kRate, kRate, Tone);
         m.Play(v, false);
         s.own = Around(m, [] {});
         s.settled = s.own;
         Silence(s.settled, 0, kCut);
         return s;
       }},
      // The program ends with sound playing: the mix falls silent before the device closes.
      {"device close", [] {
         return OneVoice(Tone, kRate, false, [](Mixer& m, VoiceId) { m.FadeOut(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    const Scenes s = c.make();
    const uint32_t from = kCut - kWindow / 2, to = kCut + kWindow / 2;
    const double step = LargestStep(s.cut, 0, from, to);
    const double ownStep = LargestStep(s.own, 0, from, to);
    const auto spectrum = Spectrum(s.cut, 0, from, kWindow);
    const auto ownSpectrum = Spectrum(s.own, 0, from, kWindow);
    const double signal = BandEnergy(ownSpectrum, 0, kRate / 2);
    const double high = Decibels(BandEnergy(spectrum, 18000, kRate / 2) / signal);
    const double ownHigh = Decibels(BandEnergy(ownSpectrum, 18000, kRate / 2) / signal);
    uint32_t settles = 0;  // frames from the cut to the last one that differs from settled
    for (uint32_t f = kCut; f < kLength; ++f)
      for (int ch = 0; ch < 2; ++ch)
        if (s.cut[2 * f + ch] != s.settled[2 * f + ch]) settles = f - kCut + 1;
    std::printf("%-12s step %.4f (own %.4f)  above 18 kHz %6.1f dB (own %6.1f dB)  fade %u frames\n",
                c.way, step, ownStep, high, ownHigh, settles);
    // The fade's own slope adds at most pi / 2 / (kFade + 1) of the amplitude per frame,
    // under a tenth of a 1 kHz tone's steepest step.
    EXPECT_LE(step, ownStep * 1.1);
    // A step cut of the tone puts about -40 dB of its energy above 18 kHz; the fade keeps
    // it under the 16-bit floor the sound already has there.
    EXPECT_LT(high, std::max(ownHigh, -100.0) + 3.0);
    // The fade lasts what it says (the tone may cross zero in its last frames; the
    // binaural path lags one frame).
    EXPECT_LE(settles, kFade + 1);
    EXPECT_GE(settles, kFade - 8);
  }
}

}  // namespace
