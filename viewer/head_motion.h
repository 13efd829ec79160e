// The cockpit head motion as a step of its own: the readouts of the
// physical vehicle it follows, the smoothed state it keeps (the cab view's
// pitch and lean, the viewer's lift and tilt) and the head matrix it gives.
#pragma once

#include "engine/math.h"

class _Car_V;
class _Vehicle;

constexpr int kHeadWheels = 4;

struct HeadMotionInputs {
    qvVector bodyAccel;  // felt in the cab, vehicle axes
    float speed = 0;
    float forwardSpeed = 0;  // signed, along the vehicle's axis
    qvVector wheelPos[kHeadWheels];
    float wheelLift[kHeadWheels] = {};
    int lightClass = 0;  // 0 for heavy vehicles
    int modeWord = 0;
};

struct HeadMotionState {
    float motion[2] = {};  // smoothed pitch and side lean, radians
    float roll = 0;        // smoothed vertical lift
    qvVector shift;        // smoothed tilt from single-wheel bumps
};

HeadMotionInputs headMotionInputs(const _Vehicle& vehicle, const _Car_V& model);
// One step of dt seconds of physics time; the head matrix.
qvMatrix stepHeadMotion(const HeadMotionInputs& in, float dt, HeadMotionState& state);
