// Mines under the wheels. A mine prop draws from its module's nodes but
// has no collision shape there, so the physical models never meet one on
// their own: once a frame the laid mines of the loaded modules are held
// against the wheels of every vehicle standing on the ground, and a wheel
// within reach of a mine reports it to its model as a contact and a hit.
// The vehicle's physics step then sets the mine off through the game's
// `triggerMine` hook and throws the body (vehicles/vehicle_physics_step).
//
// Only a laid mine (state 1, shown while hits are allowed) is met: an
// exploding or spent one, or one its ambush has not laid, lets the wheels
// pass. The model carries the mine as a token of its object id, never as a
// pointer: the mine's module may unload before the step reads it.
#pragma once

#include <vector>

#include "engine/vector.h"

class _Car_V;

// How close a wheel's ground point comes to a mine's centre to set it off.
constexpr float kMineReach = 1.0f;
// The speed upwards the blast gives the vehicle's body (m/s): the model's
// hit vector is the body's mass times this, over the hit's scale of 25.
constexpr float kMineThrowSpeed = 4.0f;

struct MinePlace {
    int objectId = 0;
    qvVector at;
};

// The first mine within reach of one of the model's first `wheels` wheels
// that stand on the ground: the model gets the mine's contact (kind 1) and
// its hit at the mine's place; true when one was met. Nothing when the
// model still holds a hit its step has not taken.
bool reportMineUnderWheels(_Car_V& model, int wheels, float bodyMass, const std::vector<MinePlace>& mines);

// The laid mines of the loaded modules, with their places.
std::vector<MinePlace> laidMines();

// One frame: every vehicle of the world against the laid mines.
void reportMineContacts();

// The token a model carries for a mine, and the game's trigger hook that
// takes it (installed with the world events' services).
void* mineToken(int objectId);
void triggerMineByToken(void* token);
