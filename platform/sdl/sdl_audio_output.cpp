#include "platform/sdl/sdl_audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/sdl/window_system.h"

namespace plat {
namespace {

constexpr auto kWatchInterval = std::chrono::milliseconds(10);
constexpr auto kRetryInterval = std::chrono::milliseconds(250);
// How long plain reopening may fail before the driver is started afresh. A server that
// went away leaves the driver's connection dead, but SDL 2.26's pulseaudio driver crashes
// when it starts against a server that has no sink at all, as for a moment while a sink is
// swapped: a second lets the server settle first.
constexpr auto kRestartAfter = std::chrono::seconds(1);
// About a hundred periods: no driver that is alive keeps the callback waiting this long.
constexpr int64_t kStalledNs = 500'000'000;
// At the end, how long the fade to silence may take to be played before the device closes.
constexpr int64_t kCloseWaitNs = 200'000'000;

// SDL's own first choice where PipeWire runs is its pulseaudio driver, to which
// pipewire-pulse gives a 768-frame buffer (30 ms from key to sound); its pipewire driver
// gets one of 256. A driver whose server does not run fails to start, and the next is tried.
constexpr const char* kDrivers = "pipewire,pulseaudio,alsa";
// The buffer asked of each driver: the shortest that the server keeps fed. SDL's pipewire
// driver makes it the graph's quantum, and a period holds there (half a period ran dry
// about once every two seconds). Its pulseaudio driver makes it the server's whole buffer,
// which a period leaves so short that the stream ran dry about once a second: two periods
// cut that tenfold, for 13 ms from key to sound instead of 8.
// In a browser SDL mixes on the page's own thread, between the game's frames, so a period
// there must outlast the longest frame: four of them (21 ms).
Uint16 BufferFrames(const char* driver) {
  if (driver && std::strcmp(driver, "pulseaudio") == 0) return 2 * Mixer::kPeriodFrames;
  if (driver && std::strcmp(driver, "emscripten") == 0) return 4 * Mixer::kPeriodFrames;
  return Mixer::kPeriodFrames;
}

}  // namespace

bool SdlAudioOutput::InitDriver() {
  // A hint of normal priority, so SDL_AUDIODRIVER in the environment overrides it.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, kDrivers);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

int64_t SdlAudioOutput::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SdlAudioOutput::SdlAudioOutput(const std::string& hrtfTablePath)
    : mixer_(Mixer::kDeviceRate, hrtfTablePath) {}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(const std::string& hrtfTablePath) {
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(hrtfTablePath));
  if (!output->OpenDevice()) return nullptr;
  if (WatchAudioOutput()) output->supervisor_ = std::thread(&SdlAudioOutput::Supervise, output.get());
  return output;
}

SdlAudioOutput::~SdlAudioOutput() {
  {
    std::lock_guard<std::mutex> lock(quitMutex_);
    quit_ = true;
  }
  quitSignal_.notify_all();
  if (supervisor_.joinable()) supervisor_.join();
  if (device_ == 0) return;
  // The game ends with sound playing (the menu's music under the farewell): the mix falls
  // silent first, and the device closes only once that silence has filled what the driver
  // and the server buffer, so that what they drop is silence. A stalled device is not
  // waited for long.
  const uint64_t from = mixer_.FramesRendered();
  mixer_.FadeOut();
  const uint64_t needed = mixer_.FadeFrames() + 4 * uint64_t{buffer_};
  const int64_t giveUpNs = NowNs() + kCloseWaitNs;
  while (mixer_.FramesRendered() - from < needed && NowNs() < giveUpNs)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Closing waits for SDL's audio thread, so the callback cannot run once the mixer goes.
  SDL_CloseAudioDevice(device_);
}

void SdlAudioOutput::Callback(void* self, Uint8* stream, int bytes) {
  auto* output = static_cast<SdlAudioOutput*>(self);
  output->lastCallbackNs_.store(NowNs(), std::memory_order_relaxed);
  const uint32_t frames = static_cast<uint32_t>(bytes) / (2 * sizeof(float));
  output->mixer_.Render(reinterpret_cast<float*>(stream), frames);
  const size_t filled = frames * 2 * sizeof(float);
  if (filled < static_cast<size_t>(bytes)) std::memset(stream + filled, 0, bytes - filled);
}

bool SdlAudioOutput::OpenDevice() {
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = Mixer::kDeviceRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = BufferFrames(SDL_GetCurrentAudioDriver());
  buffer_ = want.samples;
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have;
  // No changes allowed: SDL converts to whatever the hardware takes.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  device_ = device;
  lastCallbackNs_.store(NowNs(), std::memory_order_relaxed);
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioOutput::Supervise() {
  using Clock = std::chrono::steady_clock;
  float scratch[2 * Mixer::kPeriodFrames];
  Clock::time_point rendered{};  // how far the fallback has kept time
  Clock::time_point retry{};
  Clock::time_point opened = Clock::now();  // a device lost again at once waits its turn
  Clock::time_point lost{};
  double owed = 0.0;  // frames due but not yet rendered, below one

  std::unique_lock<std::mutex> lock(quitMutex_);
  while (!quitSignal_.wait_for(lock, kWatchInterval, [this] { return quit_; })) {
    const Clock::time_point now = Clock::now();
    if (device_ != 0) {
      const bool stalled =
          NowNs() - lastCallbackNs_.load(std::memory_order_relaxed) > kStalledNs;
      if (!stalled && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) continue;
      // Lost: SDL no longer calls back, so the fallback takes over the mixer's time. The
      // time the stall took is not made up: the voices heard before it go on from there.
      SDL_CloseAudioDevice(device_);
      device_ = 0;
      rendered = now;
      lost = now;
      retry = std::max(now, opened + kRetryInterval);
      owed = 0.0;
      continue;
    }

    owed += std::chrono::duration<double>(now - rendered).count() * Mixer::kDeviceRate;
    rendered = now;
    while (owed >= 1.0) {
      const uint32_t frames = static_cast<uint32_t>(std::min<double>(owed, Mixer::kPeriodFrames));
      mixer_.Render(scratch, frames);
      owed -= frames;
    }
    if (now >= retry) {
      // Voices played on while no device was open: the new one must not start on a step.
      mixer_.FadeIn();
      opened = Clock::now();
      bool open = OpenDevice();
      if (!open && now - lost >= kRestartAfter) {
        // Started afresh, the driver also finds a server of another kind that runs now.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        open = InitDriver() && OpenDevice();
      }
      if (!open) retry = opened + kRetryInterval;
    }
  }
}

}  // namespace plat
