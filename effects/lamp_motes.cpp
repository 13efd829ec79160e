// Lamp motes and flares.
#include "effects/lamp_motes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/lamp_volumes.h"
#include "effects/room_effects.h"
#include "render/material.h"
#include "render/render_context.h"

namespace {

// Moves and draws the specks and glare sprites of a lamp. A mote holds no pointer to its beam:
// each draw looks the volume up by owner and key, clips four segments against it and shrinks the
// sprite by the results, and the mote finishes when the lookup or a clip fails. A flare is nudged
// toward the camera when made, shaped from the viewer's heading when drawn, and finishes after
// that draw. Both write their transparency into the current picture before motionTexture::render.
constexpr float kMotePi = std::numbers::pi_v<float>;
constexpr float kMoteDrift = 0.01f;
constexpr float kFlareFrameTime = 6.0f;
constexpr float kFlareLife = 6.0f;
constexpr float kStreakLean = 0.031f;

float moteLife() {
    // The difference of two draws makes lives near 2 the likeliest; 0.2 and then 0.8 gives 2.9.
    const float r1 = unitDraw();
    const float r2 = unitDraw();
    return 2 + 1.5f * (r2 - r1);
}

}  // namespace

LampMote::LampMote(const void* o, int k, const qvVector& p, const qvVector& v, float spread, float s,
                   EffectFrames frames, int frameCount)
    : AnimatedEffect(roomEffects().room, p, s, s, frames, frameCount, kMoteFrameTime, moteLife()),
      owner(o),
      key(k),
      size(s) {
    playFlags = 0;  // looping
    textureAngle = unitDraw() * 2 * kMotePi;
    uRadius = vRadius = kHalfDiagonal;
    // Drawn in separate statements, since C++ leaves the evaluation order of constructor arguments
    // open and the draws could change places.
    const float a = unitDraw(), b = unitDraw(), c = unitDraw();
    velocity = v + qvVector(a, b, c) * (0.1f * spread);
}

void LampMote::update() {
    drift(kMoteDrift);
    boundsAtPosition();
    growStep();
}

int LampMote::render(int flags, RenderContext* ctx) {
    const float x[4] = {-size, size, size, -size};
    const float y[4] = {-size, -size, size, size};
    applyTextureAngle();
    VehGlowManager* manager = vehGlowManager();
    LampVolume* volume = manager ? manager->findVolume(owner, key) : nullptr;
    if (!volume || !ctx) {
        finish();
        return 1;
    }
    const qvVector forward = normalize(rotate(qvVector(0, 1, 0), inverse(ctx->fullTop())));
    const qvVector r = cross(forward, qvVector(0, 0, 1));
    const qvVector u = cross(r, forward);
    // Same corner order as x and y above, so that t[k] belongs to corner k.
    const qvVector ends[4] = {position - r - u, position + r - u, position + r + u, position - r + u};
    float t[4];
    for (int k = 0; k < 4; ++k)
        if (!volume->clipSegment(position, ends[k], t[k])) {
            finish();
            return 1;
        }
    // Reached only when all four segments were clipped, so a mote that finishes above is not
    // counted.
    ++volume->moteCount;
    if (MaterialRecord* m = currentPicture()) {
        m->transparency = volume->depthFraction(position);
        m->flags |= kMoteTransparentFlag;
    }
    // One factor on both coordinates keeps the corner on its diagonal: t = 0.5 puts it halfway to
    // the centre.
    for (int k = 0; k < 4; ++k) sprite.setCorner(k, t[k] * x[k], t[k] * y[k]);
    return motionTexture::render(flags, ctx);
}

LampFlare::LampFlare(const qvVector& position, float s, int streakFlag, EffectFrames frames, int pull)
    : AnimatedEffect(roomEffects().room, position, 1, 1, frames, frames ? 1 : 0, kFlareFrameTime, kFlareLife),
      streak(streakFlag == 1 ? 1 : 0),
      pullKind(pull),
      lampPosition(position),
      angleRate(streak ? 0.1f : 1.0f),
      anglePhase(streak ? 0.5f : 0.0f),
      size(s) {
    uRadius = vRadius = kHalfDiagonal;
    const qvVector toCamera = effectsLink().viewerPosition() - position;
    const float l = length(toCamera);
    const float share = pullKind == 0 ? 0.1f : pullKind == 1 ? 0.2f : 0.3f;
    // toCamera / l has length 1, so the pull is `share` units at any distance; lampPosition keeps
    // the unmoved place for the fog.
    if (l > 0) this->position = position + toCamera * (share / l);
    boundsAtPosition();
}

void LampFlare::update() {
    if (++steps > 1) finish();
}

int LampFlare::render(int flags, RenderContext* ctx) {
    const qvVector camera = effectsLink().viewerPosition();
    const float heading = static_cast<float>(effectsLink().viewerHeading());
    const qvVector toCamera = camera - position;
    const float l = length(toCamera);
    const qvVector n = l > 0 ? toCamera / l : qvVector();
    const float gamma = std::acos(std::clamp(dot(n, viewerHeadingDirection()), -1.0f, 1.0f));
    const float d = heading * angleRate + anglePhase;
    const float s = size;
    if (streak) {
        const float a = d + gamma;
        // The lower corners lie around a·s and the upper ones around −a·s, each pair 0.062·s
        // apart: a = 0.5 slants the strip from 0.5·s to −0.5·s.
        const float x[4] = {(a - kStreakLean) * s, (a + kStreakLean) * s, -(a - kStreakLean) * s,
                            -(a + kStreakLean) * s};
        const float y[4] = {-2 * s, -2 * s, 2 * s, 2 * s};
        const float u[4] = {0.45f, 0.55f, 0.55f, 0.45f};
        const float v[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k) {
            sprite.setCorner(k, x[k], y[k]);
            sprite.setCoordinates(k, u[k], v[k]);
        }
    } else {
        sprite.setSize(2 * s, 2 * s);
        textureAngle = d;
        applyTextureAngle();
    }
    if (MaterialRecord* m = currentPicture()) {
        const float fogNear = ctx ? ctx->fogStart : 0.0f;
        const float fogFar = ctx ? ctx->fogEnd : 0.0f;
        const float span = fogFar - fogNear / 2;
        const float distance = length(camera - lampPosition);
        // The fade starts at half the fog's start: with fog from 100 to 250, a lamp at 150 gets
        // (150 − 50) / 200 = 0.5. A span of zero or less turns it into a step at that distance.
        const float fade =
            span > 0 ? (distance - fogNear / 2) / span : (distance > fogNear / 2 ? 1.0f : 0.0f);
        m->transparency = std::clamp(fade, 0.0f, 1.0f);
    }
    const int drawn = motionTexture::render(flags, ctx);
    finish();
    return drawn;
}
