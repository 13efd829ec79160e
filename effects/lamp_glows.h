// Lamp glows and lamp noise: every lamp facing the camera gets two glare
// sprites (lamp flares), sized by its distance and by how squarely it
// faces the camera, and a cloud of drifting motes along its beam, topped up
// each frame to a target count fixed by the lamp's place. The vehicles'
// lamp code queues both through the deferred-call task; the calls end here.
#pragma once

#include "engine/math.h"

class EffectVehicle;
struct LampGlowACall;
struct LampGlowBCall;
struct NodeQuery;

// The glow size G of a lamp of size S at `distance` from the camera whose
// direction makes the cosine `c` with the way to the camera, with `height`
// the lamp's height above the ground (at most 4·S): 2·S near the camera,
// the height beyond 100, shrinking below c = 0.17.
float lampGlowSize(float size, float distance, float height, float c);
// The noise target of a lamp of `kind` at p: 5 … 9 for stop and reversing
// lamps, 30 … 50 for head lamps, 0 for other kinds.
int lampNoiseTarget(const qvVector& p, int kind);

// Two lamp flares at p (none when the lamp faces away from the camera or
// the kind is not 0 … 2).
void drawLampGlow(const qvVector& p, const qvVector& direction, float size, const NodeQuery* ground,
                  int kind);
// Tops the lamp's motes up to its target and publishes its beam volume.
void emitLampNoise(EffectVehicle* vehicle, const qvVector& p, const qvVector& direction, int lampIndex,
                   int kind);

// The deferred calls' forms (the vehicle of a noise call is its
// EffectVehicle).
void replayLampGlow(const LampGlowACall& call, const NodeQuery* ground);
void replayLampNoise(const LampGlowBCall& call);
