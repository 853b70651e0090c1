/*
 * Drives the introduction: it plays once, and then either the Control key or its own end hands
 * over to the menu. StartMenu opens the menu with the looping background and the spoken prompt.
 */
#include "menu/intro.h"

#include "menu/menu.h"
#include "platform/platform.h"
#include "state/game_state.h"

void StartIntro() {
  g_introSound = LoadSound(INTRO_SOUND_FILE);
  PlayOnce(g_introSound, plat::PAN_CENTER, plat::VOLUME_FULL);
}

void IntroKey(int vk) {
  // Only Control skips the introduction; every other key is ignored.
  if (vk != plat::VK_CONTROL) return;
  StopSound(g_introSound);
  ReleaseSound(g_introSound);
  g_mode = MODE_MENU;
  StartMenu();
}

void IntroTick() {
  if (IsPlaying(g_introSound)) return;
  ReleaseSound(g_introSound);
  g_mode = MODE_MENU;
  StartMenu();
}

void RestartIntro() {
  // Replays from the start only while it still plays; once finished it stays silent.
  if (IsPlaying(g_introSound)) PlayOnce(g_introSound, plat::PAN_CENTER, plat::VOLUME_FULL);
}

int StartMenu() {
  g_menuItem = MENU_PROMPT;
  g_repeatLast = AnnounceMenuItem;  // the prompt is the menu's entry 0
  PlayLooped(g_menuSounds[MENU_SOUND_BACKGROUND], plat::PAN_CENTER, plat::VOLUME_FULL);
  PlayOnce(g_menuSounds[MENU_SOUND_PROMPT], plat::PAN_CENTER, plat::VOLUME_FULL);
  return 1;
}

void PlayExitSound() {
  g_exitSound = LoadSound(EXIT_SOUND_FILE);
  PlayAndWait(g_exitSound, plat::PAN_CENTER, plat::VOLUME_FULL);
  ReleaseSound(g_exitSound);
}
