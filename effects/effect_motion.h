// The motion the animated effects share: the leash to their origin,
// braking, drifting with the wind, the spiral of flames and dust, and the
// turning of the texture inside the quad. Each effect class picks the
// steps its frame step runs, in its own order.
#pragma once

#include "effects/motion_texture.h"

class AnimatedEffect : public GrowingMotionTexture {
public:
    using GrowingMotionTexture::GrowingMotionTexture;

    // Further than this from the origin the effect brakes hard.
    static constexpr float kLeash = 15;
    static constexpr float kLeashBraking = 20;

    // Braking 20 once the effect is carried more than 15 from its origin.
    void leash();
    // The velocity slowed by `braking` along itself; a velocity that would
    // reverse becomes zero and the braking stops. True when it reversed.
    bool brake();
    // p += (v + k × wind × Y) × dt while the weather runs, else p += v × dt.
    void drift(float k);
    // The texture's turn, slowing with age (w² × spinRate × dt, w the
    // youth), or at a steady rate.
    void spinWithAge();
    void spin();
    // The corners' texture coordinates for the texture's turn.
    void applyTextureAngle();
    // The spiral offset turned about the velocity and grown, added to p.
    void spiral();
    // The spiral's offset across the velocity, of length `scale`.
    void spiralAxis(float scale);
    // Spin ±2π from a fresh draw, and the radii of the texture square.
    void randomSpin();
    // The node's bounding centre at the position.
    void boundsAtPosition() { centre = position; }
    // A family material's flag 0x1000 cleared (smoke-like drawing).
    void clearColourFlag();

    // The frame step of the vapour and smoke puffs: leash, braking, drift
    // with factor k, bounds, growing, spin with age, texture coordinates.
    void puffStep(float k);
    // The frame step of the wheel vapours: braking, the move, bounds,
    // growing, spin with age, texture coordinates.
    void sprayStep();

    qvVector origin;
    qvVector velocity;
    float braking = 0;
    float textureAngle = 0;
    float spinRate = 0;
    float uRadius = kHalfDiagonal;
    float vRadius = kHalfDiagonal;
    qvVector spiralOffset;
    float spiralRate = 0;
    float growth = 0;

    static constexpr float kHalfDiagonal = 0.70710677f;
};

// The effects' shared form of drawing a smoke-like puff: the colour flag
// cleared, then the age fade.
int drawSmokeLike(AnimatedEffect& effect, int flags, RenderContext* ctx);
