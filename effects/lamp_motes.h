// The pooled effects that make a lamp's light visible in the air: motes,
// specks of dust drifting inside a lamp's beam volume that shrink to stay
// inside it and fade with their depth in it, and flares, camera-facing
// glare sprites (a turning star or a slanted streak) drawn once at a lamp.
#pragma once

#include "effects/effect_motion.h"

inline constexpr float kMoteFrameTime = 6.6f;
inline constexpr uint32_t kMoteTransparentFlag = 0x20;

class LampMote : public AnimatedEffect {
public:
    // A looping mote of the current effect room living 0.5 … 3.5 s, its
    // velocity spread by `spread`; `owner` and `key` name its lamp.
    LampMote(const void* owner, int key, const qvVector& position, const qvVector& velocity, float spread,
             float size, EffectFrames frames, int frameCount);

    // Drifts with the wind (factor 0.01) and ages.
    void update() override;
    // Finishes without drawing when its lamp has no live volume or it
    // stands outside it; otherwise counts itself into the volume, pulls in
    // the corners that reach outside and draws with the transparency of its
    // depth in the beam.
    int render(int flags, RenderContext* ctx) override;

    const void* owner;
    int key;
    float size;
};

class LampFlare : public AnimatedEffect {
public:
    // A flare at `position` pulled 0.1, 0.2 or 0.3 toward the camera by
    // `pullKind`; `streak` 1 draws a streak, anything else a star.
    LampFlare(const qvVector& position, float size, int streak, EffectFrames frames, int pullKind);

    // A flare that was not drawn in the frame it was made in (out of
    // view) finishes at its second frame step, so it never holds its slot.
    void update() override;
    // Draws once, faded into the fog, then finishes.
    int render(int flags, RenderContext* ctx) override;

    int streak;
    int pullKind;
    qvVector lampPosition;
    float angleRate;
    float anglePhase;
    float size;
    int steps = 0;
};
