// The software mixer behind both back ends: static voices resampled to the device rate
// (band-limited, resampler.h) the first time each part of them is mixed, mixed to 32-bit float stereo
// in periods of at most 256 frames. Plain voices
// take pan and volume in hundredths of a decibel; positional voices are rendered binaurally
// from head-related impulse responses (hrtf_table.h), or with an equal-power pan by azimuth
// when no table could be read.
//
// A one-shot voice that plays to its end stops with its status 0 at the period in which its
// last frame is mixed, and rewinds to its start; Stop keeps the position.
//
// A playback cut early (Stop, a restart, a voice destroyed while heard) fades out over
// kFadeOutMs from where it was cut instead of stepping to silence, which would click.
// The status turns 0 at once all the same; the fade is the mixer's own, one per voice,
// and a voice destroyed while heard is freed once its fade has been mixed.
//
// The sum never reaches full scale: where it would, a limiter lowers the gain ahead of the
// peak (within the period, so nothing is delayed), holds it while peaks keep coming and
// lets it back over kLimiterReleaseMs.
// A mix that stays below kCeiling passes bit for bit.
//
// Threads: every AudioDevice call comes from the game thread; Render runs on the audio
// thread (or on the game thread for offline rendering). Two locks: mutex_ guards each
// voice's Control block and the voice list, and Render holds it only to take the controls
// at the start of a period and to hand back position and status at its end, mixing without
// it; renderMutex_ lets one Render run at a time, and only Render takes it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/hrtf_table.h"
#include "platform/audio/resampler.h"
#include "platform/audio_device.h"

namespace plat {

class Mixer : public AudioDevice {
 public:
  static constexpr uint32_t kDeviceRate = 48000;  // what both back ends open the device at
  static constexpr uint32_t kPeriodFrames = 256;
  static constexpr uint32_t kCrossfadeFrames = 64;  // a moving source's old and new filters
  static constexpr uint32_t kFadeOutMs = 3;  // a cut playback's fade, well inside a period
  static constexpr float kCeiling = 32767.0f / 32768.0f;  // the largest 16-bit sample
  static constexpr uint32_t kLimiterAttackMs = 1;   // the gain's fall ahead of a peak
  static constexpr uint32_t kLimiterHoldMs = 20;     // how long it stays down after a peak
  static constexpr uint32_t kLimiterReleaseMs = 50;  // its rise back to 1 after that
  // While any speech plays, the music steps down this far, over the first time, and comes
  // back over the second once the speech has ended.
  static constexpr float kDuckDb = -10.0f;
  static constexpr float kDuckDownMs = 30.0f;
  static constexpr float kDuckUpMs = 300.0f;

  // hrtfTablePath: the compact table; "" or an unreadable table selects the plain pan.
  explicit Mixer(uint32_t deviceRate = kDeviceRate, const std::string& hrtfTablePath = "");
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Mixes the next frames into interleaved stereo, overwriting the buffer. No allocation,
  // no I/O; one caller at a time.
  void Render(float* interleavedStereo, uint32_t frames);
  uint64_t FramesRendered() const;
  // The next frames rise from silence over kFadeOutMs: the output has just come back on a
  // new device, and voices that played on meanwhile would start there with a step.
  void FadeIn();
  // The next frames fall to silence over kFadeOutMs and the output stays silent (until a
  // FadeIn): the device is about to close, and would otherwise stop the sound on a step.
  void FadeOut();
  uint32_t FadeFrames() const { return static_cast<uint32_t>(fadeOut_.size()); }
  uint32_t DeviceRate() const { return deviceRate_; }
  bool HasHrtf() const { return !hrtf_.Empty(); }

  VoiceId CreateVoice(const char* label, const PcmFormat& format, const uint8_t* data,
                      uint32_t bytes, bool positional) override;
  void DestroyVoice(VoiceId voice) override;
  void SetCurrentPosition(VoiceId voice, uint32_t frame) override;
  void SetPan(VoiceId voice, int32_t pan) override;
  void SetVolume(VoiceId voice, int32_t volume) override;
  void SetCategory(VoiceId voice, SoundCategory category) override;
  void SetCategoryLevel(SoundCategory category, int32_t level) override;
  void SetMasterLevel(int32_t level) override;
  void Play(VoiceId voice, bool looped) override;
  void Stop(VoiceId voice) override;
  void Mute(VoiceId voice) override;
  uint32_t GetStatus(VoiceId voice) override;
  void Set3DPosition(VoiceId voice, float x, float y, float z) override;
  void SetMinDistance(VoiceId voice, float distance) override;
  ListenerId CreateListener() override;
  void ReleaseListener(ListenerId listener) override;

