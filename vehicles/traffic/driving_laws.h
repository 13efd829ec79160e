// The laws by which a computer player's car drives, as pure functions of
// what the car measured: which lane it keeps, which half-lane strips the
// traffic around it occupies, where it moves when its strip is taken, how
// fast it may go, how it steers, and when it gives up and backs out of a
// place where it is stuck. The car's step (and the simulation, for a car
// it moves itself) feeds them.
//
// Half-lane strips: strip j (0..8) covers (j - 4) to (j - 3) half lane
// widths right of the centre line; the target half-lane h lies in strip
// h + 4, and free(j) means strips j and j + 1 are both clear.
#pragma once

#include <cstdint>

// Lane flags of a car.
constexpr int kLaneChangeWanted = 0x2;
constexpr int kLaneBlocked = 0x8;
constexpr int kLaneFixed = 0x10;

// Road flags that forbid moves onto the other half of the road.
constexpr int kRoadNoCrossing = 0x4 | 0x8;

// Drive modes.
constexpr int kDriveStop = 0;
constexpr int kDriveOn = 1;
constexpr int kDriveReverse = 2;
constexpr int kDriveTurnAround = 3;
constexpr int kDriveIdle = 4;

// Gear requests.
constexpr int kGearReverse = 20;
constexpr int kGearForward = 100;

// Traffic is held to this speed; a follow speed above it is ignored.
constexpr double kTrafficSpeedCap = 20.0;

// ---- lanes

struct LaneChoice {
    int lane = 0;
    double laneWidth = 3.5;
};
// The lane of a car on a road of half width `halfWidth`: lanes of about
// 3.5 fill the half, the car keeps its preferred lane when it fits, the
// outermost otherwise, one further out when it keeps to the road side. A
// half width below 0.5 (no road under the car) gives lane 0 of 1.75.
LaneChoice pickLaneFor(double halfWidth, int preferredLane, bool keepToSide);

// The half-lane strips another vehicle covers: `lateral` right of the
// centre line, `extent` its width across the road in half lane widths.
int occupiedStrips(double lateral, double extent, double laneWidth);
// Whether strips j and j + 1 are clear (strips outside 0..8 count clear).
bool stripsFree(int occupancy, int j);

// The speed to follow a vehicle ahead at distance d that drives at
// `speedAhead`: 10 slower below 80, its speed below 100; beyond that the
// follow speed stays, and a follow speed that is still negative becomes 5.
double followSpeedFor(double d, double speedAhead, double follow);

constexpr int kNoHalfLane = -1000;

struct LaneChooser {
    int target = 0;             // in: the own lane's half-lane; out: the target half-lane
    int current = kNoHalfLane;  // the half-lane the car heads for now
    int laneFlags = 0;          // in and out
    double follow = -1;         // from the traffic scan
    bool traffic = false;
    double halfWidth = 0;
    double margin = 0;
    double laneWidth = 3.5;
    int roadFlags = 0;
    double stop = -1;  // distance to a stop ahead, negative for none
};
// Moves the target half-lane away from occupied strips: inwards within the
// own half first, then (while it stays free and allowed) the half-lane the
// car already heads for, then outwards within the half width, then onto
// the other half (when the road allows it and no stop lies ahead), then
// into the margin (no stop ahead); a car that finds nothing, follows
// traffic or has its lane fixed is marked blocked for this step.
void chooseLane(int occupancy, LaneChooser& c);

// ---- speed

// The pace factor of a car that keeps pace with the local player: from
// how far the local player is ahead in the simulation's advancement.
double paceFactor(double ownAdvancement, double localAdvancement);

struct BendAhead {
    int flags = 0;  // 0x1 a bend, 0x4 the route ends before half the look-ahead
    double curvature = 0;
    double covered = 0;
};
// The road ahead over a look-ahead distance (the car asks its road).
using BendProbe = BendAhead (*)(const void* context, double lookAhead);

struct SpeedQuery {
    uint32_t playerFlags = 0;
    bool traffic = false;
    double cap = 30;
    double headingError = 0;
    double upright = 1;
    double lateralError = 0;
    double cruise = 30;
    double stop = -1;
    double pace = 1;  // paceFactor for a car keeping pace, else 1
};
// The speed (m/s) the car may keep now.
double advisedSpeedLaw(const SpeedQuery& q, BendProbe bend, const void* context);

// ---- steering

// The steering input from a wanted steering angle x: scaled by 4 / π into
// -1..1, softened with speed unless the steering is upgraded, reversed
// while the car rolls backwards.
double steeringInputFor(double x, int steeringUpgrade, double speed, double bestGear, double forwardSpeed);
// The wanted steering angle: the bend's, less the lateral correction and
// the heading correction.
double steeringAngleFor(double wheelBase, double curvature, double lateralError, double alpha,
                        double laneWidth, bool laneChange, double speed);

// ---- stuck

struct StuckWatch {
    int counting = 0;
    double timer = 0;
};
// One step of a car that may be stuck: `standing` when it stands (below
// 2 m/s, not reversing, not blocked, no stop ahead, room behind it). True
// when it has stood more than 5 s: the timer then holds the 3 s of
// reversing.
bool stuckStep(StuckWatch& w, bool standing, double dt);
