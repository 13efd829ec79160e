// The vehicle models the simulation gives its players and offers for sale,
// the roadside entity kinds that presents use, and the simulation's record
// of one truck or semitrailer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/goods_records.h"
#include "ai/world/town_records.h"
#include "scheme/scheme_ref.h"

enum VehicleKind : int32_t {
    kVehicleCar = 1,
    kVehicleLorry = 2,
    kVehicleTractor = 3,
    kVehicleSemitrailer = 4
};

// Model flag bits.
constexpr int32_t kModelTanker = 0x1;

struct VehicleModel {
    VehicleId index;
    // The model's description as the file gives it, the tech index in
    // place of the kind number; the player descriptions refer to it.
    SchemeRef description;
    SchemeRef id;
    // Models sharing a tech name are variants of one vehicle told apart by
    // their kind number.
    std::string techName;
    int32_t vehicleKind = 0;
    int32_t playerKind = 0;
    double price = 0.0;
    // Handed to the game with a vehicle delivery.
    double secondValue = 0.0;
    // The position of the vehicle tech record of that name; -1 until bound.
    int32_t techIndex = -1;
    int32_t kindNumber = 0;
    std::string text;
    int32_t extraNumber = 0;
    // The combinations as the file gives them, and the models they name.
    SchemeRef combinationSource;
    std::vector<VehicleId> combinations;
    // Bit 0: a tanker, the only vehicle that may carry fuel. Read from the
    // extra number.
    int32_t modelFlags = 0;
    // Lowered each time a semitrailer of the model is placed as a present.
    double placementWeight = 1.0;
    // How many counted players drive a truck of the model; cleared with
    // the rest of the game's state.
    int32_t useCount = 0;
};

enum EntityKindNumber : int32_t {
    kEntityParked = 1,
    kEntityFuel = 2,
    kEntityContainer = 3,
    kEntityRoadwork = 4
};

struct EntityKind {
    SchemeRef id;
    std::string name;
    int32_t kindNumber = 0;
    int32_t entityKind = 0;
    // The position of the roadside-object tech record of that name.
    int32_t techIndex = -1;
    int32_t useCount = 0;
};

// One equipment entry per resource index: the level bought and a factor.
struct EquipmentEntry {
    int32_t level = 0;
    double factor = 1.0;
};

// Vehicle flag bits.
constexpr int32_t kVehicleUsed = 0x1;
constexpr int32_t kVehicleStolen = 0x2;

struct VehicleInstance {
    int32_t object = -1;  // the game's vehicle object, -1 until set
    VehicleId model;
    double factor = 1.0;
    std::array<EquipmentEntry, kResourceSlots> equipment{};
    // The loads, in loading order.
    std::vector<AI_Order> cargo;
    int32_t flags = 0;
};

// The largest quantity one load may carry; the simulation's consistency
// check ends the game beyond it (or below zero).
constexpr double kMostCargoQuantity = 1000000.0;

// Whether a vehicle slot holds a vehicle of a known model (a player may have
// no semitrailer, or a truck still waiting for its model).
inline bool holdsModel(const VehicleInstance* vehicle) {
    return vehicle && !vehicle->model.isNone();
}
