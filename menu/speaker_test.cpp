/*
 * Runs the speaker test in one blocking call. It loads the four positional sounds, then places and
 * plays each in turn, waiting for it to end and pausing a second after it. Finally it releases
 * them and returns to the menu. Keys have no effect while it runs.
 */
#include "menu/speaker_test.h"

#include "menu/menu.h"
#include "platform/platform.h"

namespace {

struct ChannelPlace {
  float x;
  float z;
};

// Ahead left and right, then behind left and right; every one inside the minimum
// distance, so none is quietened by distance.
const ChannelPlace kChannelPlaces[SPEAKER_TEST_CHANNELS] = {
    {-1.0f, 5.0f}, {1.0f, 5.0f}, {-8.0f, -5.0f}, {8.0f, -5.0f}};
constexpr float kMinDistance = 10.0f;
constexpr uint32_t kPauseMs = 1000;

void ReleaseChannel(SpeakerTestChannel& channel) {
  channel.position = 0;
  ReleaseSound(channel.sound);
}

void ReleaseChannels() {
  for (SpeakerTestChannel& channel : g_speakerTest) ReleaseChannel(channel);
}

}  // namespace

int RunSpeakerTest() {
  SoundBuffer sounds[SPEAKER_TEST_CHANNELS] = {};
  // If the set fails to load, nothing plays and 0 is returned, so the caller puts the mode back to
  // the menu.
  if (!LoadSoundSet(sounds, SPEAKER_TEST_FILES, SPEAKER_TEST_CHANNELS, LoadSound3D)) return 0;
  for (int i = 0; i < SPEAKER_TEST_CHANNELS; ++i) {
    g_speakerTest[i].sound = sounds[i];
    g_speakerTest[i].position = QuerySound3D(sounds[i]);
  }
  for (int i = 0; i < SPEAKER_TEST_CHANNELS; ++i) {
    SpeakerTestChannel& channel = g_speakerTest[i];
    SetSoundMinDistance(channel.position, kMinDistance);
    SetSoundPosition(channel.position, kChannelPlaces[i].x, 0.0f, kChannelPlaces[i].z);
    PlayAndWait(channel.sound, plat::PAN_CENTER, plat::VOLUME_FULL);
    plat::g_platform->Sleep(kPauseMs);
  }
  ReleaseChannels();
  ReturnToMenu();
  return 1;
}

void SpeakerTestKey(int) {}
