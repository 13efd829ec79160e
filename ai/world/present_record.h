// Presents: cargo, containers, semitrailers, missions and parked cars that
// the simulation places in the world for players to pick up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "ai/world/position_id.h"
#include "ai/world/town_records.h"
#include "ai/world/vehicle_records.h"

// The class bits of a present's flags.
constexpr int32_t kPresentClassMask = 0xF0;
constexpr int32_t kPresentClassFuel = 0x10;
constexpr int32_t kPresentClassSemitrailer = 0x20;
constexpr int32_t kPresentClassContainer = 0x40;
constexpr int32_t kPresentClassMission = 0x60;  // a semitrailer with cargo
constexpr int32_t kPresentClassParked = 0x80;
constexpr int32_t kPresentAtObstacle = 0x400;
// "Never" for a present's placing time: larger than any clock value, and
// not the largest double (its high word is 0x7fefffff, its low word 0).
constexpr double kPresentNever = 1.7976922776554302e308;
constexpr uint32_t kPresentMarker = 0x12345678u;

struct PresentRecord {
    ~PresentRecord() { marker = 0; }

    int32_t object = -1;  // the game's world object that shows it
    uint32_t marker = kPresentMarker;
    int32_t flags = 0;
    std::array<int32_t, 2> spare{-1, -1};
    // Owned until a player takes it.
    std::unique_ptr<VehicleInstance> vehicle;
    NodeId node;  // none for a dropped semitrailer
    dvector3 position;
    PositionId place;
    // A container's offer.
    std::unique_ptr<TownOrder> offer;
    double since = kPresentNever;
    uint8_t dropped = 0;  // a semitrailer a player left on the road
    int32_t look = -1;    // the roadside entity kind that gives its look
};
