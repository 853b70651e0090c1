// The introduction that opens the program and the farewell that closes it.
#pragma once

#include "sound/sound.h"

inline constexpr const char* INTRO_SOUND_FILE = "game\\game_intro.vgz";
inline constexpr const char* EXIT_SOUND_FILE = "game\\exit_game.vgz";

void StartIntro();
void IntroKey(int vk);
void IntroTick();
void RestartIntro();  // from its first word, while it plays
int StartMenu();
void PlayExitSound();
