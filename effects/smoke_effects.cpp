// The puffs: their set-up, frame steps and drawing.
#include "effects/smoke_effects.h"

#include <algorithm>
#include <numbers>

#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/hls_colour.h"
#include "render/material.h"
#include "render/palette.h"

namespace {

// Builds, moves and draws short-lived sprites. Each constructor fixes the sizes, picture time,
// life and starting motion; from then on update() moves the puff and render() draws its current
// picture. The motion itself comes from the shared base steps, and a class differs by which of
// them it calls and with what factors. The two wheel vapours also rewrite entries of the surface
// palette just before they draw, so their colour follows the rain's.
constexpr float kSmokePi = std::numbers::pi_v<float>;
constexpr float kPuffBraking = 3.0f;
constexpr float kGrowthFactor = 5.0f;

// Spreads the pictures evenly over the life: 0.8 s with 16 pictures gives 0.05 s each. The count
// must not be 0.
float smokePictureTime(float life, int frameCount) {
    return life / static_cast<float>(frameCount);
}

// The rain's colour, paler and less saturated, into the wheel vapour's
// palette entries: 251 always, the cloud's shades 245 … 248 too.
void tintWheelVapour(bool shades) {
    Palette* palette = effectsLink().surfacePalette();
    if (!palette) return;
    // Three bytes per entry, so entry 8 starts at byte 24.
    const uint8_t* base = palette->rgb() + 3 * kRainColourEntry;
    float hue, lightness, saturation;
    rgbToHls(base[0] / 255.0f, base[1] / 255.0f, base[2] / 255.0f, hue, lightness, saturation);
    saturation *= 0.5f;
    // A base lightness of 0.5 becomes 0.875. The cloud's shades then come out at 0.875, 0.9625, 1
    // (1.05 capped) and 0.7875. The last needs no cap, since l is at most 1.
    const float l = std::clamp(lightness + 0.375f, 0.0f, 1.0f);
    auto put = [&](int entry, float shade) {
        float r, g, b;
        hlsToRgb(hue, shade, saturation, r, g, b);
        palette->setEntry(entry, static_cast<int>(r * 255), static_cast<int>(g * 255),
                          static_cast<int>(b * 255));
    };
    put(kWheelVapourEntry, l);
    if (!shades) return;
    put(245, l);
    put(246, std::min(1.0f, 1.1f * l));
    put(247, std::min(1.0f, 1.2f * l));
    put(248, 0.9f * l);
}

// Draws one wheel vapour picture in the tint colour. The colour flag is set for this draw alone,
// while the transparency and colour index stay in the material afterwards. Without a picture the
// palette is still tinted and the base still called.
int drawWheelVapour(AnimatedEffect& effect, int flags, RenderContext* ctx, float transparency, bool shades) {
    MaterialRecord* m = effect.currentPicture();
    if (m) {
        m->transparency = transparency;
        m->colourIndex = kWheelVapourEntry;
        m->flags |= kMaterialUseColour;
    }
    // Ahead of the draw, so the picture is drawn with the fresh colour; repeating it each time
    // lets a changed rain colour show at the next draw.
    tintWheelVapour(shades);
    // Named by its class to skip the virtual call: a plain render() would come back here through
    // the override without end.
    const int drawn = effect.motionTexture::render(flags, ctx);
    if (m) m->flags &= ~kMaterialUseColour;
    return drawn;
}

}  // namespace

// ---- vapour and smoke --------------------------------------------------------

VapourPuff::VapourPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                       EffectFrames frames, int frameCount, float life)
    : AnimatedEffect(room, position, 1, kGrowthFactor, frames, frameCount, smokePictureTime(life, frameCount),
                     life) {
    playFlags = kHoldLastPicture;
    origin = position;
    this->velocity = velocity;
    braking = kPuffBraking;
    randomSpin();
}

void VapourPuff::update() {
    puffStep(0.2f);
}

// The short form hands over to the general one, with sizes 1 to 5 and braking 3.
SmokePuff::SmokePuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                     EffectFrames frames, int frameCount, float life)
    : SmokePuff(room, position, velocity, 1, kGrowthFactor, frames, frameCount, life, kPuffBraking) {}

SmokePuff::SmokePuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float startSize,
                     float endSize, EffectFrames frames, int frameCount, float life, float braking)
    : AnimatedEffect(room, position, startSize, endSize, frames, frameCount, smokePictureTime(life, frameCount),
                     life) {
    playFlags = kHoldLastPicture;
    origin = position;
    this->velocity = velocity;
    this->braking = braking;
    randomSpin();
}

void SmokePuff::update() {
    puffStep(0.21f);
}

// The picture time is fixed at 0.05 s instead of being derived from the life, so 0.75 s has room
// for 15 pictures; a shorter family holds its last one until the end.
SmokeTrailPuff::SmokeTrailPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                               float startSize, float endSize, EffectFrames frames, int frameCount)
    : AnimatedEffect(room, position, startSize, endSize, frames, frameCount, 0.05f, kLife) {
    playFlags = kHoldLastPicture;
    origin = position;
    this->velocity = velocity;
}

void SmokeTrailPuff::update() {
    drift(0.21f);
    // After the drift, so that the bounds belong to the new position.
    boundsAtPosition();
    growStep();
}

// ---- flames and clouds ---------------------------------------------------------

