#include "sound/sound.h"

#include <algorithm>
#include <set>
#include <string>

#include "data/manifest.h"
#include "platform/platform.h"
#include "sound/sound_file.h"

namespace {

bool IsSpoken(const DataFile* file) {
  return file && (file->kind == DataKind::kSpeech || file->kind == DataKind::kWord);
}

plat::SoundCategory CategoryOf(const char* name) {
  const DataFile* file = FindDataFile(name);
  if (!file) return plat::SoundCategory::kEffects;
  switch (file->kind) {
    case DataKind::kSpeech:
    case DataKind::kWord:
      return plat::SoundCategory::kSpeech;
    case DataKind::kMusic:
      return plat::SoundCategory::kMusic;
    default:
      return plat::SoundCategory::kEffects;
  }
}

// A voice holding the sound file's samples; 0 when the file cannot be read or is refused.
plat::VoiceId VoiceFromFile(const std::string& name, bool positional) {
  if (!ReadSoundFile(name.c_str())) return 0;
  // A header cut short, or a data size larger than what was read, would copy bytes that
  // are not the file's: the size is cut to the whole frames actually read.
  if (g_soundFileBytes < WAVE_HEADER_SIZE) return 0;
  const plat::PcmFormat format = ReadWaveFormat(g_soundFileBuffer);
  if (format.blockAlign == 0) return 0;
  size_t bytes = std::min<size_t>(ReadWaveDataSize(g_soundFileBuffer), g_soundFileBytes - WAVE_HEADER_SIZE);
  bytes -= bytes % format.blockAlign;
  if (bytes == 0) return 0;
  return g_soundDevice->CreateVoice(name.c_str(), format, g_soundFileBuffer + WAVE_HEADER_SIZE,
                                    static_cast<uint32_t>(bytes), positional);
}

// Spoken sounds are read at the player's speaking rate, or at the voice's own pace from a
// game folder made without the rates.
plat::VoiceId SpokenVoice(const std::string& name, int32_t rate, bool positional) {
  const plat::VoiceId voice = rate == 0 ? 0 : VoiceFromFile(AtSpeakingRate(name, rate), positional);
  return voice != 0 ? voice : VoiceFromFile(name, positional);
}

SoundBuffer LoadSoundOfKind(const char* name, bool positional) {
  if (!g_soundDevice) return 0;
  const bool spoken = IsSpoken(FindDataFile(name));
  const SoundBuffer sound = spoken ? SpokenVoice(name, g_speakingRate, positional) : VoiceFromFile(name, positional);
  if (sound == 0) return 0;
  if (positional) g_positionalSounds.insert(sound);
  if (spoken) {
    SpokenSound& s = g_spokenSounds[sound];
    s.name = name;
    s.rate = g_speakingRate;
    s.voice = sound;
    s.positional = positional;
  }
  SetSoundCategory(sound, CategoryOf(name));
  return sound;
}

// The voice that plays for a handle now.
plat::VoiceId VoiceOf(SoundBuffer sound) {
  const auto it = g_spokenSounds.find(sound);
  return it == g_spokenSounds.end() ? sound : it->second.voice;
}

// A spoken sound read at another rate than the player's is read again before it starts,
// so that a change of rate is heard from the next phrase on. Voices are never numbered
// twice in a run, so the handle can outlive the voice it was.
void FollowSpeakingRate(SoundBuffer sound) {
  const auto it = g_spokenSounds.find(sound);
  if (it == g_spokenSounds.end() || it->second.rate == g_speakingRate) return;
  SpokenSound& s = it->second;
  s.rate = g_speakingRate;  // tried once: a file that cannot be read leaves the old voice
  const plat::VoiceId voice = SpokenVoice(s.name, s.rate, s.positional);
  if (voice == 0) return;
  g_soundDevice->DestroyVoice(s.voice);
  s.voice = voice;
  g_soundDevice->SetCategory(voice, plat::SoundCategory::kSpeech);
  if (s.minDistance >= 0) g_soundDevice->SetMinDistance(voice, s.minDistance);
  if (s.placed) g_soundDevice->Set3DPosition(voice, s.x, s.y, s.z);
}

// The order every start of a sound takes: from the beginning, then pan, volume, play.
void Start(SoundBuffer sound, int32_t pan, int32_t volume, bool looped) {
  FollowSpeakingRate(sound);
  const plat::VoiceId voice = VoiceOf(sound);
  g_soundDevice->SetCurrentPosition(voice, 0);
  if (!g_positionalSounds.count(sound)) g_soundDevice->SetPan(voice, pan);
  g_soundDevice->SetVolume(voice, volume);
  g_soundDevice->Play(voice, looped);
  if (g_notingStarts) g_notedSounds.insert(sound);
}

uint32_t Status(SoundBuffer sound) {
  if (sound == 0 || !g_soundDevice) return 0;
  return g_soundDevice->GetStatus(VoiceOf(sound));
}

}  // namespace

bool CreateSoundDevice() {
  g_soundDevice = plat::g_platform->OpenAudioDevice();
  return g_soundDevice != nullptr;
}

