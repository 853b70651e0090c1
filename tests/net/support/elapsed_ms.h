// Wall time since a moment, for tests of time-outs.
#pragma once

#include <chrono>

namespace testing_support {

using Clock = std::chrono::steady_clock;

inline long ElapsedMs(Clock::time_point since) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

}  // namespace testing_support
