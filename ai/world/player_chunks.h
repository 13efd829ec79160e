// One player's record as bytes: the body the saved game keeps for every
// player and the network sends between stations, in three forms:
//   whole  raw name, "PLYD" with "PVEH"/"SVEH" (truck, semitrailer), "DSST"
//          (way points), "SBLK" (the state block with the law record
//          "GILT") and "RBOX" (the box)
//   full   raw name, "PLYD" with "DSST" and "NBLK" (the moving state,
//          floats narrowed to 32 bits)
//   short  raw name, "PLYX" (31 bytes: flags, place, speeds, marks)
//
// Reading goes in two steps: `parsePlayerBody` checks the bytes and builds
// a `PlayerImage` without touching any record, and `applyPlayerImage` puts
// it into a record. So a damaged body is refused whole, with a text naming
// the fault, and nothing is half applied.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/world/ai_player.h"
#include "ai/world/saved_fields.h"
#include "ai/world/vehicle_records.h"

// The fields of "SBLK".
struct PlayerStateBlock {
    int32_t kind = kKindNone;
    uint32_t flags = 0;
    int32_t state = 0;
    double wakeTime = kNever;
    PositionId position;
    int32_t qvId = -1;
    int32_t parkingId = -1;
    int32_t parkingSlot = 0;
    int32_t targetTown = -1;
    int32_t targetOrder = -1;
    double money = 0.0;
    ViolationRecord violations;
    std::string driverName;
    dvector3 previousCoordinates;
    dvector3 coordinates;
    double smoothedSpeed = 0.0;
    uint8_t competing = 0;
    double advancement = 0.0;
    uint8_t leadMark = 0;
    int32_t stationId = 0;
    int32_t racerSlot = 0;
    Route route;
    int32_t checkPointsPassed = 0;
    double raceStartTime = 0.0;
    double raceTime = 0.0;
    std::vector<double> licences;
    int32_t logo = -1;
    std::vector<PlayerRef> staff;
    PlayerRef employer;
    double advanceBalance = 0.0;
    std::array<double, 5> speedFilter{};
    uint8_t progressToggle = 0;
    int32_t fieldSize = 0;
    int32_t competitionPlace = 0;
    int32_t competitionWord = 0;
    double employerAccount = 0.0;
    std::array<double, 12> orientation{};
    Route navigatorRoute;
    int32_t navigatorHint = 0;
    ExpSmoother rating;
    double periodIncome = 0.0;
    double marketShare = 0.0;
    uint8_t gameDecided = 0;
    uint8_t ratingFlag2 = 0;
    PositionId navigatorPosition;
    double wage = 0.0;
    int32_t imageIndex = -1;
};

// The fields of "NBLK".
struct PlayerMoveBlock {
    int32_t kind = kKindNone;
    uint32_t flags = 0;
    int32_t state = 0;
    PositionId position;
    double smoothedSpeed = 0.0;
    double advancement = 0.0;
    uint8_t leadMark = 0;
    int32_t stationId = 0;
    int32_t racerSlot = 0;
    Route route;
    int32_t checkPointsPassed = 0;
    double raceStartTime = 0.0;
    double raceTime = 0.0;
};

// The fields of "PLYX".
struct PlayerShortBlock {
    uint32_t flags = 0;
    PositionId position;
    double smoothedSpeed = 0.0;
    double advancement = 0.0;
    uint8_t leadMark = 0;
    int32_t racerSlot = 0;
    int32_t checkPointsPassed = 0;
};

struct PlayerBox {
    dvector3 cornerA;
    dvector3 cornerB;
    int32_t index = -1;
};

// What one body holds; absent parts leave the record's fields alone.
struct PlayerImage {
    std::string name;
    std::unique_ptr<VehicleInstance> truck;
    std::unique_ptr<VehicleInstance> semitrailer;
    std::optional<std::vector<TrajectoryPoint>> trajectory;
    std::optional<PlayerStateBlock> state;
    std::optional<PlayerMoveBlock> move;
    std::optional<PlayerShortBlock> shortForm;
    std::optional<PlayerBox> box;
};

// The whole body (saved games and new players sent to other stations).
void writePlayerChunks(const AI_Player& player, std::vector<uint8_t>& out);
// The full and short network forms. The full form clears `syncPending` and
// records the flags and state sent; the short form falls back to the full
// one while anything but the place and speeds changed since.
void writePlayerSyncFull(AI_Player& player, std::vector<uint8_t>& out);
void writePlayerSyncShort(AI_Player& player, std::vector<uint8_t>& out);

// Reads one body of any form at the reader's cursor; false with the
// reader's fault set when it is damaged. Unknown chunks inside "PLYD" are
// skipped.
bool parsePlayerBody(SavedReader& in, PlayerImage& image);
// Puts the parts the image holds into the record: the name, the vehicles,
// the way points, the state (place, engine id and identity through the
// record's setters), the moving state and the box. Names of references
// are kept for `findPlayerByName`.
void applyPlayerImage(AI_Player& player, PlayerImage&& image);
// What the first cycles after a whole body joins the simulation (a saved
// player, or a peer's new player) would end the game for, named with the
// player; empty when nothing. The cycle checks every player for a vehicle
// of a known model with loads of sane quantities; `drivenHere` adds what it
// checks of the players this station drives: a dealer waits parked for
// sale, nobody else is for sale, a player that neither waits nor is
// driven by the game has a place to move from, and way points have a route
// that ends at the last one's node.
std::string playerImageFault(const PlayerImage& image, bool drivenHere);
// Both steps over one body at `cursor` (moved past it), bounded by `end`.
// On a damaged body nothing is applied; `error` names the fault.
bool readPlayerChunks(AI_Player& player, const uint8_t*& cursor, const uint8_t* end, std::string& error);
