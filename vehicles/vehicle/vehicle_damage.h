// A vehicle's damage as one table and one number: the nine body zones its
// moving body shows, the weights that turn every zone and every damage
// value of the physical model into one total, and the 49-word state block
// that saves and restores the whole damage state (it lies in the vehicle's
// placement record, so its layout is fixed).
#pragma once

#include "moving/damage_entry.h"
#include "physics/car_limits.h"
#include "physics/damage_channel.h"
#include "physics/tech_system.h"

constexpr int MAX_VEHDEFORMATION = 9;   // body zones
constexpr int MAX_VEHICLE_TECHSYS = 4;  // own tech systems kept in the state block
constexpr int kVehicleOwnTechSystems = 8;
constexpr int kDamageWeightCount = 37;  // 36 weights and their sum before normalising
constexpr int kVehicleStateWords = MAX_VEHDEFORMATION + MAX_VEHICLE_TECHSYS + 1 + kCarStateSize;
static_assert(kVehicleStateWords == 49);

// Word of the state block that holds the vehicle's extra state value.
constexpr int kStateExtraWord = MAX_VEHDEFORMATION + MAX_VEHICLE_TECHSYS;
// First word of the physical model's part.
constexpr int kStateCarWord = kStateExtraWord + 1;

// Own tech systems with a fixed role.
constexpr int kHornUpgradeSystem = 3;
constexpr int kExtinguisherSystem = 4;

// Zone 1 ("FC") at its maximum shows this child rather than its state.
constexpr int kFrontCentreZone = 1;
constexpr int kFrontCentreWreckChild = 2;

// Allocates the nine-entry table (new[]; the moving body frees it), finds
// each zone's switch node "Damage%sKey" and sets *count to 9.
void makeDamageTable(DamageEntry** table, int* count);
// Shows the damage: each zone's node at |state|, zone "FC" at its maximum
// at child 2. A null table does nothing.
void applyDamageTable(DamageEntry* table, int count);
// A saved deformation: -1..1 restored (the moving body's repairs and
// purchases can leave a zone negative), state int(maximum × x); other
// values, and anything that is not a number, are ignored.
void setDeformation(DamageEntry& entry, float x);

// The weights for a vehicle of `wheels` wheels: zones 0, 2, 1.5, 1.5, 1 ×5;
// the model's damage values 5, 4, 0, rims 2 per wheel, eight 0, tyres 1 per
// wheel; divided by their sum, which is kept as word 36.
void setDamageWeights(float weights[kDamageWeightCount], int wheels);
// Σ |zone| × weight over the zones plus Σ |model damage value| × weight.
float damageSum(const float weights[kDamageWeightCount], const float state[kVehicleStateWords]);

// The state block of a new vehicle: no deformation, own systems and the
// extra value 1.0, the physical model's new state. Returns 49.
int _Vehicle_reset_state(float state[kVehicleStateWords]);

// The two levels of each of the eight own tech systems.
void setupOwnTechSystems(TechSystem systems[kVehicleOwnTechSystems]);
