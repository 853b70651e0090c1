// What start-up and shut-down call in the screens: the sounds that live for the whole run,
// the random seed and the introduction.
#pragma once

#include <string>

#include "sound/sound.h"

// The rest of the second start-up stage after the device, timer and controller: seeds the
// generator, starts the introduction, then loads the menu's and the scores' sounds while
// it plays. False when a sound is missing: the introduction is then stopped and left to
// the first paint.
bool InitGameSystems();
// Releases the sounds that live for the whole run, menu first.
void ReleaseGameSounds();
// Starts the introduction unless it has been started: at the end of start-up, or at the
// first paint after a failed start-up.
void StartIntroOnce();
// The file start-up plays first, the introduction at the player's speaking rate, as a path
// in the game's data folder: for a platform that fetches it before the game starts. Reads
// the player's settings (as start-up does again).
std::string IntroFileAtPlayersRate();
