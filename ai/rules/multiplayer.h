// The simulation in a network game. Every station runs the whole
// simulation, but each player is simulated by one station, which sends its
// record to the others; their copies carry flag 0x100 and are neither moved
// nor checked there. The stations exchange three messages:
//   991  a player created here: version word, then the whole player body
//   992  every cycle, each player simulated here: its short or full update;
//        once more when the player is removed here, marked for removal
//   994  the server's station id, once, from the server
// 993 and 995 to 999 are taken and ignored.
//
// A faulty or hostile peer cannot end a station: every message is checked
// (version, names, the sender against the player's station, the server's
// claim) and one that fails is dropped and reported through the game's
// per-station summary of refused messages. A peer hands over only the
// players a station may (its driver and dealers stay its own), and only so
// many of them at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/world/ai_ids.h"

constexpr int kMessageNewPlayer = 991;
constexpr int kMessagePlayerUpdate = 992;
constexpr int kMessageServer = 994;
constexpr uint32_t kNetworkFormat = 0x82345638u;
constexpr size_t kMostStations = 8;

struct Station {
    bool server = false;
    bool local = false;
    int32_t players = 0;  // computer players given to the station so far
    int32_t id = 0;       // the gate's id of the station
};

struct StationList {
    std::vector<Station> stations;  // sorted by id
    int localIndex = -1;
    int serverIndex = -1;  // -1 until the server is known
};
const StationList& stationList();

// Builds the station list from the gate's stations and this one, sorted by
// id; the server says so to every station.
void initMultiplayerAI();
// Forgets the stations of the last network game (a new game starts with
// none until its own list is built).
void forgetStations();
// A player removed here: when it is a copy of another station's player,
// that station's later updates of it are taken without a word.
struct AI_Player;
void rememberRemovedPlayer(const AI_Player& player);
// A player this station simulates is removed here: its last update, marked
// for removal, goes into the frame's packet, so the other stations remove
// their copies in their next cycle (a copy is no one's to keep once its
// station has let the player go).
void sendRemovedPlayer(AI_Player& player);
// A player created on this station in a network game: the live player and
// the dealers stay here, any other goes to the station with the fewest players (the first
// such); the other stations are told at once.
void sendNewPlayer(PlayerId player);
// Each cycle once the population stands: a 992 record for every player
// simulated here into the frame's outgoing packet.
void syncMultiplayerAI();
// A received gate message; 1 when it is one of the simulation's (991 to
// 999), taken even when dropped as faulty. Before the game has started
// (the world still loading) it is held back, in order, within a count of
// messages and of bytes.
int onAiNetMessage(int number, const void* body, int length, int sender);
// Once the game has started: the held messages applied in their order.
void takeHeldMessages();
// When the game ends: what is still held belongs to no game.
void forgetHeldMessages();
size_t heldMessageCount();
// This station's index in the list and the number of stations (0 and 1 in
// a single game).
int getStationIndex();
int getStationCount();

// Installs the station list's build at the start, the update step of the
// cycle and the new players' assignment.
void installMultiplayerHooks();
