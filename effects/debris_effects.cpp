// The pieces: dust, car parts, leaves, ground dust, explosion pieces, and
// the dust colours' task.
#include "effects/debris_effects.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "effects/effect_random.h"
#include "effects/effects_link.h"
#include "effects/spawners.h"
#include "render/material.h"
#include "render/palette.h"
#include "terrain/landscape_inputs.h"

namespace {

// Moves and draws the short-lived pieces of the animated effects. A constructor sets the start
// state and the random draws; each update then moves the piece by frameStep, sets its bounds and,
// except for the explosion pieces, hands over to motionTexture::update. Drawing a tinted piece
// writes a palette index into its material and clears the colour flag again afterwards. DustColor
// refreshes the three dust entries and the leaves refresh their own grey, which ties the tints to
// the current light.
constexpr float kPi = std::numbers::pi_v<float>;

// Spreads the life evenly over the series: 3 s over 12 pictures gives 0.25 s each.
float pictureTime(float life, int frameCount) {
    return life / static_cast<float>(frameCount);
}

// The cap matters if a draw reaches 1: with 4 pictures that would give 4, one past the last. Needs
// at least one picture, since 0 gives -1.
int randomStartPicture(int frameCount) {
    return std::min(frameCount - 1, static_cast<int>(unitDraw() * static_cast<float>(frameCount)));
}

// The three dust colours at full light of the room entry.
constexpr int kDustBase[3][3] = {{189, 164, 109}, {179, 164, 134}, {178, 152, 106}};

}  // namespace

// ---- dust ----------------------------------------------------------------------

int DustPuff::liveCount = 0;
float DustPuff::sharedLife = 3.0f;

// The life passed in sets the time per picture for good, but as the puff's life it lasts only
// until the first update puts sharedLife in its place.
DustPuff::DustPuff(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float startSize,
                   float endSize, EffectFrames frames, int frameCount, int type, float life)
    : AnimatedEffect(room, position, 2 * startSize, 2 * endSize, startSize, endSize, frames, frameCount,
                     pictureTime(life, frameCount), life),
      colour(type >= 0 && type <= 2 ? kDustColourEntries[type] : kDustColourEntries[0]) {
    playFlags = kHoldLastPicture;
    origin = position;
    this->velocity = velocity;
    spiralAxis(0.5f);
    spiralRate = spreadDraw(kPi);
    growth = unitDraw() * 0.05f;
    ++liveCount;
}

DustPuff::~DustPuff() {
    --liveCount;
}

void DustPuff::update() {
    life = sharedLife;
    spiral();
    drift(0.2f);
    // m weighs the start size against the end size: with widths 2 and 6, an m of 0.25 gives 5.
    const float m = youth();
    const float width = (1 - m) * endWidth + m * startWidth;
    const float height = (1 - m) * endHeight + m * startHeight;
    // The limits follow this step's height, so they must come after it is known: at height 1.2 the
    // puff is held 0.4 to 0.9 above its origin.
    position.z = std::min(std::max(position.z, origin.z + height / 3), origin.z + 0.75f * height);
    sprite.setSize(width, height);
    boundsAtPosition();
    motionTexture::update();
}

int DustPuff::render(int flags, RenderContext* ctx) {
    // The family's materials are shared: the tint is this puff's alone.
    MaterialRecord* m = currentPicture();
    if (m) {
        m->flags |= kMaterialUseColour;
        m->colourIndex = colour;
    }
    const int drawn = GrowingMotionTexture::render(flags, ctx);
    if (m) m->flags &= ~kMaterialUseColour;
    return drawn;
}

// ---- car parts ------------------------------------------------------------------

