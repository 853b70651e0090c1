// The real sound output: SDL's default device, 32-bit float stereo at 48 kHz, driving the
// mixer from SDL's audio thread in periods of 256 frames.
//
// If the device is lost (a headset unplugged, the sound server gone), a fallback thread
// keeps the mixer's time going at real-time pace, so voices still end and waits on them
// return, and it reopens the default device a few times a second. A device whose callbacks
// stop for far longer than a period counts as lost too: some drivers (SDL's pipewire one
// when the server restarts) never report the loss.
//
// Threads: Open, Device and the destructor on the game thread; the mixer's Render on SDL's
// audio thread, or on the fallback thread while no device is open, never both at once.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/audio/mixer.h"

namespace plat {

class SdlAudioOutput {
 public:
  // Starts SDL's audio subsystem with the driver that is quickest from key to sound where
  // it runs: pipewire, then pulseaudio, then alsa, then whatever SDL finds. A player's
  // SDL_AUDIODRIVER wins. False when no driver starts.
  static bool InitDriver();

  // Needs SDL's audio subsystem initialised. Null when no output device can be opened.
  static std::unique_ptr<SdlAudioOutput> Open(const std::string& hrtfTablePath);
  ~SdlAudioOutput();
  SdlAudioOutput(const SdlAudioOutput&) = delete;
  SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

  AudioDevice* Device() { return &mixer_; }

 private:
  explicit SdlAudioOutput(const std::string& hrtfTablePath);
  static void Callback(void* self, Uint8* stream, int bytes);
  bool OpenDevice();
  void Supervise();
  static int64_t NowNs();

  Mixer mixer_;  // outlives the device: the destructor closes the device first

  // The supervisor thread's after Open returns.
  SDL_AudioDeviceID device_ = 0;
  Uint16 buffer_ = Mixer::kPeriodFrames;  // the frames the open device was asked for
  std::thread supervisor_;

  // Written by SDL's audio thread at every callback, read by the supervisor.
  std::atomic<int64_t> lastCallbackNs_{0};

  // Guarded by quitMutex_.
  std::mutex quitMutex_;
  std::condition_variable quitSignal_;
  bool quit_ = false;
};

}  // namespace plat
