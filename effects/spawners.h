// The spawners: how the rest of the game starts a short effect at a point
// of the world. Each consults its effect switch or level, draws random
// numbers and takes its pieces from the current room's effect pools (a
// piece whose pool is exhausted, or gone between rooms, is skipped). Four
// of them announce the effect to the other stations and the recording
// when their caller asks (`send`) and the game wants it; a replayed event
// passes no send flag, so it is never sent on.
//
// Random draws are the program's one generator over 32767; "± x %"
// factors are 1 + x/100 × (r₂ − r₁).
#pragma once

#include <cstdint>

#include "engine/vector.h"

#include "net/system_view.h"

// Sparks: trunc(min(100, 6 × |direction|)) of them at the position along
// the direction, into the spark node (kind 1 or 2 when announced).
void spawnSparks(const qvVector& position, const qvVector& direction, bool send);
void spawnSparks2(const qvVector& position, const qvVector& direction, bool send);

// Car parts thrown across the direction (one quadrant of the plane across
// it), with the base velocity. Announced (kind 3) before the switch is
// looked at, so other stations see them even where this one does not.
void spawnCarParts(const qvVector& position, const qvVector& direction, const qvVector& baseVelocity,
                   float spreadSpeed, int count, float size, bool send);

// Vapour or smoke by the intensity (nothing below 0.4), a flame above 0.7.
void spawnBurning(const qvVector& position, const qvVector& direction, float intensity);
// A smoke cloud of size 1.
void spawnSmokePuff(const qvVector& position, const qvVector& velocity);
// Steam of the given size.
void spawnVapour(const qvVector& position, float size);
// Five fire bursts along the velocity scaled by 0.5, 0.8, 1.0, 1.2, 1.5
// (kind 9 when announced, before the switch is looked at).
void spawnFireBurst(const qvVector& position, const qvVector& velocity, bool send);
// One of those bursts: vapour or smoke, and sometimes a flame.
void emitFireBurst(const qvVector& position, const qvVector& velocity);
// An explosion task in the current effect room, first run a frame later.
void spawnBlow(const qvVector& position);

// The pieces of the blast tasks.
void spawnBlastBurst(const qvVector& position, const qvVector& velocity);
// One smoke puff of the family of `type` (0 smoke, 1 vapour, 2 fire;
// other types nothing); `extra` is its braking.
void spawnBlastFire(const qvVector& position, const qvVector& velocity, float startSize, float endSize,
                    float extra, float life, int type);
void spawnSmokeTrail(const qvVector& position, const qvVector& velocity, float startSize, float endSize);

// The fire task's flames and smoke.
void spawnFireFlames(const qvVector& position, const qvVector& direction, float intensity);
void spawnFireSmoke(const qvVector& position, const qvVector& direction, float intensity);

// What a moving vehicle passes once a frame for its wheels' spray.
struct VapourTrailRecord {
    qvVector position;
    qvVector velocity;
    qvVector offset;
    uint32_t flags = 0;  // bit 1: the wheel sprays
    float size = 0;
};
inline constexpr uint32_t kVapourTrailSprays = 2;
// Two wheel vapours on a wet road (wetness above 0.2) not under cover, at
// 5 m/s or more.
void spawnVapourTrail(const VapourTrailRecord& record);

// Dust behind a wheel in dry weather, within the room's live dust limit.
void spawnDust(const qvVector& position, const qvVector& velocity, float intensity);

// Leaves and ground dust the wind lifts around the viewer's vehicle.
// `value` is each piece's swirl rate, `secondValue` a ground dust's
// transparency.
void spawnWindDust(const qvVector& position, const qvVector& direction, const qvVector& baseVelocity,
                   float spreadSpeed, int count, float size, float value, float secondValue, bool ground,
                   bool leaves);

// The two axes across a direction that car parts and wind debris spread
// along: P1 = normalise(direction × reference), P2 = normalise(P1 ×
// direction), the reference Z unless the direction lies along Z (both
// |x| and |y| at most 0.01), then X.
void spreadAxes(const qvVector& direction, qvVector& p1, qvVector& p2);

// Where sparks go: the spark node installs its emit; until then the
// sparks are only counted (sparksEmitted).
using SparkEmitter = void (*)(const qvVector& point, const qvVector& direction, int count);
void installSparkEmitter(SparkEmitter emitter);
long sparksEmitted();

// Who makes the explosion task; without one an explosion is only counted
// (explosionsStarted).
using BlowMaker = void (*)(NetSystemBase* room, const qvVector& position);
void installBlowMaker(BlowMaker maker);
long explosionsStarted();
