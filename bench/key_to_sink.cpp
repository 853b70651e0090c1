// key_to_sink [PRESSES]
//
// The time from a key pressed on the X server to its sound coming out of the sound server:
// real key events (XTest) to the focused window of the real program, and the null sink's
// monitor recorded with a 1 ms fragment (libpulse, which PipeWire serves too).
//
// The program must be in a level, cursor in the right-hand column, whose cells are heard on
// the right only. Each round presses Left, which plays the centre cell on both channels,
// and times the first frame above -60 dBFS on the left channel; then Right, after which the
// left channel falls silent again. Rounds wait for 60 ms of silence on the left and a
// random 0-30 ms more, so that presses fall anywhere in the device's periods. A frame's
// time is when its fragment was read, less the frames that followed it in the fragment.
//
// Needs DISPLAY and PULSE_SERVER (bench/key_to_sink.sh sets them up).
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;
constexpr int kFragment = 48;  // frames: 1 ms
constexpr float kHeard = 0.001f;  // -60 dBFS

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::atomic<int64_t> g_lastHeardNs{0};   // the last left frame above kHeard
std::atomic<int64_t> g_onsetNs{0};       // the first one after g_armedNs
std::atomic<int64_t> g_armedNs{INT64_MAX};
std::atomic<bool> g_stop{false};

void Record(pa_simple* stream) {
  float buffer[2 * kFragment];
  while (!g_stop) {
    int error = 0;
    if (pa_simple_read(stream, buffer, sizeof buffer, &error) < 0) {
      std::fprintf(stderr, "key_to_sink: recording failed: %s\n", pa_strerror(error));
      std::exit(1);
    }
    const int64_t readNs = NowNs();
    for (int i = 0; i < kFragment; ++i) {
      if (std::fabs(buffer[2 * i]) <= kHeard) continue;
      const int64_t at = readNs - int64_t{kFragment - 1 - i} * 1'000'000'000 / kRate;
      g_lastHeardNs = at;
      if (g_onsetNs == 0 && at >= g_armedNs) g_onsetNs = at;
    }
  }
}

void Tap(Display* display, KeySym symbol) {
  const KeyCode code = XKeysymToKeycode(display, symbol);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XFlush(display);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1);
  return v[at];
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "key_to_sink: no display\n");
    return 1;
  }
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 2};
  pa_buffer_attr attr;
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize = kFragment * 2 * sizeof(float);
  attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "key_to_sink", PA_STREAM_RECORD, "chimebox_sink.monitor",
                                    "monitor", &spec, nullptr, &attr, &error);
  if (!stream) {
    std::fprintf(stderr, "key_to_sink: cannot record the monitor: %s\n", pa_strerror(error));
    return 1;
  }
  std::thread recorder(Record, stream);

  std::mt19937 random(7);
  std::uniform_int_distribution<int> jitter(0, 30);
  std::vector<double> ms;
  std::vector<int> order;  // which press each figure belongs to
  int missed = 0;
  for (int round = 0; round < presses; ++round) {
    // Left silent for 60 ms, then a random wait.
    const int64_t waitUntil = NowNs() + 2'000'000'000;
    while (NowNs() - g_lastHeardNs < 60'000'000 && NowNs() < waitUntil)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(jitter(random)));
    g_onsetNs = 0;
    const int64_t pressNs = NowNs();
    g_armedNs = pressNs;
    Tap(display, XK_Left);
    while (g_onsetNs == 0 && NowNs() - pressNs < 1'000'000'000)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (g_onsetNs == 0) ++missed;
    else ms.push_back((g_onsetNs - pressNs) / 1e6), order.push_back(round + 1);
    g_armedNs = INT64_MAX;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Tap(display, XK_Right);
  }
  g_stop = true;
  recorder.join();
  pa_simple_free(stream);
  XCloseDisplay(display);
  if (ms.empty()) {
    std::printf("no press was heard (%d missed)\n", missed);
    return 1;
  }
  std::printf("key to sound at the sink over %zu presses (%d not heard within 1 s): "
              "p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
              ms.size(), missed, Percentile(ms, 0.5), Percentile(ms, 0.99), Percentile(ms, 1.0));
  std::vector<size_t> slowest(ms.size());
  for (size_t i = 0; i < slowest.size(); ++i) slowest[i] = i;
  std::sort(slowest.begin(), slowest.end(), [&](size_t a, size_t b) { return ms[a] > ms[b]; });
  std::printf("slowest:");
  for (size_t i = 0; i < std::min<size_t>(5, slowest.size()); ++i)
    std::printf(" %.1f ms (press %d)", ms[slowest[i]], order[slowest[i]]);
  std::printf("\n");
  return missed > presses / 10 ? 1 : 0;
}
