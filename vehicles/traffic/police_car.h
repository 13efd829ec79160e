// Police and racketeer cars hunting the local player's truck. A police car
// posted at a radar ambush measures the truck's speed and fines it; a
// chasing police car warns twice, follows and shoots until the player stops
// beside it; racketeers warn once and shoot, but never while the police are
// near. The pursuit state lives in the player's truck (its last digit is the
// step of the chase) and so does the chase timer, so several chasers share
// them.
//
// Police steps (s mod 10): 1 first warning, 2 second warning after 30 s,
// 3 shooting after another 20 s, 4 a shot every 150 ms. Racketeers:
// 21 warning, 22 shooting after 20 s, 23 a shot every 150 ms.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "vehicles/vehicle/vehicle.h"

// A car that may chase the local player's truck: a vehicle with the kind
// of its player when it was made and its chase timer (the world's cars,
// `_CarVehicle`, are made on it).
class _ChaserVehicle : public _Vehicle {
public:
    using _Vehicle::_Vehicle;

    // The kind of its player when it was made (5 police, 6 racketeers).
    int playerKind = 0;
    // Seconds spent chasing the local player's truck.
    double chaseTime = 0;
};

// A police car's drive flags on its computer driver.
constexpr int kDriveDisabled = 0x1;  // too damaged to drive on
constexpr int kDriveHoldNear = 0x2;  // stays beside the player's truck

// A car whose driving capacity is at most this does not chase.
constexpr float kDisabledCapacity = 0.3f;

// What the radar makes of a truck at `speed` (m/s) in a zone of `limitKmh`:
// fine class 0 (no fine), 1, 2 or 3 by how far the speed lies over the
// limit less 5 km/h; the limit and speed the fine message shows (km/h).
struct RadarVerdict {
    int fineClass = 0;
    int shownLimit = 0;
    int measuredSpeed = 0;
};
RadarVerdict radarVerdict(double limitKmh, float speed);
// The fine of a class.
constexpr double kFinePerClass = 250.0;
// The pursuit state after the radar fined: a chase starts at 1 (from no
// chase or another's), an alerted state drops to its pursuit digit.
int pursuitStateAfterFine(int state);

// The direction of a shot at `target` from `from`, turned about the
// vertical by (draw mod 100 − 50) × spread radians (`draw` from the
// program's generator).
qvVector policeShotDirection(const qvVector& from, const qvVector& target, int draw, float spread);
constexpr float kPoliceSpread = 0.001f;
constexpr float kRacketeerSpread = 0.0031415926f;

// The car's police and racketeer behaviour for this frame, between its
// player's wishes and its own step; `flags` are its player's flags.
void runPoliceCar(_ChaserVehicle& car, uint32_t flags);
