// The words of a vehicle's frame step (vehicle_frame.cpp): the move flags
// that `_Vehicle::locate` hands to `_Vehicle::runMove`, the program-wide
// vehicle switch word, and the verdict on a collision of the player's
// vehicle with another, which the simulation reads after the physics step.
#pragma once

class _MovingItem;
class _Vehicle;

// Move flags.
constexpr int kMoveModelUpright = 0x8;
constexpr int kMoveReportRoad = 0x10;
constexpr int kMoveZoneEvent = 0x20;
constexpr int kMoveSecondMove = 0x40;
constexpr int kMoveHelicopter = 0x100;

// The vehicle switch word, 3 at start. Bit 0 clear: vehicles stand still;
// bit 1 set: no road report flag; bit 2 set: a box at detail 3 is stepped
// at detail 2; bit 3 set: every vehicle goes back to its last good place
// each frame. Only the driving controls' debug chords change it.
constexpr int kSwitchVehiclesMove = 1 << 0;
constexpr int kSwitchNoRoadReport = 1 << 1;
constexpr int kSwitchBallDetail = 1 << 2;
constexpr int kSwitchReturnToGood = 1 << 3;
extern int vehicleSwitchWord;

// The verdict on the player's last collision with another vehicle: kinds
// 0 to 6; a kind-0 verdict is held and blocks new ones for a while.
struct CollisionReport {
    static constexpr float kHoldSeconds = 10.0f;
    int kind = 0;
    int frameKind = 0;  // this frame's verdict, cleared at every judgement
    float severity = 0;
    _MovingItem* other = nullptr;
    float time = 0;
    int hold = 0;
    float holdTime = kHoldSeconds;
};

// One frame of a vehicle that moves by itself, as its task runs it: the
// step before the move, the move, the step after it and the history sample.
void runVehicleFrame(_Vehicle& vehicle);
