// The base of the animated effects and its growing, fading form.
#include "effects/motion_texture.h"

#include <algorithm>
#include <cmath>

#include "effects/room_effects.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/scene_sprites.h"

namespace {

// What the sprite record's words say of a pooled effect's quad.
constexpr int kSpriteWithCoordinates = 2;
constexpr int16_t kSpriteKind = 4095;
constexpr int kFacingCamera = 1;
constexpr float kEndFade = 0.8f;

}  // namespace

EffectSprite::EffectSprite() {
    record.format = kSpriteWithCoordinates;
    record.threshold = kSpriteKind;
    record.cornerCount = 4;
    record.uvSets = 1;
    record.orientation = kFacingCamera;
    // The record's owning pointers are aimed at members of this same object, so they hold only
    // while it stays at its address. The destructor must release them, or the record would try to
    // free memory that was never allocated by itself.
    record.corners.reset(corners_);
    record.uvs.reset(uvs_);
}

EffectSprite::~EffectSprite() {
    (void)record.corners.release();
    (void)record.uvs.release();
}

void EffectSprite::setSize(float width, float height) {
    const float w = width / 2, h = height / 2;
    const float x[4] = {-w, w, w, -w};
    const float y[4] = {-h, -h, h, h};
    for (int k = 0; k < 4; ++k) {
        corners_[2 * k] = x[k];
        corners_[2 * k + 1] = y[k];
    }
}

void EffectSprite::setCorner(int corner, float x, float y) {
    corners_[2 * corner] = x;
    corners_[2 * corner + 1] = y;
}

void EffectSprite::setCoordinates(int corner, float u, float v) {
    uvs_[2 * corner] = u;
    uvs_[2 * corner + 1] = v;
}

float EffectSprite::reach() const {
    float r = 0;
    // Measured from the stored corners, so shapes made with `setCorner` count too. A 3 by 4 quad
    // has half sides 1.5 and 2 and a reach of 2.5.
    for (int k = 0; k < 4; ++k) r = std::max(r, std::hypot(corners_[2 * k], corners_[2 * k + 1]));
    return r;
}

motionTexture::motionTexture(NetSystemBase* room, qvNode* parentNode, const qvVector& position, float width,
                             float height, EffectFrames frames, int frameCount, float frameTime, float life)
    : SpriteSetNode(nullptr),
      room(room),
      parentNode(parentNode),
      frameTime(frameTime),
      life(life),
      frameCount(frameCount),
      frames(frames) {
    this->position = position;
    sprite.setSize(width, height);
    // Follows the corner order of `setSize`: corners 0 and 1, at −h/2, get v = 1, and corners 2
    // and 3, at +h/2, get v = 0.
    const float u[4] = {0, 1, 1, 0};
    const float v[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) sprite.setCoordinates(k, u[k], v[k]);
    sprite.record.materialOverride = currentPicture();
    updateSpriteBounds();
    if (parentNode) parentNode->pushChild(0, this);
    setShown(true);
}

motionTexture::~motionTexture() {
    detach();
}

float motionTexture::frameStep() const {
    return room ? static_cast<float>(room->frameStep) : 0.0f;
}

MaterialRecord* motionTexture::currentPicture() const {
    if (!frames || frameCount <= 0) return nullptr;
    // `frame` is public and may be set from outside, so it is held to the family's range before
    // indexing.
    return frames[std::clamp(frame, 0, frameCount - 1)];
}

void motionTexture::updateSpriteBounds() {
    centre = position;
    radius = sprite.reach();
}

void motionTexture::update() {
    if (frameCount > 0) {
        // The age counted in pictures. Elapsed 0.25 at 0.1 per picture from start frame 2 gives
        // 4.5, so picture 4; in a family of 4, looping shows picture 0 and holding shows picture
        // 3.
        const float a = elapsed / frameTime + static_cast<float>(startFrame);
        // A non-finite or huge age shows the last picture.
        const int picture = std::isfinite(a) && a < 2e9f ? static_cast<int>(a) : frameCount - 1;
        if (playFlags & kHoldLastPicture)
            frame = std::min(picture, frameCount - 1);
        else
            frame = picture % frameCount;
        // A negative start frame can make the value negative, and % keeps the sign (−1 % 4 is −1),
        // so it is raised to 0.
        frame = std::max(frame, 0);
    }
    sprite.record.materialOverride = currentPicture();
    // The age is tested before it grows, so an effect can be drawn with an age up to one step past
    // its life. Without a room the step is 0 and the age stands still.
    if (elapsed > life)
        finish();
    else
        elapsed += frameStep();
}

int motionTexture::render(int, RenderContext* ctx) {
    // Position and size may have changed since the last draw, and the clip test below reads the
    // centre and radius set here.
    updateSpriteBounds();
    if (!ctx || ctx->clipSphere(centre, radius) == kSphereOutside) return 0;
    if (!isVisible()) return 0;
    drawBillboard(*ctx, sprite.record, position);
    return 1;
}

GrowingMotionTexture::GrowingMotionTexture(NetSystemBase* room, const qvVector& position, float startSize,
                                           float endSize, EffectFrames frames, int frameCount,
                                           float frameTime, float life)
    : GrowingMotionTexture(room, position, startSize, endSize, startSize, endSize, frames, frameCount,
                           frameTime, life) {}

GrowingMotionTexture::GrowingMotionTexture(NetSystemBase* room, const qvVector& position, float startWidth,
                                           float endWidth, float startHeight, float endHeight,
                                           EffectFrames frames, int frameCount, float frameTime, float life)
    : motionTexture(room, effectSortNode(), position, startWidth, startHeight, frames, frameCount, frameTime,
                    life),
      startWidth(startWidth),
      endWidth(endWidth),
      startHeight(startHeight),
      endHeight(endHeight) {}

float GrowingMotionTexture::youth() const {
    // With a life of 2, an age of 0.5 gives 0.75. A life of 0 makes the quotient non-finite, which
    // counts as fully aged.
    const float m = (life - elapsed) / life;
    return std::isfinite(m) ? std::clamp(m, 0.0f, 1.0f) : 0.0f;
}

void GrowingMotionTexture::growStep() {
    const float m = youth();
    // Sized before the base step adds to the age, so the first step shows exactly the start size.
    // Start 1, end 3 and youth 0.75 give 0.25·3 + 0.75·1 = 1.5. This class does not override
    // `update`, so growth happens only where `growStep` is called.
    sprite.setSize((1 - m) * endWidth + m * startWidth, (1 - m) * endHeight + m * startHeight);
    motionTexture::update();
}

int GrowingMotionTexture::render(int flags, RenderContext* ctx) {
    // Half way through its life a picture gets 0.4. The cap matters for the last draw, when the
    // age may already be past the life.
    if (MaterialRecord* m = currentPicture()) m->transparency = std::min(kEndFade * elapsed / life, kEndFade);
    return motionTexture::render(flags, ctx);
}

qvNode* effectSortNode() {
    return roomEffects().sortNode;
}
