// How the session's live objects reach the simulation, the viewer and the
// other stations: the player the viewer follows, the start light of a race,
// and the state messages of the props and the wipers, which go to the other
// stations and into the recording through the networked world's packet
// sender (it decides what reaches whom and what is recorded).
#pragma once

#include <cstdint>
#include <vector>

#include "ai/world/ai_ids.h"

class qvNetSystem;

// The player whose vehicle the viewer is attached to, or no player.
PlayerId currentPlayerId();
// What the wipers read of the viewer: its camera, its look and its
// vehicle's height and speed; false without a live vehicle.
struct WiperViewer;
bool viewerWiperState(WiperViewer& out);

// Flags of the simulation's players the start light reads.
constexpr uint32_t kRacerHold = 0x4;
constexpr uint32_t kRacing = 0x4000;

// What the start light's green changes outside the simulation in a network
// game: the head-up display's start state and the weather's start flag.
struct StartLightSteps {
    void (*clearStartState)() = nullptr;
};
void installStartLightSteps(const StartLightSteps& steps);
// The installed entries (the wiring check reads them).
const StartLightSteps& installedStartLightSteps();

// The traffic light turned green: unless this station is a guest of a
// network game in the "MTB" world, every racer's start hold is lifted and
// the race starts (the race clock alone when the player's truck drives
// itself, [EFFECTS] `live_absent`); in a network game the start state is
// cleared as well.
void onStartLightGreen();

// A game-state message of one data record, sent at once to every station
// and into the recording. Nothing without a networked world.
void sendGameState(qvNetSystem* world, int message, const std::vector<uint8_t>& record);

// Installs the props' and the wipers' links over the world (null: takes
// them off): the world's clock, the hits the simulation and the cheats
// allow, and their messages while the session records or plays over the
// network.
void installSessionLinks(qvNetSystem* world);