CarPartPiece::CarPartPiece(NetSystemBase* room, const qvVector& position, const qvVector& velocity,
                           float size, EffectFrames frames, int frameCount)
    : AnimatedEffect(room, position, size, size, frames, frameCount, 1000, kLife) {
    playFlags = kHoldLastPicture;
    // The base was given 1000 as the picture time, far beyond the life of 3 s, so the picture
    // drawn here stays.
    startFrame = randomStartPicture(frameCount);
    frame = startFrame;
    sprite.record.materialOverride = currentPicture();
    this->velocity = velocity;
    textureAngle = 0;
    spinRate = (unitDraw() + 1) * kPi;
}

void CarPartPiece::update() {
    const float dt = frameStep();
    // The extra term makes the move use the velocity this step ends with, so the old velocity must
    // still be in place here. From rest with dt 0.1 the part drops 0.0981 and then falls at 0.981.
    position += velocity * dt + unitZ * (kGravity * dt * dt);
    velocity += unitZ * (kGravity * dt);
    spin();
    applyTextureAngle();
    boundsAtPosition();
    motionTexture::update();
}

// ---- leaves and ground dust -------------------------------------------------------

WindLeaf::WindLeaf(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
                   EffectFrames frames, int frameCount)
    : AnimatedEffect(room, position, size, size, frames, frameCount, 0.25f * static_cast<float>(frameCount),
                     4.0f) {
    playFlags = kHoldLastPicture;
    startFrame = randomStartPicture(frameCount);
    frame = startFrame;
    sprite.record.materialOverride = currentPicture();
    origin = position;
    this->velocity = velocity;
    braking = 3.0f;
    textureAngle = 0;
    spinRate = (unitDraw() + 1) * kPi;
}

void WindLeaf::swirlStep() {
    const float dt = frameStep();
    // Ends the leaf through its life instead of calling finish, so the rest of the step still
    // runs.
    if (brake()) life = 0;
    const qvVector across = normalize(cross(velocity, unitZ));
    // The swirl's radius follows the speed, 0.1 at speed 4, and so shrinks away as the leaf
    // brakes.
    const float w = 0.025f * length(velocity);
    swirlPhase += dt * swirlRate;
    // The swirl is a displacement per frame, not per second.
    position += velocity * dt + (across * std::cos(swirlPhase) + unitZ * std::sin(swirlPhase)) * w;
    // A leaf that starts at its origin is lifted to this floor on its first step.
    position.z = std::max(position.z, origin.z + 0.25f);
    spin();
    applyTextureAngle();
    boundsAtPosition();
    motionTexture::update();
}

void WindLeaf::update() {
    swirlStep();
}

int WindLeaf::render(int flags, RenderContext* ctx) {
    MaterialRecord* m = currentPicture();
    if (m) {
        m->transparency = 0;
        m->colourIndex = kLeafGreyEntry;
        m->flags |= kMaterialUseColour;
    }
    // The leaves share this one entry and refresh it as they draw, as DustColor does not touch it.
    // A light level of 0.5 gives grey 127.
    if (Palette* palette = effectsLink().surfacePalette()) {
        const int grey = static_cast<int>(255 * effectLightLevel());
        palette->setEntry(kLeafGreyEntry, grey, grey, grey);
    }
    const int drawn = motionTexture::render(flags, ctx);
    // Only the flag is undone. Transparency and colour index stay in the material, so a user that
    // needs other values must set them before its own draw, as GroundDust does.
    if (m) m->flags &= ~kMaterialUseColour;
    return drawn;
}

GroundDust::GroundDust(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
                       EffectFrames frames, int frameCount, int)
    : WindLeaf(room, position, velocity, size, frames, frameCount) {
    const float r = unitDraw();
    colour = r < 0.33f ? kDustColourEntries[0] : r < 0.66f ? kDustColourEntries[1] : kDustColourEntries[2];
}

int GroundDust::render(int flags, RenderContext* ctx) {
    MaterialRecord* m = currentPicture();
    if (m) {
        m->transparency = transparency;
        m->colourIndex = colour;
        m->flags |= kMaterialUseColour;
    }
    // Goes past WindLeaf::render, which would replace the dust colour and transparency with the
    // leaf's.
    const int drawn = motionTexture::render(flags, ctx);
    if (m) m->flags &= ~kMaterialUseColour;
    return drawn;
}

