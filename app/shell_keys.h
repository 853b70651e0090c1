// Keys that are the player's own rather than a screen's: taken by the shell before the
// dispatch, in every screen and while the About box is open, and never seen by a screen.
#pragma once

#include "platform/platform.h"

enum : int {
  VK_PRIOR = 33,  // Page Up: music louder
  VK_NEXT = 34,   // Page Down: music quieter
  VK_F7 = 118,    // everything quieter
  VK_F8 = 119,    // everything louder
};

// What the level keys play: a step, and the end of the range.
inline constexpr const char* LEVEL_STEP_SOUND_FILE = "game\\level_step.vgz";
inline constexpr const char* LEVEL_END_SOUND_FILE = "game\\level_end.vgz";

// True when vk is a shell key; a press has then been handled.
bool IsShellKey(int vk);
void HandleShellKey(int vk);
