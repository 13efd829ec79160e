// The world vehicles the session's registry builds and lets go of as their
// modules load and unload: the players' trucks (ids 100000 + n) and the
// semitrailers (101000 + n), each made from its placement record.
//
// A truck of this station's game drives on a physical vehicle under the
// computer driver or the player (`createVehicle` chooses its class); a truck
// another station drives, and every truck of a replay, is a copy placed from
// its record and moved by what arrives for it. A computer player's truck
// stands where the simulation has its player now, not where its record was
// last written. A truck that does not fit the memory budget stays with the
// simulation alone: its player is marked so until it loads.
//
// The records come from saved games and other stations: a record that is
// refused (see `readAnmObjRecord`) or names a room the world lacks leaves
// the object as data with a warning.
#pragma once

#include <cstdint>

class AnmObject;
class qvNetWorld;

// The player flag of a truck that exists only in the simulation (its object
// is not loaded).
constexpr uint32_t kPlayerTruckNotLoaded = 0x10;

// What the session's load and unload hooks need to decide.
struct VehicleObjectContext {
    qvNetWorld* world = nullptr;
    bool replaying = false;
    // A network game in the world whose trucks the players keep
    // (`kWorldMtb`): unloading leaves the player's flags alone.
    bool keepsPlayerFlags = false;
    // More than one station plays: each drives its own computer players.
    bool networkGame = false;
};

// Whether the id is a truck's or a semitrailer's.
bool isVehicleObjectId(int32_t id);

// The registry loads (`flag` bit 0) or cannot afford to load the object: 1
// when a truck was handled; a semitrailer answers 0 like any object of
// another class, though its vehicle is made.
int loadVehicleObject(AnmObject& object, int flag, const VehicleObjectContext& context);
// The registry unloads the object: its vehicle stores its record and goes.
// 1 when it was a truck's or semitrailer's.
int unloadVehicleObject(AnmObject& object, const VehicleObjectContext& context);
