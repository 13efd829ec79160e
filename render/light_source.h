// LightSource: a light of the scene (directional, point or spot) as lamp
// nodes, effects and the render context hold it, copied by value, and the
// software light model that lights faces without a 3-D device.
#pragma once

#include "engine/vector.h"

constexpr int kLightNone = 0;
constexpr int kLightDirectional = 1;
constexpr int kLightPoint = 2;
constexpr int kLightSpot = 3;

// The default cone: one float step below the float nearest pi.
constexpr float kLightDefaultCone = 3.1415925f;

// What a light does to a sphere: nothing, everything (a directional light),
// or part of it (within reach of a point or spot light).
constexpr int kReachNone = 0;
constexpr int kReachAll = 1;
constexpr int kReachPart = 2;

struct LightSource {
    int kind = kLightNone;
    qvVector position{0, 0, 0};
    qvVector direction{1, 0, 0};
    // The software model uses only attenuation[2].
    float attenuation[3] = {1.0f, 0.0f, 0.0f};
    float intensity = 1.0f;           // multiplies the colour
    float theta = kLightDefaultCone;  // cone angle, radians
    float penumbra = 0.0f;            // a spot light ends at theta + penumbra
    float red = 1.0f, green = 1.0f, blue = 1.0f;

    // Whether the light reaches a sphere (world space).
    int reach(const qvVector& centre, float radius) const;
    // The light at point p with unit normal n over a base level b (0..1):
    // b + c·(1 − b) with the light's contribution c.
    float intensityAt(const qvVector& p, const qvVector& n, float base) const;
    // As intensityAt for a directional light; other kinds give the base.
    float directionalIntensity(const qvVector& n, float base) const;
};