// ---- explosion pieces ----------------------------------------------------------------

BlastPiece::BlastPiece(NetSystemBase* room, const qvVector& position, const qvVector& velocity, float size,
                       EffectFrames frames, int frameCount)
    : AnimatedEffect(room, position, size, size, frames, frameCount, 100, 100) {
    this->velocity = velocity;
    origin = position;
    randomSpin();
}

void BlastPiece::update() {
    const float dt = frameStep();
    const qvVector start = position;
    // kGravity is positive here and subtracted, while the car part's is negative and added.
    velocity -= unitZ * (kGravity * dt);
    position += velocity * dt;
    spin();
    applyTextureAngle();
    // Must come before the bounds are set, because layTrail takes the way from the gap between
    // centre and the new position.
    if (trail) layTrail(start, dt);
    boundsAtPosition();
    sprite.record.materialOverride = frameCount > 0 ? frames[0] : nullptr;
    // There is no call to motionTexture::update here, so this test is what ends the piece. One
    // flung level or downwards ends on its first step.
    if (position.z < origin.z) finish();
}

// Puffs every 0.1 along this frame's way: the first at the frame's start
// with size S (larger the earlier in the piece's flight), the last 0.25.
void BlastPiece::layTrail(const qvVector& from, float dt) {
    const float way = length(centre - position);
    // Written as a negated test so that a NaN way is turned away too, before it reaches the
    // division and the cast.
    if (!(way >= kTrailSpacing) || !std::isfinite(way)) return;
    const int n = static_cast<int>(std::floor(way / kTrailSpacing));
    const qvVector step = (position - from) * (kTrailSpacing / way);
    // The start size grows with the frame's length: p is 1 at dt 0 and 0 from dt 0.75 on. A dt of
    // 0.15 gives p 0.8 and s 0.6.
    const float p = std::clamp((0.75f - dt) * 1.3333334f, 0.0f, 1.0f);
    const float s = 2 * (1 - p) + 0.25f * p;
    // With n 3 and s 0.6 the sizes run 0.6, 0.425, 0.25. A single puff is handled apart because
    // the blend divides by n - 1.
    for (int i = 0; i < n; ++i) {
        const int k = n - 1 - i;
        const float r1 = unitDraw(), r2 = unitDraw(), r3 = unitDraw(), r4 = unitDraw(), r5 = unitDraw();
        const qvVector e = unitX * (r4 + r5) + unitY * (r3 - r2) + unitZ * r1;
        // One puff alone takes the start size S.
        const float startSize =
            n == 1 ? s
                   : (static_cast<float>(k) * s + 0.25f * static_cast<float>(i)) / static_cast<float>(n - 1);
        spawnSmokeTrail(from + step * static_cast<float>(i), e, startSize, 2.0f);
    }
}

int BlastPiece::render(int flags, RenderContext* ctx) {
    if (MaterialRecord* m = currentPicture()) m->transparency = 0;
    return motionTexture::render(flags, ctx);
}

// ---- dust colours ------------------------------------------------------------------------

DustColor::DustColor(NetSystemBase* room) : Task(kPriority, "DustColor"), room(room) {}

void DustColor::run() {
    const float x = effectLightLevel();
    if (Palette* palette = effectsLink().surfacePalette())
        for (int i = 0; i < 3; ++i)
            palette->setEntry(kDustColourEntries[i], static_cast<int>(kDustBase[i][0] * x),
                              static_cast<int>(kDustBase[i][1] * x), static_cast<int>(kDustBase[i][2] * x));
    // Each run arms just the next one, even without a palette, so tinting picks up as soon as
    // there is one.
    activate(1);
}

void startDustColor(NetSystemBase* room) {
    if (!room) return;
    auto* task = new DustColor(room);
    room->taskManager().add(task);
    task->activateDirect(1);
}
