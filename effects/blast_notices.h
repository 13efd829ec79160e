// How the blast processes report back to whoever started them. A tanker
// explosion calls its vehicle's fire with each blast point (in the
// trailer's model frame) once the blast has taken effect (status 0) and
// once its last fires have died (status 1); a petrol station's explosion
// asks before each pump blows (status 2, a nonzero answer cancels that
// pump), and tells each pump's blast (status 0) and the end of its fires
// (status 1). The answers to statuses 0 and 1 are not used.
//
// The two notices are small tasks that wait out the longest fire and then
// give status 1.
#pragma once

#include "engine/task_manager.h"
#include "engine/vector.h"
#include "net/system_view.h"

class EffectVehicle;

inline constexpr int kBlastTookEffect = 0;
inline constexpr int kBlastFiresDied = 1;
inline constexpr int kPumpAboutToBlow = 2;

using TankBlastCallback = int (*)(const qvVector& point, int status, EffectVehicle* vehicle);
using BenzoBlastCallback = int (*)(int pump, int status, void* station);

class TankNotify : public Task {
public:
    // In the room's task manager, first run a frame later.
    TankNotify(NetSystemBase* room, TankBlastCallback callback, EffectVehicle* vehicle, float life);
    ~TankNotify() override;
    // Ages; once older than its life it gives status 1 (the zero point)
    // and ends. A vehicle that went first ends it without a call.
    void run() override;

    TankBlastCallback callback;
    EffectVehicle* vehicle;
    NetSystemBase* room;
    float age = 0;
    float life;
};

class BenzoNotify : public Task {
public:
    BenzoNotify(NetSystemBase* room, int pump, BenzoBlastCallback callback, void* station, float life);
    // Ages; once older than its life it gives the pump status 1 and ends.
    void run() override;

    BenzoBlastCallback callback;
    void* station;
    int pump;
    NetSystemBase* room;
    float age = 0;
    float life;
};

// The vehicle is going away: every blast process and notice that names it
// stops at once without calling back for it. The vehicles' owner calls it
// before the vehicle is destroyed.
void forgetBlastVehicle(EffectVehicle* vehicle);

// A record's vehicle slot, cleared by forgetBlastVehicle while watched.
void watchBlastVehicle(EffectVehicle** slot);
void unwatchBlastVehicle(EffectVehicle** slot);
// The slot's vehicle when it is still there and not being destroyed.
EffectVehicle* liveBlastVehicle(EffectVehicle* const* slot);