FlamePuff::FlamePuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                     EffectFrames frames, int frameCount, float size, float life)
    : AnimatedEffect(room, position, size, kGrowthFactor * size, frames, frameCount,
                     smokePictureTime(life, frameCount), life) {
    playFlags = kHoldLastPicture;
    origin = position;
    this->velocity = velocity;
    braking = kPuffBraking;
    randomSpin();
    spiralAxis(0.01f);
    // The rate and growth are drawn for each flame, so flames started at the same spot do not all
    // circle and swell alike.
    spiralRate = spreadDraw(3.5f * kSmokePi);
    growth = unitDraw() * 0.005f;
}

// The velocity is braked before the spiral and drift steps, and the bounds are taken once those
// are done. The texture angle is applied last because spinWithAge() comes before it.
void FlamePuff::update() {
    leash();
    brake();
    spiral();
    drift(0.05f);
    boundsAtPosition();
    growStep();
    spinWithAge();
    applyTextureAngle();
}

int FlamePuff::render(int flags, RenderContext* ctx) {
    if (MaterialRecord* m = currentPicture()) {
        // Clears a colour flag the material may still carry, so the flame is not drawn in a
        // palette colour.
        m->flags &= ~kMaterialUseColour;
        // Runs from 0.2 at birth through 0.5 at half the life to 0.8 at its end; the cap holds 0.8
        // if the elapsed time overshoots the life.
        m->transparency = std::min(0.2f + 0.6f * elapsed / life, 0.8f);
    }
    return motionTexture::render(flags, ctx);
}

// A size of 2 starts at 1 and ends at 8. No spin is drawn, so clouds keep their texture angle.
SmokeCloud::SmokeCloud(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
                       EffectFrames frames, int frameCount)
    : AnimatedEffect(room, position, 0.5f * size, 4 * size, frames, frameCount,
                     smokePictureTime(0.75f, frameCount), 0.75f) {
    playFlags = kHoldLastPicture;
    origin = position;
    this->velocity = velocity;
    braking = kPuffBraking;
}

void SmokeCloud::update() {
    brake();
    // The test is for exactly zero: the slightest sideways speed left keeps the vertical speed as
    // it is. Once it holds, the rise is set again each frame after brake(), so braking cannot wear
    // it down.
    if (velocity.x == 0 && velocity.y == 0) velocity.z = 0.5f;
    position += velocity * frameStep();
    boundsAtPosition();
    growStep();
}

// ---- wheel vapour --------------------------------------------------------------

WheelVapourCloud::WheelVapourCloud(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                                   const qvVector& offset, float size, EffectFrames frames, int frameCount)
    : AnimatedEffect(room, position, 0.5f * size, 2 * size, frames, frameCount, smokePictureTime(0.8f, frameCount),
                     0.8f) {
    playFlags = kHoldLastPicture;
    origin = position;
    // The offset is taken off the speed, not the position: a velocity of 10 with an offset of 8
    // along the same axis leaves 2. The braking of 15 is five times that of the other puffs.
    this->velocity = velocity - offset;
    braking = 15;
    randomSpin();
}

void WheelVapourCloud::update() {
    sprayStep();
}

int WheelVapourCloud::render(int flags, RenderContext* ctx) {
    return drawWheelVapour(*this, flags, ctx, 0.76f, true);
}

// The offset is ignored, which keeps the parameter list equal to the cloud's. Start and end size
// are the same, so this puff does not grow in its 0.3 s.
WheelVapourPuff::WheelVapourPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                                 const qvVector&, float size, EffectFrames frames, int frameCount)
    : AnimatedEffect(room, position, size, size, frames, frameCount, smokePictureTime(0.3f, frameCount), 0.3f) {
    playFlags = kHoldLastPicture;
    origin = position;
    this->velocity = velocity;
    textureAngle = spreadDraw(2 * kSmokePi);
    spinRate = spreadDraw(2 * kSmokePi);
}

void WheelVapourPuff::update() {
    sprayStep();
}

int WheelVapourPuff::render(int flags, RenderContext* ctx) {
    return drawWheelVapour(*this, flags, ctx, 0.81f, false);
}

// ---- steam ---------------------------------------------------------------------

SteamPuff::SteamPuff(NetSystemBase* room, const qvVector& position, float size, EffectFrames frames,
                     int frameCount)
    : AnimatedEffect(room, position, 0, 4 * size, frames, frameCount, smokePictureTime(1.28f, frameCount), 1.28f) {
    playFlags = kHoldLastPicture;
    origin = position;
}

void SteamPuff::update() {
    if (frame >= 14) velocity.z = 1.0f;
    // The flag makes this a single draw; without it each later frame would pick a new direction
    // and the steam would jitter.
    if (frame > 10 && !drifting) {
        velocity.x = spreadDraw(0.25f);
        velocity.y = spreadDraw(0.25f);
        drifting = true;
    }
    position += velocity * frameStep();
    boundsAtPosition();
    // The square rule: the size follows the square of the youth.
    const float m = youth();
    // At youth 1 this gives the start width and at 0 the end width. For size 1 the widths are 0
    // and 4, so youth 0.5 gives 3: growth is quick at first and then slows.
    const float size = endWidth * (1 - m * m) + m * m * startWidth;
    sprite.setSize(size, size);
    // This override replaces the base's update and calls no growStep(), so the base step has to be
    // called by name.
    motionTexture::update();
}