void ReleaseSoundDevice() {
  if (!g_soundDevice) return;
  plat::g_platform->CloseAudioDevice();
  g_soundDevice = nullptr;
  g_positionalSounds.clear();
  g_musicSounds.clear();
  g_spokenSounds.clear();
  g_speechSounds.clear();
  g_notedSounds.clear();
}

SoundBuffer LoadSound(const char* name) { return LoadSoundOfKind(name, false); }
SoundBuffer LoadSound3D(const char* name) { return LoadSoundOfKind(name, true); }

SoundListener3D CreateListener3D() {
  if (!g_soundDevice) return 0;
  return g_soundDevice->CreateListener();
}

void ReleaseListener3D(SoundListener3D& listener) {
  if (listener != 0 && g_soundDevice) g_soundDevice->ReleaseListener(listener);
  listener = 0;
}

void PlayOnce(SoundBuffer sound, int32_t pan, int32_t volume) {
  if (sound == 0 || !g_soundDevice) return;
  Start(sound, pan, volume, false);
}

void PlayLooped(SoundBuffer sound, int32_t pan, int32_t volume) {
  if (sound == 0 || !g_soundDevice) return;
  Start(sound, pan, volume, true);
}

void PlayAndWait(SoundBuffer sound, int32_t pan, int32_t volume) {
  if (sound == 0 || !g_soundDevice) return;
  Start(sound, pan, volume, false);
  // The mixer keeps time even when the output device is gone, so this always ends.
  while (Status(sound) == SND_STATUS_PLAYING) plat::g_platform->Sleep(SND_WAIT_POLL_MS);
}

bool IsPlaying(SoundBuffer sound) { return Status(sound) == SND_STATUS_PLAYING; }

bool IsLooping(SoundBuffer sound) {
  return Status(sound) == (SND_STATUS_PLAYING | SND_STATUS_LOOPING);
}

void StopSound(SoundBuffer sound) {
  if (sound == 0 || !g_soundDevice) return;
  g_soundDevice->Stop(VoiceOf(sound));
}

void ReleaseSound(SoundBuffer& sound) {
  if (sound == 0) return;
  if (g_soundDevice) g_soundDevice->DestroyVoice(VoiceOf(sound));
  g_positionalSounds.erase(sound);
  g_musicSounds.erase(sound);
  g_spokenSounds.erase(sound);
  g_speechSounds.erase(sound);
  g_notedSounds.erase(sound);
  sound = 0;
}

int LoadSoundSet(SoundBuffer* sounds, const char* const* names, int count, SoundLoader load) {
  for (int i = 0; i < count; ++i) {
    sounds[i] = load(names[i]);
    if (sounds[i] == 0) {
      ReleaseSoundSet(sounds, i);
      return 0;
    }
  }
  return 1;
}

void ReleaseSoundSet(SoundBuffer* sounds, int count) {
  for (int i = 0; i < count; ++i) ReleaseSound(sounds[i]);
}

void SetSoundCategory(SoundBuffer sound, plat::SoundCategory category) {
  if (sound == 0 || !g_soundDevice) return;
  g_soundDevice->SetCategory(VoiceOf(sound), category);
  g_musicSounds.erase(sound);
  g_speechSounds.erase(sound);
  if (category == plat::SoundCategory::kMusic) g_musicSounds.insert(sound);
  if (category == plat::SoundCategory::kSpeech) g_speechSounds.insert(sound);
}

bool IsMusicPlaying() {
  for (SoundBuffer sound : g_musicSounds)
    if (IsLooping(sound)) return true;
  return false;
}

void MuteSpeech() {
  if (!g_soundDevice) return;
  for (SoundBuffer sound : g_speechSounds)
    if (Status(sound) != 0) g_soundDevice->Mute(VoiceOf(sound));
}

void BeginNotingStarts() {
  g_notedSounds.clear();
  g_notingStarts = true;
}

void EndNotingStarts() { g_notingStarts = false; }

bool IsNotedSoundPlaying() {
  for (SoundBuffer sound : g_notedSounds)
    if (IsPlaying(sound)) return true;
  return false;
}

void ForgetNotedSounds() { g_notedSounds.clear(); }

void SetMusicLevel(int32_t level) {
  if (g_soundDevice) g_soundDevice->SetCategoryLevel(plat::SoundCategory::kMusic, level);
}

void SetMasterLevel(int32_t level) {
  if (g_soundDevice) g_soundDevice->SetMasterLevel(level);
}

SoundBuffer3D QuerySound3D(SoundBuffer sound) {
  return g_positionalSounds.count(sound) ? sound : 0;
}

void SetSoundMinDistance(SoundBuffer3D sound, float distance) {
  if (sound == 0 || !g_soundDevice) return;
  const auto it = g_spokenSounds.find(sound);
  if (it != g_spokenSounds.end()) it->second.minDistance = distance;
  g_soundDevice->SetMinDistance(VoiceOf(sound), distance);
}

void SetSoundPosition(SoundBuffer3D sound, float x, float y, float z) {
  if (sound == 0 || !g_soundDevice) return;
  const auto it = g_spokenSounds.find(sound);
  if (it != g_spokenSounds.end()) {
    SpokenSound& s = it->second;
    s.placed = true;
    s.x = x, s.y = y, s.z = z;
  }
  g_soundDevice->Set3DPosition(VoiceOf(sound), x, y, z);
}
