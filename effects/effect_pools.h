// The pools of the animated effects: at every room entry a fresh
// UnManager (priority 15) and one pool of 500 objects per effect class,
// registered with it so that it steps and sweeps them every frame.
//
// The spawners take from the current room's pools through the globals
// below. When the room's tasks are released the UnManager clears its pools
// and the globals become null, so a spawner called between two rooms
// skips its pieces instead of taking from pools that are gone.
#pragma once

#include "effects/debris_effects.h"
#include "effects/lamp_motes.h"
#include "effects/pool.h"
#include "effects/smoke_effects.h"

class TaskManager;

inline constexpr int kEffectManagerPriority = 15;

extern EffectPool<VapourPuff>* vapourPool;
extern EffectPool<SmokePuff>* smokePool;
extern EffectPool<SmokeTrailPuff>* smokeTrailPool;
extern EffectPool<FlamePuff>* flamePool;
extern EffectPool<SmokeCloud>* smokeCloudPool;
extern EffectPool<WheelVapourPuff>* wheelVapourPuffPool;
extern EffectPool<WheelVapourCloud>* wheelVapourCloudPool;
extern EffectPool<SteamPuff>* steamPool;
extern EffectPool<DustPuff>* dustPool;
extern EffectPool<CarPartPiece>* carPartPool;
extern EffectPool<WindLeaf>* leafPool;
extern EffectPool<GroundDust>* groundDustPool;
extern EffectPool<BlastPiece>* blastPool;
extern EffectPool<LampMote>* lampMotePool;
extern EffectPool<LampFlare>* lampFlarePool;

// The UnManager of the current room's effects, or null.
UnManager* effectUnManager();

// Makes the room's UnManager (first run a frame later) and its pools, each
// with its 500 objects free, and registers the pools with the blast pool
// first: the trail puffs that blast pieces lay in their step are then
// stepped in the same frame. Without a room nothing is made.
void createEffectPools(NetSystemBase* room);

// Puts the pools and the dust colour task into the room's entry steps.
void installEffectPoolSteps();
