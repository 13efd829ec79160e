// Vehicle lamp light: each lit front lamp of a vehicle becomes a spot light
// hung 30 above a point of the road ahead, pointing straight down at it, so
// that it paints a round pool of light there; the same pool lights the
// trees as a lamp sphere. The pools fade out with their distance ahead of
// the viewer and go dark outside the viewer's wide cone.
#pragma once

#include "engine/math.h"

class EffectVehicle;
class LampNode;
class qvNode;

// The lamp values: off, one lamp ("lamp"), two lamps ("lamp" and "lamp1").
inline constexpr int kLampsOff = 0;
inline constexpr int kOneLamp = 1;
inline constexpr int kTwoLamps = 2;
// The spot light hangs this high above its pool.
inline constexpr float kLampHang = 30.0f;
// The first pool lies this far ahead of the middle of the first two
// support points.
inline constexpr float kLampReach = 20.0f;

// The spot of a lamp value: a = 22.5 for one lamp and 30 for two; the full
// core angle θ = 2·atan(a/60), the soft edge Δ = 2·atan(a/20) − θ, and the
// pool radius 1.5·a where the edge meets the ground 30 below.
struct LampSpot {
    float cone = 0;
    float penumbra = 0;
    float radius = 0;
};
LampSpot lampSpotFor(int lamps);

// Sets the lamp light of a vehicle's "lamp" and "lamp1" nodes (either may
// be null) for this frame by its lamp value. Both nodes are hidden first and
// shown only when lit. Other vehicles' lamps stay dark while the lamp
// switch is off; the viewer's own are always lit. A value other than 0, 1
// and 2 writes the warning "setLampValue:: val = %d".
void setLampValue(EffectVehicle* vehicle, LampNode* lamp, LampNode* lamp1, int value);

// The weight of a light pool (centre, radius) for the viewer in [0, 1]:
// full up to 100 ahead, fading to nothing at 150; full level with the
// viewer, fading to nothing 15 behind; −1 when the pool is not to be lit.
float lampPoolFade(const qvVector& centre, float radius);

// The room reached by moving from `from` to `to` starting in `room`; the
// starting room when the move crosses a portal that leads nowhere.
qvNode* lampRoomAfterMove(qvNode* room, const qvVector& from, const qvVector& to);
