#include "platform/audio/resampler.h"

#include <algorithm>
#include <cmath>

namespace plat {
namespace {

// 96 dB of stopband asks a Kaiser window for this shape (Kaiser's formulas).
constexpr double kStopbandDb = 96.0;
constexpr double kBeta = 0.1102 * (kStopbandDb - 8.7);
// The transition runs from 0.45 to 0.55 of the lower rate, centred on its Nyquist.
constexpr double kTransition = 0.1;
// Resample sums in kLanes partial sums, each over every kLanes-th weight, so that the
// vectoriser can keep them in one register without reordering a single running sum.
constexpr uint32_t kLanes = 8;

// The series sum over k of ((x / 2)^k / k!)^2, to double precision.
double BesselI0(double x) {
  const double q = x * x / 4;
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 60 && term > sum * 1e-17; ++k) {
    term *= q / (k * k);
    sum += term;
  }
  return sum;
}

}  // namespace

ResampleKernel::ResampleKernel(uint32_t sourceRate, uint32_t deviceRate) {
  // Band edges in cycles per source frame: upsampling keeps the source's band, downsampling
  // the device's.
  const double lower = std::min(1.0, static_cast<double>(deviceRate) / sourceRate);
  const double cutoff = 0.5 * lower;
  const double length = (kStopbandDb - 7.95) / (2.285 * 2 * M_PI * kTransition * lower) + 1;
  taps_ = std::min<uint32_t>(kMaxTaps, kLanes * static_cast<uint32_t>(std::ceil(length / kLanes)));
  const double half = taps_ / 2.0;
  const double norm = BesselI0(kBeta);
  table_.resize(size_t{kPhases + 1} * taps_);
  // Row kPhases - p is row p backwards, so only half the rows are worked out.
  for (uint32_t p = 0; p <= kPhases / 2; ++p) {
    float* row = table_.data() + size_t{p} * taps_;
    float* mirror = table_.data() + size_t{kPhases - p} * taps_;
    const double mu = static_cast<double>(p) / kPhases;
    std::vector<double> h(taps_);
    double sum = 0;
    for (uint32_t k = 0; k < taps_; ++k) {
      const double d = k - half + 1 - mu;  // from the output frame to tap k, in source frames
      const double x = d / half;
      const double window = std::fabs(x) >= 1 ? 0.0 : BesselI0(kBeta * std::sqrt(1 - x * x)) / norm;
      const double sinc = d == 0 ? 2 * cutoff : std::sin(2 * M_PI * cutoff * d) / (M_PI * d);
      h[k] = sinc * window;
      sum += h[k];
    }
    // Each row passes a constant unchanged, so a steady level stays steady.
    for (uint32_t k = 0; k < taps_; ++k) {
      row[k] = static_cast<float>(h[k] / sum);
      mirror[taps_ - 1 - k] = row[k];
    }
  }
}

namespace {

template <uint32_t kChannels>
void ResampleChannels(const ResampleKernel& kernel, const int16_t* __restrict source,
                      const uint32_t* __restrict at, const float* __restrict mu, size_t count,
                      float* __restrict out, float* __restrict scratch) {
  const uint32_t taps = kernel.Taps();
  const ptrdiff_t reach = taps / 2 - 1;  // frames read before at[i]
  // The source frames these outputs read, once each, as floats one channel after the
  // other: the sums below then read contiguous floats.
  const ptrdiff_t first = static_cast<ptrdiff_t>(at[0]) - reach;
  const size_t span = static_cast<size_t>(static_cast<ptrdiff_t>(at[count - 1]) + taps - reach - first);
  for (uint32_t ch = 0; ch < kChannels; ++ch) {
    float* __restrict to = scratch + ch * span;
    const int16_t* __restrict from = source + first * kChannels + ch;
    for (size_t f = 0; f < span; ++f) to[f] = from[f * kChannels] * (1.0f / 32768.0f);
  }
  alignas(32) float w[ResampleKernel::kMaxTaps];
  for (size_t i = 0; i < count; ++i) {
    const float place = mu[i] * ResampleKernel::kPhases;
    const uint32_t phase = std::min(static_cast<uint32_t>(place), ResampleKernel::kPhases - 1);
    const float part = place - static_cast<float>(phase);
    const float* __restrict a = kernel.Row(phase);
    const float* __restrict b = kernel.Row(phase + 1);
    for (uint32_t k = 0; k < taps; ++k) w[k] = a[k] + part * (b[k] - a[k]);
    for (uint32_t ch = 0; ch < kChannels; ++ch) {
      const float* __restrict x = scratch + ch * span + (static_cast<ptrdiff_t>(at[i]) - reach - first);
      float sum[kLanes] = {};
      for (uint32_t k = 0; k < taps; k += kLanes)
        for (uint32_t j = 0; j < kLanes; ++j) sum[j] += w[k + j] * x[k + j];
      float total = 0.0f;
      for (uint32_t j = 0; j < kLanes; ++j) total += sum[j];
      out[i * kChannels + ch] = total;
    }
  }
}

}  // namespace

void Resample(const ResampleKernel& kernel, uint32_t channels, const int16_t* source,
              const uint32_t* at, const float* mu, size_t count, float* out, float* scratch) {
  if (count == 0) return;
  if (channels == 1) ResampleChannels<1>(kernel, source, at, mu, count, out, scratch);
  else ResampleChannels<2>(kernel, source, at, mu, count, out, scratch);
}

}  // namespace plat
