// Keeping the vehicles' placement records up to date in the world room's
// registry: a vehicle writes its record back when it goes, and before a
// game is saved (or the player changes trucks) every record is brought up
// to the vehicle's current place. The registry owns the copies; the
// updates write into them in place.
#pragma once

#include "engine/math.h"

class AnmObject;
class AnmRegistry;
class _Vehicle;

// Writes the vehicle's record under its anm id: a vehicle without player
// stores its current place, model, number, state and damage; a player's
// vehicle keeps the stored place, model, number and network fields and
// renews only state, damage and player (its player's collision group goes
// back to the default). Nothing for a vehicle that belongs to no loaded
// module or, with a player, has no object.
void storeVehicleRecord(_Vehicle& vehicle);
// A semitrailer's fresh record under its anm id (network id and role 0):
// without a player where its model stands and the room it lies in, as
// `storeAnmObjPositions` puts it; with a player the body's matrix and room,
// and only when its object exists. Nothing outside a loaded module.
void storeSemitrailerRecord(_Vehicle& vehicle);

// In the object's record: the room name (when given), the matrix and the
// state block (when given). Nothing for a data block that is no placement
// record.
void setAnmObjRecordPlace(AnmObject& object, const char* roomName, const qvMatrix& matrix,
                          const float* state);
// The matrix, and the state block when given.
void setAnmObjRecordPose(AnmObject& object, const qvMatrix& matrix, const float* state);

// Every truck's and semitrailer's record brought to where the vehicle
// stands now (the matrix of its model, the room it lies in, its state),
// the local player's object moved to the module it drives in, and every
// roadside object placed from a registry object given its current place.
void storeAnmObjPositions(AnmRegistry& registry);
