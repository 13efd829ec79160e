// The base of the short animated effects (smoke, flames, vapour, dust,
// thrown car parts, leaves, explosion pieces): one camera-facing textured
// quad that plays through the pictures of an effect material family,
// moves, grows and fades, and ends after its life.
//
// Each effect is at once a pooled object (its memory is a slot of its
// class's pool, and the UnManager steps it once a frame) and a sprite-set
// node hung under the sort node, which draws it with the other transparent
// things of the room. Its sprite record and the record's corner and
// texture-coordinate arrays live inside the object, and its node carries
// no name, so starting an effect allocates nothing.
//
// The materials of a family are shared by every effect drawn with them:
// each effect sets a material's transparency, flags and colour index again
// just before it draws.
#pragma once

#include <cstdint>

#include "effects/pool.h"
#include "net/system_view.h"
#include "render/leaf_nodes.h"

class RenderContext;
struct MaterialRecord;

// A quad's sprite record whose arrays live in the record itself.
class EffectSprite {
public:
    EffectSprite();
    // The record's arrays are this object's own: they are handed back
    // before the record goes, so nothing frees them.
    ~EffectSprite();
    EffectSprite(const EffectSprite&) = delete;
    EffectSprite& operator=(const EffectSprite&) = delete;

    // Corners x = (−w/2, w/2, w/2, −w/2), y = (−h/2, −h/2, h/2, h/2).
    void setSize(float width, float height);
    void setCoordinates(int corner, float u, float v);
    void setCorner(int corner, float x, float y);
    float cornerX(int corner) const { return corners_[2 * corner]; }
    float cornerY(int corner) const { return corners_[2 * corner + 1]; }
    float u(int corner) const { return uvs_[2 * corner]; }
    float v(int corner) const { return uvs_[2 * corner + 1]; }
    // The distance of the farthest corner from the centre.
    float reach() const;

    Sprite record;

private:
    float corners_[8] = {};
    float uvs_[8] = {};
};

// The effect families as the effects read them.
using EffectFrames = MaterialRecord* const*;

class motionTexture : public PooledObject, public SpriteSetNode {
public:
    // Bit of playFlags: hold the last picture when the animation has run
    // through (clear: loop).
    static constexpr uint32_t kHoldLastPicture = 1;

    motionTexture(NetSystemBase* room, qvNode* parentNode, const qvVector& position, float width,
                  float height, EffectFrames frames, int frameCount, float frameTime, float life);
    // Unhooks the node from its parent.
    ~motionTexture() override;

    // The base frame step: the picture for the age, then finished once
    // the age is past the life, else one frame older.
    void update() override;
    // The base drawing: the bounds from the sprite at the position, then
    // the billboard unless the sphere lies outside the view or the node is
    // hidden; 1 when drawn.
    int render(int flags, RenderContext* ctx) override;

    // The room's frame step in seconds (0 without a room).
    float frameStep() const;
    // The picture shown now (null for an empty family).
    MaterialRecord* currentPicture() const;
    // The bounding sphere: centre at the position, radius the sprite's reach.
    void updateSpriteBounds();

    NetSystemBase* room;
    qvNode* parentNode;
    float frameTime;
    float life;
    float elapsed = 0;
    int frame = 0;
    int frameCount;
    int startFrame = 0;
    EffectFrames frames;
    uint32_t playFlags = 0;
    EffectSprite sprite;
};

// A square or oblong quad that grows from its start size to its end size
// over its life and fades with age.
class GrowingMotionTexture : public motionTexture {
public:
    GrowingMotionTexture(NetSystemBase* room, const qvVector& position, float startSize, float endSize,
                         EffectFrames frames, int frameCount, float frameTime, float life);
    GrowingMotionTexture(NetSystemBase* room, const qvVector& position, float startWidth, float endWidth,
                         float startHeight, float endHeight, EffectFrames frames, int frameCount,
                         float frameTime, float life);

    // The size for the age, then the base frame step.
    void growStep();
    // The age fade: the picture's transparency min(0.8 × age / life, 0.8),
    // then the base drawing.
    int render(int flags, RenderContext* ctx) override;

    // (life − elapsed) / life held within 0 … 1: 1 at birth, 0 at the end.
    float youth() const;

    float startWidth, endWidth, startHeight, endHeight;
};

// The sort node the effects hang under: "__ThatSortNode" of the room's
// effects. Null before the module effects are made.
qvNode* effectSortNode();
