// The game's answers to the world's handling of the simulation's player
// messages (vehicles/placement/world_events.h): the end of the current player's race
// with its clip (the bankrupt clip for a player in debt), the result screen
// when another player finished, the time-out sound, the driver's logo and
// photo for the local player when it is announced, the world objects of
// the presents (roadside objects and semitrailers), and the size of the
// cluster a present's roadside object loads.
#pragma once

#include "ai/world/ai_ids.h"

struct WorldEventGame;

// Fills those entries of `events`; the others are left as they are.
void answerWorldEvents(WorldEventGame& events);

// The clips of a race's end for the current player.
constexpr const char* kRaceWonClip = "\\trw.bne";
constexpr const char* kRaceBankruptClip = "\\trbn.bne";
constexpr int kRaceWonClipMode = 3;
constexpr int kRaceBankruptClipMode = 4;
constexpr const char* kTimeOutSound = "timeoutSound";

void raceFinishedAnswer(PlayerId player, bool current);
void timeOutAnswer();
void announceLocalPlayerAnswer(PlayerId player);
// The bytes of variant 0 of the roadside kind of that tech index; -1 when
// the kind has no cluster.
int simVehicleClusterSizeAnswer(int techIndex);
