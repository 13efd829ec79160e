// Fires and small explosions. `mnFire` is one fire or smoke jet at a point
// for a given life, the building block of every blast; `_Blow` is a small
// explosion at a point (a burning vehicle's blast, or the same effect from
// another station or a recording). Both are tasks of the room that step
// once a frame, throw pooled pieces through the spawners and end by
// themselves.
//
// The fires light the scene with one shared flickering point lamp,
// "ThrowLamp", under the room's background: the first fire that finds it
// missing makes it at its own place, and whichever fire ends takes it
// away, so the next run of another fire makes it anew where that one is.
#pragma once

#include "engine/task_manager.h"
#include "engine/vector.h"
#include "net/system_view.h"
#include "render/group_nodes.h"

inline constexpr int kBlowPriority = 105;
inline constexpr float kBlowLife = 0.3f;
inline constexpr int kBlowFires = 10;
inline constexpr float kFireJitterPeriod = 0.25f;
// The flicker index runs through the first 31 entries of the tables.
inline constexpr int kFireFlickerCycle = 31;
inline constexpr float kFireFlickerStep = 0.1f;
inline constexpr float kFireLampAttenuation = 0.01f;

// The X axis turned about the world's up axis by `angle`.
qvVector horizontalDirection(float angle);
// A horizontal direction at a random angle r × 2π.
qvVector randomHorizontalDirection();

// The fires' shared lamp. It may be deleted with the tree it hangs in; the
// fires then make a new one when they next need it.
class FireLamp : public LampNode {
public:
    FireLamp();
    ~FireLamp() override;
};
// The lamp, or null when there is none.
FireLamp* fireLamp();
// Takes the lamp out of its group and deletes it.
void removeFireLamp();

class mnFire : public Task {
public:
    // A fire at `position` throwing along `velocity` for `life` seconds;
    // makes the lamp when there is none. The creator activates it.
    mnFire(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float life);
    // Takes the shared lamp away, whichever fire made it.
    ~mnFire() override;

    // Ages, eases the jitter between its targets, throws flames (a long
    // fire) or smoke along the jittered direction and sets the lamp's
    // flicker; ends once older than its life.
    void run() override;
    // The lamp at this fire's place when there is none and the fire level
    // is above 0.5.
    void makeLight();

    // The flicker table index at an age: floor(age / 0.1) mod 31.
    static int flickerIndex(float age);
    // The lamp's strength at a remaining share f of the life.
    static float lampStrength(float f);

    NetSystemBase* room;
    qvVector position;
    qvVector velocity;
    float life;
    float age = 0;
    float jitterPeriod = kFireJitterPeriod;
    float jitterPhase = 0;
    // (jx, jy, scale): the jitter eases from the previous target to this one.
    qvVector jitter;
    qvVector previousJitter;
    int longFire = 0;
    float smokeIntensity = 0.5f;
};

class _Blow : public Task {
public:
    // Ten short fires around `position` (each sometimes with car parts), a
    // bang, and the task in the room's task manager. The creator activates
    // it.
    _Blow(NetSystemBase* room, const qvVector& position);
    // One more short fire a frame until older than 0.3 s.
    void run() override;

    NetSystemBase* room;
    qvVector position;
    float age = 0;
};

// A fire made and activated for the next frame; null without a room.
mnFire* startFire(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float life);
