/*
 * Runs the learn-sounds screen over one loaded set. Slots 0 to 8 are the spoken entries, and Enter
 * on any entry but the last plays the game sound at slot 9 plus its index. Up and Down wrap around
 * the nine entries and announce the new one. Escape, or Enter on entry 8, stops and releases the
 * set and returns to the menu.
 */
#include "menu/learn.h"

#include "menu/menu.h"
#include "platform/platform.h"

namespace {

constexpr int kLearnEntries = 9;
constexpr int kFirstGameSound = 9;  // Enter on entry n plays slot 9 + n
constexpr int kLeaveEntry = 8;

void Leave() {
  StopLearnSounds();
  ReleaseLearnSounds();
  ReturnToMenu();
}

}  // namespace

int StartLearn() {
  g_learnItem = 0;
  if (!LoadSoundSet(g_learnSounds, LEARN_SOUND_FILES, LEARN_SOUND_COUNT)) return 0;
  PlayOnce(g_learnSounds[0], plat::PAN_CENTER, plat::VOLUME_FULL);
  g_repeatLast = AnnounceLearnItem;
  return 1;
}

void LearnKey(int vk) {
  switch (vk) {
    case plat::VK_RETURN:
      if (g_learnItem == kLeaveEntry) {
        Leave();
        return;
      }
      StopLearnSounds();
      // For example, entry 0 plays slot 9 and entry 7 plays slot 16, the last file of the set.
      PlayOnce(g_learnSounds[kFirstGameSound + g_learnItem], plat::PAN_CENTER, plat::VOLUME_FULL);
      return;
    case plat::VK_ESCAPE:
      Leave();
      return;
    case plat::VK_UP:
      g_learnItem = g_learnItem - 1;
      if (g_learnItem < 0) g_learnItem = kLearnEntries - 1;
      AnnounceLearnItem();
      return;
    case plat::VK_DOWN:
      g_learnItem = g_learnItem + 1;
      if (g_learnItem > kLearnEntries - 1) g_learnItem = 0;
      AnnounceLearnItem();
      return;
    default:
      return;
  }
}

void AnnounceLearnItem() {
  g_repeatLast = AnnounceLearnItem;
  StopLearnSounds();
  PlayOnce(g_learnSounds[g_learnItem], plat::PAN_CENTER, plat::VOLUME_FULL);
}

void StopLearnSounds() {
  for (SoundBuffer sound : g_learnSounds) StopSound(sound);
}

void ReleaseLearnSounds() { ReleaseSoundSet(g_learnSounds, LEARN_SOUND_COUNT); }
