// Sounds made in code and offline rendering for the mixer tests.
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio/mixer.h"

namespace mixtest {

constexpr uint32_t kRate = plat::Mixer::kDeviceRate;

// 16-bit little-endian PCM, channels interleaved, from a function of (frame, channel).
inline std::vector<uint8_t> Pcm16(uint32_t frames, uint16_t channels,
                                  const std::function<double(uint32_t, int)>& value) {
  std::vector<uint8_t> bytes;
  bytes.reserve(frames * channels * 2);
  for (uint32_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      const long s = std::lround(std::max(-1.0, std::min(1.0, value(f, c))) * 32767.0);
      bytes.push_back(static_cast<uint8_t>(s & 0xff));
      bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
    }
  }
  return bytes;
}

inline plat::PcmFormat Format16(uint32_t rate, uint16_t channels) {
  plat::PcmFormat f;
  f.formatTag = 1;
  f.channels = channels;
  f.sampleRate = rate;
  f.bitsPerSample = 16;
  f.blockAlign = static_cast<uint16_t>(2 * channels);
  return f;
}

// White-ish noise, deterministic: positional tests need energy over the whole band.
inline double Noise(uint32_t frame) {
  uint32_t x = frame * 2654435761u + 12345u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return (static_cast<double>(x & 0xffff) / 32768.0 - 1.0) * 0.5;
}

inline plat::VoiceId MonoVoice(plat::Mixer& m, uint32_t rate, uint32_t frames,
                               const std::function<double(uint32_t)>& value,
                               bool positional = false) {
  const auto pcm = Pcm16(frames, 1, [&](uint32_t f, int) { return value(f); });
  return m.CreateVoice("test", Format16(rate, 1), pcm.data(), static_cast<uint32_t>(pcm.size()),
                       positional);
}

inline std::vector<float> Render(plat::Mixer& m, uint32_t frames) {
  std::vector<float> out(2 * static_cast<size_t>(frames));
  m.Render(out.data(), frames);
  return out;
}

inline double ChannelEnergy(const std::vector<float>& stereo, int channel, size_t from = 0) {
  double e = 0;
  for (size_t i = 2 * from + channel; i < stereo.size(); i += 2) e += double(stereo[i]) * stereo[i];
  return e;
}

inline double Decibels(double energyRatio) { return 10.0 * std::log10(energyRatio); }

// Energy per frequency bin (bin k at k * rate / size Hz, size a power of two) of size
// frames of one channel from a frame on, under a 4-term Blackman-Harris window: its side
// lobes lie 92 dB down, so a strong tone does not leak into bands far from it.
inline std::vector<double> Spectrum(const std::vector<float>& stereo, int channel, size_t from,
                                    size_t size) {
  std::vector<std::complex<double>> x(size);
  for (size_t i = 0; i < size; ++i) {
    const double t = 2 * M_PI * i / size;
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) -
                     0.01168 * std::cos(3 * t);
    const size_t at = 2 * (from + i) + channel;
    x[i] = at < stereo.size() ? w * stereo[at] : 0.0;
  }
  for (size_t i = 1, j = 0; i < size; ++i) {  // bit-reversed order, then butterflies
    size_t bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= size; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * M_PI / len);
    for (size_t i = 0; i < size; i += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = x[i + k], v = x[i + k + len / 2] * w;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
  std::vector<double> energy(size / 2 + 1);
  for (size_t k = 0; k <= size / 2; ++k) energy[k] = std::norm(x[k]);
  return energy;
}

// The sum of a spectrum's bins from loHz up to hiHz.
inline double BandEnergy(const std::vector<double>& spectrum, double loHz, double hiHz,
                         double rate = kRate) {
  const double binHz = rate / (2.0 * (spectrum.size() - 1));
  double e = 0;
  for (size_t k = 0; k < spectrum.size(); ++k)
    if (k * binHz >= loHz && k * binHz <= hiHz) e += spectrum[k];
  return e;
}

// The largest difference between neighbouring frames of one channel in [from, to).
inline double LargestStep(const std::vector<float>& stereo, int channel, size_t from, size_t to) {
  double worst = 0;
  for (size_t f = std::max<size_t>(from, 1); f < to && 2 * f + channel < stereo.size(); ++f)
    worst = std::max(worst, double(std::fabs(stereo[2 * f + channel] - stereo[2 * f - 2 + channel])));
  return worst;
}

}  // namespace mixtest
