// The motion inside the driver's cab: the head turning to the look
// direction and into curves, the driver's view matrix, the seat giving with
// the accelerations, the cab tilting on slopes, and the light level of the
// hour. The cab view draws with these; they read only what they are given
// (and the physics clock through their filters), so each rule is tested
// with numbers.
#pragma once

#include "engine/matrix.h"
#include "physics/filter.h"

// What the viewer gives the cab for a frame.
struct CabViewerState {
    bool hasVehicle = false;
    int lookStep = 0;  // -2 to 2
    float viewTilt = 0;
    int options = 0;  // bit 0x100: the cab tilts
    qvMatrix tiltM;
    qvMatrix headM;
    qvVector eye;
};
constexpr int kCabTiltOption = 0x100;

// What the truck gives it.
struct CabVehicleState {
    bool physical = false;
    float steeringAngle = 0;  // the wheels', radians
    float speed = 0;          // along the heading
    float wheelValue = 0;     // the steering wheel turns by this × π/2
    qvVector acceleration;    // in vehicle axes
    qvVector angularVelocity;
    qvMatrix placement;  // N
    float dashValue = 0;
};

// The tilt weights at the side slope x and the slope ahead y (the
// components of the truck's axes that point up): 0.8 and 0.5 on level
// ground, 0 on a vertical slope.
float cabTiltWeightX(float x);
float cabTiltWeightY(float y);
// The cab's ambient light level at the hour of the day: 0.5 at midnight,
// 1.0 at noon.
float cabAmbientLevel(double hour);

class CabMotion {
public:
    CabMotion();

    // Back to rest: head motion 0, no look seen for a long time, the curve
    // filter emptied.
    void reset();
    // At attach: the seat and tilt filters at rest now, the curve filter
    // emptied.
    void settle(float now);
    // The type's seven neck angles in degrees (only 1, 4 and 7 are used).
    void setNeckAngles(const float angles[7]);

    // The head turn step at physics time t with frame length dt; `curve`
    // null when the truck has no physical vehicle or [CAR] `turnHead` is
    // off. Returns the new head turn (0 without a viewer).
    float makeWz(float t, float dt, const CabViewerState& viewer, const CabVehicleState* curve);
    // The look bookkeeping of the cab's motion step.
    void noteLook(float t, int lookStep);

    // The driver's view inside the cab (identity without a vehicle).
    qvMatrix viewMatrix(bool accelerator, bool forMotion, const CabViewerState& viewer,
                        float dashValue) const;
    // The cab's motion step: the cab camera's matrix and the steering
    // wheel's (from its rest matrix).
    struct Step {
        qvMatrix camera;
        qvMatrix wheel;
    };
    Step chan(float t, const CabViewerState& viewer, const CabVehicleState& vehicle,
              const qvMatrix& wheelRest);
    // The outside view: the filters come to rest and the head motion stops.
    void outsideView();

    float headTurn() const { return headTurn_; }
    void setHeadTurn(float a) { headTurn_ = a; }
    float* headMotion() { return headMotion_; }

private:
    float headTurn_ = 0;
    float headMotion_[2] = {};
    float lookStart = 0;
    float negLookTime = -1000.0f, posLookTime = -1000.0f;
    float negLookSpan = 0, posLookSpan = 0;
    float neckAngles[7] = {70, 20, 10, 0, -10, -20, -70};
    Filter tiltFilter;
    Filter seatFilterZ;
    Filter seatFilterY;
    Filter curveFilter;
};
