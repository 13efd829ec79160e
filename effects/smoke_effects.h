// The puffs of the animated effects: vapour, smoke, smoke trails, flames,
// smoke clouds, the two wheel vapours and steam. Each is taken from its
// class's pool, built with the current effect room and a family of effect
// materials (pictures played once over its life, the last one held), and
// then lives on its own until its life is over.
#pragma once

#include "effects/effect_motion.h"

// Grows from size 1 to 5, brakes, drifts with the wind (factor 0.2) and
// turns its texture more slowly as it ages.
class VapourPuff : public AnimatedEffect {
public:
    VapourPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, EffectFrames frames,
               int frameCount, float life);
    void update() override;
    int render(int flags, RenderContext* ctx) override { return drawSmokeLike(*this, flags, ctx); }
};

// As the vapour with drift factor 0.21; the second form takes its sizes
// and braking.
class SmokePuff : public AnimatedEffect {
public:
    SmokePuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, EffectFrames frames,
              int frameCount, float life);
    SmokePuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float startSize,
              float endSize, EffectFrames frames, int frameCount, float life, float braking);
    void update() override;
    int render(int flags, RenderContext* ctx) override { return drawSmokeLike(*this, flags, ctx); }
};

// A short puff (0.75 s) laid behind a flying explosion piece: it only
// drifts and grows.
class SmokeTrailPuff : public AnimatedEffect {
public:
    static constexpr float kLife = 0.75f;
    SmokeTrailPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float startSize,
                   float endSize, EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override { return drawSmokeLike(*this, flags, ctx); }
};

// A flame: grows from s to 5 s, spirals about its way and fades from 0.2.
class FlamePuff : public AnimatedEffect {
public:
    FlamePuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, EffectFrames frames,
              int frameCount, float size, float life);
    void update() override;
    int render(int flags, RenderContext* ctx) override;
};

// A cloud of 0.75 s that, once nothing moves it sideways, rises at 0.5.
class SmokeCloud : public AnimatedEffect {
public:
    SmokeCloud(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
               EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override { return drawSmokeLike(*this, flags, ctx); }
};

// The spray behind a wheel on a wet road, tinted by the rain's colour.
class WheelVapourCloud : public AnimatedEffect {
public:
    WheelVapourCloud(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                     const qvVector& offset, float size, EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override;
};

class WheelVapourPuff : public AnimatedEffect {
public:
    WheelVapourPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                    const qvVector& unused, float size, EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override;
};

// Steam that stands, drifts sideways once after its tenth picture and
// rises from its fourteenth.
class SteamPuff : public AnimatedEffect {
public:
    SteamPuff(NetSystemBase* room, const qvVector& position, float size, EffectFrames frames, int frameCount);
    void update() override;
    int render(int flags, RenderContext* ctx) override { return drawSmokeLike(*this, flags, ctx); }

    bool drifting = false;
};

// The palette entries the wheel vapours tint: 251 (both) and 245 … 248
// (the cloud's shades).
inline constexpr int kWheelVapourEntry = 251;
// The rain's base colour in the room's palette.
inline constexpr int kRainColourEntry = 8;
