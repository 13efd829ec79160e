// What the game's road map and town screens read of the towns: a town's
// coordinates and the place of its name label, its flags and name, and
// `TownInfo`, the town with its own offers and a few offers of other towns.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/rules/order_info.h"
#include "ai/world/ai_ids.h"
#include "engine/vector.h"

struct AI_Town;

struct TownInfo {
    // Points into the town record; null for a town without a name.
    const char* name = nullptr;
    QvIndex engineIndex;
    qvVector coordinates;
    // Emptied by every call, then the town's own offers and up to four
    // offers of other towns.
    std::vector<OrderInfo> orders;
    // The same entries for readers that take them as a plain array.
    int32_t orderCount = 0;
    const OrderInfo* firstOrder = nullptr;
    int32_t flags = 0;
};

// The most offers of other towns that `getTownInfo` adds, and the draws it
// makes to find them.
constexpr int kOtherTownOffers = 4;
constexpr int kOtherTownTries = 40;

// The coordinates of the town's coordinate node; a town without one is "No
// coordinates defined for town" (fatal).
qvVector getCoordinates(const AI_Town& town);
// The town's label node when it has one, else its coordinates.
qvVector getNameCoordinates(const AI_Town& town);
// Node `screenResolution` of the town's node list 1 (`mapResolution` 0) or
// 2 (`mapResolution` 1) when the list holds it; otherwise, and for any
// other map resolution, the answer for the town record.
qvVector getNameCoordinates(TownId town, int mapResolution, int screenResolution);

// The town, its own offers (priced for the player; no player: without
// capacity and price) and up to four offers of other towns chosen by a
// generator seeded from the game clock; always 0. The `QvIndex` form finds
// the town by the game's number ("Can not find town with id", fatal).
int getTownInfo(PlayerId player, TownId town, TownInfo& info);
int getTownInfo(PlayerId player, QvIndex town, TownInfo& info);

// The small town accessors (not traced). A town index outside the table is
// "Invalid id" "TownId" (the program ends).
qvVector getTownCoordinates(TownId town);
// Bits 0 and 1 choose the town's map picture.
int32_t getTownFlags(TownId town);
const char* getTownName(TownId town);