  // The binaural filter of one source: per ear a response and a delay, gains folded in.
  struct Filter {
    uint32_t taps = 1;
    float delay[2] = {0.0f, 0.0f};  // samples, fractional
    float h[2][kHrtfMaxTaps] = {};
  };

 private:
  struct Voice;

  Voice* Find(VoiceId id);
  // The samples of a voice loaded before from the same 16-bit data, or null.
  std::shared_ptr<const int16_t[]> SameSamples(uint32_t channels, uint32_t sourceFrames,
                                               const uint8_t* data) const;
  static float LevelGain(int32_t level);  // a player's level; off is silence
  // The gain of each category for the next period of frames: the player's levels and the
  // music's step under speech. Audio thread, mutex_ held.
  void CategoryGains(uint32_t frames, float gain[kSoundCategories]);
  // The master level over the mixed period, ramped from the last. Audio thread.
  void ApplyMaster(float* acc, uint32_t n);
  void UpdateGains(Voice& v);     // game thread, lock held
  void UpdateFilter(Voice& v);    // game thread, lock held
  void WaitUntilNotMixing(std::unique_lock<std::mutex>& lock);
  // count frames of the voice at the device rate from a device-rate position, converting
  // and resampling what has not been mixed before. Audio thread.
  const float* DeviceFrames(Voice& v, uint64_t position, uint32_t count);
  void MixVoice(Voice& v, float* acc, uint32_t frames);
  void MixPlain(Voice& v, float* acc, uint32_t frames);
  void MixPositional(Voice& v, float* acc, uint32_t frames);
  // Adds what is left of the voice's fade-out to the first frames of out: stereo with the
  // gains it was cut at, or mono (a positional voice's input). Audio thread.
  void MixFadeOut(Voice& v, float* out, uint32_t frames, bool mono);
  void FreeFadedVoices();  // game thread
  // Lowers the gain where the sum would pass kCeiling, or has yet to recover. Audio thread.
  void Limit(float* acc, uint32_t frames);

  const uint32_t deviceRate_;
  HrtfTable hrtf_;  // read once in the constructor, then only read

  // Game thread only.
  std::unordered_map<VoiceId, std::unique_ptr<Voice>> voices_;
  std::vector<std::unique_ptr<Voice>> fading_;  // destroyed while heard: still in the list
  // By the lower of the source's and the device's rate, which is all a filter depends on.
  std::unordered_map<uint32_t, std::shared_ptr<const ResampleKernel>> kernels_;
  VoiceId nextVoice_ = 1;
  ListenerId nextListener_ = 1;

  // Guarded by mutex_. The list changes only while no period is being mixed, so Render
  // walks it without the lock while mixing_ is set.
  mutable std::mutex mutex_;
  std::condition_variable mixed_;
  bool mixing_ = false;
  Voice* first_ = nullptr;
  uint64_t framesRendered_ = 0;
  int32_t categoryLevel_[kSoundCategories] = {};  // the player's levels, hundredths of a dB
  int32_t masterLevel_ = 0;
  float masterTarget_ = 1.0f;  // the master level's gain for the period being mixed
  bool fadeInRequested_ = false;
  bool fadeOutRequested_ = false;

  // Fixed once made.
  std::vector<float> fadeOut_;  // falling raised cosine, one weight per frame

  // Audio thread only: one Render at a time, and its scratch space.
  std::mutex renderMutex_;
  uint32_t fadeInDone_ = 0;  // frames of the output's fade-in mixed; done at fadeOut_.size()
  bool fadingOut_ = false;
  uint32_t fadeOutDone_ = 0;  // frames of the output's fade-out mixed; silent from fadeOut_.size()
  float limiterGain_ = 1.0f;  // where the last period left it
  float masterGain_ = 1.0f;   // the master gain the last period ended at
  float duckDb_ = 0.0f;       // how far the music is down under speech
  uint32_t limiterHold_ = 0;  // frames it has yet to stay down
  std::vector<float> limit_;  // the gain each frame may have at most
  std::vector<float> acc_;
  std::vector<uint32_t> resampleAt_;  // where each frame being resampled lies in the source
  std::vector<float> resampleMu_;
  std::vector<float> resampleScratch_;
  std::vector<float> scratch_;
};

}  // namespace plat
