// The tech block of a physical vehicle: its current drive line and wheel
// data, taken from its tech record at construction. The vehicle keeps a
// nominal copy beside it, from which the damage rules restore.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "physics/car_limits.h"
#include "physics/car_tech.h"

struct CarTechBlock {
    float rwheel = 0.0f;      // "rwheel"
    float rw[MAX_W] = {};     // tyre radius of each wheel (damaged rims change it)
    float rw1[MAX_W] = {};    // "rwheel1": the radius of a destroyed rim
    int driving[MAX_W] = {};  // tech flags of the wheels
    int steering[MAX_W] = {};
    int touching[MAX_W] = {};
    int autoGear = 1;         // 1: the gears change automatically
    int gearCount = 0;        // highest usable gear index
    int gear = 1;             // gear index: 0 reverse, 1 neutral, 2 first forward gear...
    int pendingGear = -1;     // target of the change under way, −1 none
    int shiftCode = 0;        // request code that started the change under way, 0 none
    float shiftStart = 0.0f;  // physics time at which the change began
    float shiftTimeManual = 0.5f;
    float shiftTimeAuto = 0.005f;
    float shiftTimeNeutral = 0.1f;
    float lastShiftTime = 0.0f;        // physics time of the last completed change, 0 once stall-checked
    float stallDelay = 0.5f;           // how long after a change the stall check waits
    float ratio[kTechGearCount] = {};  // overall ratio per gear index (gear × final drive)
    float axle = 0.0f;                 // "rear_axle_coeff"
    float tach = 0.0f;                 // filtered engine speed, rev/s
    float tachMax = 0.0f;              // engine speed at maximum power, rev/s
    float engineFriction = 0.0f;       // closed-throttle drag, torque per rev/s
    float tachAtShift = 0.0f;          // engine speed when the change began
    float driveForce = 0.0f;           // filtered drive force at the wheels, N
    float maxLoad[MAX_W] = {};         // brake force limit of each wheel, N
    qvVector attach[MAX_W];            // wheel mount points, body axes
    float attachLen[MAX_W] = {};       // their distances from the centre of mass
    float restLoad[MAX_W] = {};        // static normal force of each wheel, N
};
