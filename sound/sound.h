// The sound device and the play primitives every screen uses.
//
// A SoundBuffer is a handle to one mixer voice holding one whole sound, or null (0).
// Every primitive does nothing on null and the queries give false, so a screen whose sound
// failed to load goes on silently. Pan and volume are in hundredths of a decibel.
#pragma once

#include <cstdint>

#include "platform/audio_device.h"
#include "state/game_state.h"


// The device's own play status bits, compared whole by the queries.
enum : uint32_t {
  SND_STATUS_PLAYING = 1,
  SND_STATUS_LOOPING = 4,
};

// How often PlayAndWait looks at the status while it blocks.
constexpr uint32_t SND_WAIT_POLL_MS = 2;

bool CreateSoundDevice();
void ReleaseSoundDevice();

SoundBuffer LoadSound(const char* name);    // stereo kind: pan and volume
SoundBuffer LoadSound3D(const char* name);  // positional kind: mono files only
SoundListener3D CreateListener3D();
void ReleaseListener3D(SoundListener3D& listener);  // empties the handle

void PlayOnce(SoundBuffer sound, int32_t pan, int32_t volume);
void PlayLooped(SoundBuffer sound, int32_t pan, int32_t volume);
void PlayAndWait(SoundBuffer sound, int32_t pan, int32_t volume);
bool IsPlaying(SoundBuffer sound);  // playing once, exactly
bool IsLooping(SoundBuffer sound);  // playing looped, exactly
void StopSound(SoundBuffer sound);
void ReleaseSound(SoundBuffer& sound);  // empties the handle, so nothing is released twice

// A screen's sounds, all or none: loads names[i] into sounds[i] in order; on the first
// failure releases the ones loaded before it and returns 0. 1 when every sound loaded.
typedef SoundBuffer (*SoundLoader)(const char* name);
int LoadSoundSet(SoundBuffer* sounds, const char* const* names, int count,
                 SoundLoader load = LoadSound);
void ReleaseSoundSet(SoundBuffer* sounds, int count);

// What a sound carries: speech, music or effects. A loaded sound takes the kind its file
// has in the data manifest (effects for a file the manifest does not list).
void SetSoundCategory(SoundBuffer sound, plat::SoundCategory category);
bool IsMusicPlaying();  // a sound of the music category plays looped
// Cuts off every speech that plays; each plays on unheard until it ends or is started
// again, so the screens waiting for its end go on as they would have.
void MuteSpeech();
// Notes every sound started from BeginNotingStarts (which forgets the earlier ones) to
// EndNotingStarts: what a key of the player's own made heard, for the screens to wait on.
void BeginNotingStarts();
void EndNotingStarts();
bool IsNotedSoundPlaying();  // one of them plays once
void ForgetNotedSounds();
// The player's levels, hundredths of a decibel from the game's own; VOLUME_SILENT is off.
void SetMusicLevel(int32_t level);
void SetMasterLevel(int32_t level);

// The positional side of a sound made by LoadSound3D; 0 for any other sound.
SoundBuffer3D QuerySound3D(SoundBuffer sound);
void SetSoundMinDistance(SoundBuffer3D sound, float distance);
void SetSoundPosition(SoundBuffer3D sound, float x, float y, float z);
