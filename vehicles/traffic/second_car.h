// _SecondCar: the physical vehicle of every vehicle that belongs to a
// simulation player (the local player's truck included): the physical
// model with the computer driver's state beside it. The synchronisation
// with the player writes its traffic switch, stop distance and lane width
// before every step; the driver's step reads and keeps the rest.
#pragma once

#include <memory>

#include "ai/world/ai_ids.h"
#include "physics/car_v.h"
#include "vehicles/traffic/driving_laws.h"

class _Vehicle;

// The game's settings the computer drivers read.
struct ComputerDriverSettings {
    bool arcade = false;      // [EFFECTS] `arcad`: the models drive the simple way
    bool liveAbsent = false;  // [EFFECTS] `live_absent`: the computer drives the player's truck
    bool networkGame = false;
};
ComputerDriverSettings& computerDriverSettings();

class _SecondCar : public _Car_V {
public:
    // The model of the object `anmId` at the placement; its preferred lane
    // drawn from the program's generator (0..3).
    _SecondCar(int anmId, qvNode* room, const qvMatrix& placement, int techIndex);

    // The lane a simulation vehicle takes on a road of half width
    // `halfWidth`, also setting the lane width: a racer's by its start
    // slot (the width unchanged), else as pickLaneFor says.
    int pickLane(double halfWidth);

    // One step: the local player's truck only measures how far it stands
    // off the road; a computer player's car drives along its road, then the
    // model runs. Fatal when the car and its player disagree on the object.
    void run() override;

    // The car's lane from the traffic around it (honking while it is
    // blocked with no stop ahead); the speed to follow the vehicle ahead.
    double updateLane(int halfLane, double halfWidth, double margin, int roadFlags, float ownOffset);
    // Steering towards the target line over a bend of `curvature`.
    void steer(double curvature, double lateral, double alpha);
    void setSteering(double x);
    // Throttle and brake towards the advised speed.
    void controlSpeed(double cap, double alpha, double incline);
    // What the three probes ahead (behind) find: kProbeLeft, kProbeMiddle,
    // kProbeRight, kProbeNear within the look-ahead, kProbeTouching within 2.
    int probeObstacles(int backwards);

    int anmId;
    int stuckFlag = 0;
    double timer = 0;
    double savedLateralError = 0;
    qvVector forwardVector;
    int targetHalfLane = 0;
    int sideHalfLanes = 10;
    int occupancy = 0;
    int driveFlags = 0;  // 0x1, 0x2 police and racketeer holds, 0x4 parked at the side
    int driveMode = kDriveStop;
    int laneFlags = 0;
    int againstRoad = 0;
    int trafficSwitch = 0;
    int preferredLane = 0;
    double pursuitTimer = 0;     // ms of game time
    double lastOffenceTime = 0;  // ms of game time
    double laneWidth = 3.5;
    double stopDistance = -1;
    double lateralError = 0;
    _Vehicle* vehicle = nullptr;
    // The switches the synchronisation sets: the driver at the controls,
    // the local player's truck, and the engine start wanted.
    int driverControls = 0;
    int localPlayer = 0;
    int engineStartRequest = 0;

    // The model's best gear value (`_Car_V::bestGearValue`, the cruise
    // speed of the speed law), worked out again only when the car's mass
    // or its tech record has changed since the last time.
    float bestGearValueNow();

private:
    struct BestGearMemo {
        float mass = -1;
        int tech = -1;
        float value = 0;
        std::unique_ptr<_Car_V_STR> record;
    };
    BestGearMemo bestGear_;
};

constexpr int kProbeLeft = 0x1;
constexpr int kProbeRight = 0x2;
constexpr int kProbeNear = 0x4;
constexpr int kProbeTouching = 0x8;
constexpr int kProbeMiddle = 0x10;

// How far the local player's truck stands beyond its road's half width
// and margin (negative on the road); the game reads it.
extern double roadEdgeDistance;

// The horn of a car blocked in its lane with no stop ahead, renewed every
// step while it stays blocked: the vehicle's horn (`_Vehicle::hornSound`,
// a sound of the game's table, null when the type has none) looped at `p`
// in the frame of the local player's vehicle, with the reference distance,
// gain and priority below. The game installs the player of its sounds;
// none installed: the cars stay silent.
using BlockedHorn = void (*)(void* sound, const qvVector& p, double referenceDistance, double gain,
                             int priority);
void setBlockedHorn(BlockedHorn horn);
constexpr double kBlockedHornReference = 20.0;
constexpr double kBlockedHornGain = 1.0;
constexpr int kBlockedHornPriority = 2;

// The _SecondCar behind a vehicle's physical model, or null.
_SecondCar* secondCarOf(const _Vehicle& vehicle);
