// The introduction that opens the program and the farewell that closes it.
#pragma once

#include "sound/sound.h"

void StartIntro();
void IntroKey(int vk);
void IntroTick();
int StartMenu();
void PlayExitSound();
