// The spoken score screens, and two short blocking phrases used elsewhere.
#pragma once

#include <cstdint>

void StartScoreAnnouncement(int kind);
void ScoreAnnouncementTick();
void ScoreScreenKey(int vk);
void SayPlace(int place);
void SayNotEnough();
