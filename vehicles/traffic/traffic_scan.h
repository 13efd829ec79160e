// What a computer player's car sees of the traffic around it, and the speed
// the world advises for a vehicle of the simulation: the half-lane strips
// the vehicles near it take, the speed to follow the nearest one ahead in
// its own half, and the speed law of the car's driver applied where the
// vehicle stands now.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

class AnmRegistry;
class _Vehicle;

struct TrafficScan {
    double speed = 0;      // the car's own speed
    int against = 0;       // it follows its road against the road's direction
    bool traffic = false;  // it drives as traffic (follows vehicles ahead)
    double halfWidth = 0;  // of its road
    double laneWidth = 3.5;
    double ownOffset = 0;  // its own lateral offset, positive left of the centre line
};
// The occupancy bits of the strips around the car (bit j: strip j); the
// follow speed in `follow` (left as it is without a vehicle to follow).
// Vehicles beyond 150, well above or below, well behind, or pulling away
// while the car moves are not looked at.
int scanTraffic(const _Vehicle& car, const TrafficScan& scan, double& follow);

// The pace factor of a car whose player keeps pace with the local player
// (player flag 0x80), else 1.
double paceWithLocalPlayer(PlayerId player, uint32_t flags);

// The speed (m/s) the vehicle of that object can keep now: -1 without a
// loaded vehicle with a physical model and a player, 0 for a player that
// parks at the road side.
double getVehicleAdvisedSpeed(const AnmRegistry& registry, int32_t anmId);
// The same for a vehicle in hand.
double advisedSpeedOf(_Vehicle& vehicle);
