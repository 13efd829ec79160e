// The synchronisation of a world vehicle with its simulation player, before
// and after each step of the vehicle. Near the local player's vehicle the
// physics drives it and its place goes back to the simulation; far away
// the simulation moves the player and the vehicle is led to a target on
// the player's lane. For the local player's own truck it keeps the
// offences and the pursuit state.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

class _SecondCar;
class _Vehicle;

// Called once the vehicle and its driver's model exist: a human player's
// vehicle (or one without player) is driven here and physical from the
// start; anybody else's is led by the simulation, unless the computer
// drives the absent live player's truck.
void bindVehicleToPlayer(_Vehicle& vehicle, _SecondCar& car, PlayerId player);
// Before the vehicle's step, with the player's flag word; 1 (the step goes
// ahead).
int syncVehicleFromPlayer(_Vehicle& vehicle, uint32_t& flags);
// After the step.
void syncPlayerFromVehicle(_Vehicle& vehicle, uint32_t& flags);

// The distance tests against the local player's vehicle (without one,
// nothing is near and everything far).
bool isNearLocalVehicle(const _Vehicle& vehicle);
bool isFarFromLocalVehicle(const _Vehicle& vehicle);
// The two switches.
void switchToKinematic(_Vehicle& vehicle, PlayerId player, uint32_t& flags);
void switchToPhysics(_Vehicle& vehicle, PlayerId player, uint32_t& flags, int mark);

// The vehicle the player's viewer is attached to when the game starts.
_Vehicle* startVehicle();
void setStartVehicle(_Vehicle* vehicle);
// The computer player whose truck stands in for the absent live player
// ([EFFECTS] `live_absent`): its vehicle becomes the start vehicle. None
// until the world's events name one.
PlayerId absentLivePlayer();
void setAbsentLivePlayer(PlayerId player);
