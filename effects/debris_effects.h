// The pieces of the animated effects: dust clouds behind wheels, thrown
// car parts, wind-blown leaves and ground dust, and the flying pieces of an
// explosion, which lay smoke trails behind them.
#pragma once

#include "effects/effect_motion.h"
#include "engine/task_manager.h"

// The dust colours in the room's palette (by dust type 0, 1, 2) and the
// leaves' grey.
inline constexpr int kDustColourEntries[3] = {252, 253, 254};
inline constexpr int kLeafGreyEntry = 249;

// A dust cloud twice as wide as high that spirals, drifts and stays within
// a third and three quarters of its height above its origin. Every live
// puff takes the dust's shared life on each step.
class DustPuff : public AnimatedEffect {
public:
    // Types outside 0 … 2 take the first dust colour.
    DustPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float startSize,
             float endSize, EffectFrames frames, int frameCount, int type, float life);
    ~DustPuff() override;
    void update() override;
    int render(int flags, RenderContext* ctx) override;

    // The dust puffs in existence, and the life they all take.
    static int liveCount;
    static float sharedLife;
    static void setSharedLife(float seconds) { sharedLife = seconds; }

    int colour;
};

// A car part thrown from an impact: it falls under gravity, spinning, and
// shows one random picture for its life of 3 s.
class CarPartPiece : public AnimatedEffect {
public:
    static constexpr float kGravity = -9.81f;
    static constexpr float kLife = 3.0f;
    CarPartPiece(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
                 EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override { return motionTexture::render(flags, ctx); }
};

// A leaf the wind carries: it swirls about its way, never lower than a
// quarter above its origin, and ends when its braking has stopped it.
class WindLeaf : public AnimatedEffect {
public:
    WindLeaf(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
             EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override;

    // The swirl's turn rate (radians per second, set by the spawner) and
    // its phase.
    float swirlRate = 0;
    float swirlPhase = 0;

protected:
    // The swirl, the spin and the base step shared with the ground dust.
    void swirlStep();
};

// Dust the wind lifts off the ground: moves as a leaf, drawn in one of the
// dust colours at its transparency.
class GroundDust : public WindLeaf {
public:
    // The transparency of dust on a dry road.
    static constexpr float kDryTransparency = 0.86f;
    GroundDust(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
               EffectFrames frames, int frameCount, int flag);
    void update() override { swirlStep(); }
    int render(int flags, RenderContext* ctx) override;

    int colour;
    float transparency = kDryTransparency;
};

// A piece flung by an explosion: it flies under a light gravity, lays
// smoke trail puffs every 0.1 of its way when its trail is on, and ends
// once it drops below its start height.
class BlastPiece : public AnimatedEffect {
public:
    static constexpr float kGravity = 1.81f;
    static constexpr float kTrailSpacing = 0.1f;
    BlastPiece(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
               EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override;

    int trail = 1;

private:
    void layTrail(const qvVector& from, float dt);
};

// The task that tints the three dust colours by the light of the day,
// every frame (priority 98).
class DustColor : public Task {
public:
    static constexpr int kPriority = 98;
    explicit DustColor(NetSystemBase* room);
    void run() override;

    NetSystemBase* room;
};

// Starts a new task for the room (the previous one went with the room's
// tasks), first run a frame later; nothing without a room.
void startDustColor(NetSystemBase* room);
