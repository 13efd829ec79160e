// The simulation's messages about its players as the world acts on them:
// a player announced gets a truck object (or is bound again to the one a
// saved game kept), a player placed anew or moved has its truck's record
// moved, a player who leaves loses its object, and the lane wishes of
// world events 14, 15 and 17 reach a loaded car's driver. Race news, the
// race's end and the time-out are the game's to show.
//
// The answer is 0 when the message was acted upon, -1 when it was ignored
// or ends here.
#pragma once

#include "ai/world/ai_ids.h"
#include "engine/math.h"

class AnmRegistry;

// What the world events need of the game.
struct WorldEventGame {
    AnmRegistry* registry = nullptr;
    bool networkGame = false;
    bool liveAbsent = false;  // [EFFECTS] `live_absent`
    // The first free id of the block from `id` on; -1 when there is none
    // (the player then drives without a truck of the world).
    int (*findFreeAnmIndex)(const AnmRegistry& registry, int id) = nullptr;
    // Where the game starts the player's view: the camera matrix, and the
    // module and room the world loads first (null: left as they are).
    void (*placeView)(const qvMatrix* camera, const char* module, const char* room) = nullptr;
    // The local player announced: its logo and portrait from the driver's
    // profile, the portrait into the head-up display.
    void (*announceLocalPlayer)(PlayerId player) = nullptr;
    // A screen message (kind, text or null, two figures) and the two
    // figures of the race display: the news of the current player's race
    // (message kind 11) as the world works them out.
    void (*showScreenMessage)(int kind, const char* text, int a, int b) = nullptr;
    void (*setRaceDisplay)(int first, int second) = nullptr;
    // The race's end (the clip, or the result screen for another player)
    // and the time-out sound.
    void (*raceFinished)(PlayerId player, bool current) = nullptr;
    void (*timeOut)() = nullptr;

    // ---- presents
    // The roadside object of a present (fuel, container, parked car) and
    // the semitrailer object of one (model = 1000 × variant + tech index):
    // the new object's id, 0 or less when none was made.
    int (*createVehicleObject)(AnmRegistry& registry, const char* module, const char* room,
                               const qvMatrix& placement, int techIndex) = nullptr;
    int (*createSemitrailerObject)(AnmRegistry& registry, const char* module, const char* room,
                                   const qvMatrix& placement, int model) = nullptr;
    // The bytes of the simulation-vehicle type's cluster of that tech
    // index; below 0 when it has none.
    int (*simVehicleClusterSize)(int techIndex) = nullptr;
};
void installWorldEventGame(const WorldEventGame& game);
WorldEventGame& worldEventGame();

// World event kinds.
constexpr int kEventPlayerAnnounced = 1;
constexpr int kEventPlacedOnRoad = 4;
constexpr int kEventPlayerMoved = 5;
constexpr int kEventPlayerLeaves = 7;
constexpr int kEventRaceNews = 11;
constexpr int kEventRaceFinished = 12;
constexpr int kEventTimeOut = 13;
constexpr int kEventOuterLane = 14;
constexpr int kEventInnerLane = 15;
constexpr int kEventFreeLane = 17;

// The trucks of players: 100000 + a counter that runs through 500 numbers.
constexpr int kPlayerTruckIds = 500;

int onWorldEvent(PlayerId player, int kind, void* data);

// Present event kinds.
constexpr int kPresentEventPlaced = 1;
constexpr int kPresentEventRemoved = 4;
// The screen message kind of race news.
constexpr int kRaceNewsMessage = 5;

// The simulation's news about its presents: a present created, placed or
// loaded gets its world object (or has its existing one sized and, for a
// semitrailer taken as cargo, freed of its player); a present removed loses
// its object, except a semitrailer, which stays on the road. 0 when acted
// upon, -1 otherwise.
int onPresentEvent(PresentId present, int kind);

// The truck id of the local live player (-1 before it is announced), the
// computer player whose truck stands in for the absent live player
// (`absentLivePlayer`, player_sync.h) and the counter of new trucks all
// start again with a new game.
int localPlayerTruckId();
// The local player drives another truck from now on (a take-over of an
// employed driver's vehicle).
void setLocalPlayerTruckId(int truckId);
void resetWorldEvents();
