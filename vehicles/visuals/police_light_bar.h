// The police car's light bar: three red and three blue lights that pulse
// one after the other, one turn a second, each group seen only from ahead
// or from behind (hidden 60° to 120° off the nose). The vehicle works the
// lights out after its move and hands each to the game for one frame.
#pragma once

#include "engine/math.h"

constexpr int kPoliceBarLights = 3;  // per colour
// Below this working factor the bar and the siren stay off.
constexpr float kPoliceLeastWorkingFactor = 0.4f;

struct PoliceGlowLight {
    bool red = true;
    float scale = 0;     // 0..1: cos² of the light's phase, by the viewing angle
    qvMatrix transform;  // scale × place (model frame) × the model's world matrix
};

struct PoliceLightBar {
    int count = 0;
    PoliceGlowLight light[2 * kPoliceBarLights];
    float lightAngle = 0;  // the bar's phase, 0..2π
    float beamAngle = 0;   // the same in −π..π
};

// The lights of the bar at time `t` (physics time plus the car's own
// phase), with the red and blue points in the model frame, `W` the model's
// world matrix and `camera` the camera's world position. Red lights first.
PoliceLightBar policeLightBar(const qvVector red[kPoliceBarLights], const qvVector blue[kPoliceBarLights],
                              const qvMatrix& W, const qvVector& camera, double t);
