// The simulation's world tables besides the road network: towns,
// merchandise, resources, vehicle models and roadside entity kinds,
// identities, parkings, services, obstacles, people and ambushes, with the
// present list, the kind names and the two operations that empty them:
// `clearAIWorld` when a world is loaded or left and `resetWorldState` when a
// game starts.
//
// Every table is a vector of records it owns; a record's id is its position
// in the table. The data files fill the tables; the road network lives in
// road_network.h, the players in player_list.h.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_player.h"
#include "ai/world/goods_records.h"
#include "ai/world/handle_list.h"
#include "ai/world/identity_record.h"
#include "ai/world/module_section_records.h"
#include "ai/world/parking_records.h"
#include "ai/world/present_record.h"
#include "ai/world/service_record.h"
#include "ai/world/town_records.h"
#include "ai/world/vehicle_records.h"

struct WorldTables {
    // Read when a world is loaded; emptied by `clearAIWorld`.
    std::vector<std::unique_ptr<VehicleModel>> vehicleModels;
    std::vector<std::unique_ptr<EntityKind>> entityKinds;
    std::vector<std::unique_ptr<MerchandiseRecord>> merchandise;
    std::vector<std::unique_ptr<ResourceRecord>> resources;
    // Read when a world is loaded and kept until the next load: the
    // message table and the vehicle texts (entries of the file as they
    // stand, found by key) and the identities.
    std::vector<SchemeRef> messages;
    std::vector<SchemeRef> vehicleTexts;
    std::vector<std::unique_ptr<IdentityRecord>> identities;
    // Read when a game starts; emptied by `resetWorldState`.
    std::vector<std::unique_ptr<AI_Town>> towns;
    std::vector<std::unique_ptr<AI_Parking>> parkings;
    std::vector<std::unique_ptr<ServiceRecord>> services;
    std::vector<std::unique_ptr<ObstacleRecord>> obstacles;
    std::vector<std::unique_ptr<PeopleRecord>> people;
    std::vector<std::unique_ptr<AI_Ambush>> ambushes;
};
WorldTables& worldTables();

using PresentList = HandleList<PresentRecord, PresentId>;
PresentList& presentList();
// True when the handle names no live present (stale, the list end, or a
// record without its marker); nothing is reported.
bool checkPresentId(PresentId present);
// The record; an invalid handle (stale, the list end, or a record without
// its marker) is reported "Invalid id" "PresentId" "()" (the program ends).
PresentRecord& presentRecord(PresentId present);

AI_Town& townAt(TownId id);
MerchandiseRecord& merchandiseAt(MerchandiseId id);
VehicleModel& vehicleModelAt(VehicleId id);

// The kind-name table: 12 entries, names at 1 "LIVE", 2 "AI", 5 "POLICE",
// 6 "MAFIA", 7 "DUMB", 8 "GHOST", 9 "DEALER", null elsewhere.
const std::array<const char*, kPlayerKindCount>& kindNames();
// The name a human driver gets: "DRIVER".
const std::string& defaultDriverName();

// Empties the world: the started flag cleared, the kind names and the
// default driver name set, then the vehicle models (and entity kinds), the
// road network, the merchandise and the resources destroyed.
void clearAIWorld();
// The simulation state of a new game: the game-wide values back to their
// defaults, the towns, parkings, services, obstacles, people and ambushes
// destroyed, every player and present destroyed (the game is not told; their
// nodes are free again), and the identities' use counters cleared. The
// cycle's reset runs it.
void resetWorldState();
// Empties every table, those kept from one load to the next too: what the
// data files gave goes, so that nothing holds a value of the interpreter
// when the program ends (the interpreter goes at its exit and reports every
// value still held as "Memory leak!").
void releaseAIWorld();
