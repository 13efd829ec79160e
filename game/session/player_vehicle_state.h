// The player's truck record put onto the truck: the simulation keeps, for
// every player, 16 equipment entries (a level and a factor); the truck's
// tech systems take their upgrade levels from them. The vehicle holds seven
// systems of its own that the record sets (V0 to V6, the eighth is left as
// it is) and its physical model seven more (C0 to C6).
//
//   entry   0  1  2  3  4  5  6  7  9  11 12 13 15
//   system  C0 C5 V5 V1 C3 C6 V0 V2 C2 V3 V4 C1 V6
//
// Entry 9 holds one of two variants: C2 takes level 1 for 1, level 2 for 2
// and level 0 for anything else. Entries 8, 10 and 14 and system C4 are not
// set here. The service screen applies the record after every purchase; the
// vehicle factory and the cargo update apply it too.
#pragma once

#include "ai/world/player_values.h"
#include "physics/tech_system.h"
#include "vehicles/vehicle/vehicle_damage.h"

class _Vehicle;

// Equipment entries with a fixed meaning.
constexpr int kEquipmentVariantEntry = 9;
constexpr int kEquipmentVariantOne = 1;
constexpr int kEquipmentVariantTwo = 2;

// Where an entry goes: the vehicle's own system (V) or the physical
// model's (C), and its index; `used` false for the entries left alone.
struct TruckRecordTarget {
    bool used = false;
    bool ownSystem = false;
    int system = 0;
};
TruckRecordTarget truckRecordTarget(int entry);

// Sets the upgrade levels of both sets of systems from the record. A level
// a system does not have (below 0 or beyond its last) takes the nearest
// one it has, with a warning, so a record from a saved game or another
// station cannot end the program.
void applyTruckRecord(const Equipment& record, TechSystem own[kVehicleOwnTechSystems],
                      TechSystem car[MAX_CARV_TECHSYS]);

// The owner's record onto the vehicle: nothing for a vehicle without an
// owning player; an owner without a truck gives every entry (0, 1.0).
void applyPlayerVehicleState(_Vehicle& vehicle);
