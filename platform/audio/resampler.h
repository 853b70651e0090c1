// The band-limited filter that carries a voice from its file's rate to the device rate: a
// Kaiser-windowed sinc, tabulated at kPhases fractional positions between two source
// frames (and one more, so that a position between two table rows interpolates without a
// bounds check). The band up to 0.45 of the lower of the two rates passes within
// 0.001 dB; images and aliases of it, from 0.55 of the lower rate on, lie 96 dB down.
//
// Made on the game thread when a voice of a new rate is loaded, then only read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

class ResampleKernel {
 public:
  static constexpr uint32_t kPhases = 512;
  // Downsampling from 192 kHz needs the longest filter.
  static constexpr uint32_t kMaxTaps = 256;

  ResampleKernel(uint32_t sourceRate, uint32_t deviceRate);

  uint32_t Taps() const { return taps_; }  // a multiple of 8: source frames each output frame reads
  // Row p holds the weights for an output frame p / kPhases of a source frame past the
  // frame Taps() / 2 - 1 of those it reads.
  const float* Row(uint32_t phase) const { return table_.data() + size_t{phase} * taps_; }

 private:
  uint32_t taps_;
  std::vector<float> table_;  // (kPhases + 1) rows of taps_ weights
};

// count output frames, frame i lying mu[i] (0..1) past source frame at[i], at[] rising by
// at most kMaxStep a frame; source is interleaved 16-bit with at least Taps() / 2 frames
// readable either side of each at[i]. Out takes floats scaled so that 32768 is 1. scratch
// holds ResampleScratchFloats(count) floats.
constexpr uint32_t kMaxStep = 4;  // 192 kHz to 48 kHz
constexpr size_t ResampleScratchFloats(size_t count) {
  return 2 * (kMaxStep * count + ResampleKernel::kMaxTaps + 2);
}
void Resample(const ResampleKernel& kernel, uint32_t channels, const int16_t* source,
              const uint32_t* at, const float* mu, size_t count, float* out, float* scratch);

}  // namespace plat
