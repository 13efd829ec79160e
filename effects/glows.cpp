// Glows, their pool and the dynamic glow generator.
#include "effects/glows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "effects/effect_materials.h"
#include "effects/effects_link.h"
#include "effects/sort_node.h"
#include "engine/warning_log.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/scene_sprites.h"
#include "render/world_module.h"

namespace {

// Draws lamp glows from a fixed pool of sprite nodes that is refilled as callback nodes ask for
// glows. The generator decodes a callback's words, looks up its material and breaks the glow type
// down into halos, streaks and a chain, each of which takes the next pool node and shows it. A
// shown node is later rendered once: it works out its size, shape, shift and fog from the camera,
// then hides itself. The pool must be made before glows can be added, and the count must be reset
// between frames or the pool runs out.
std::unique_ptr<GlowNode[]> pool;
// Index of the next node to hand out, from 0 to kGlowNodes; nodes below it are already taken.
int handedOut = 0;
// The module whose glow block is being turned into glows (for the
// warning), null outside the generator.
const qvModule* glowModule = nullptr;
// The material each glow node found by its block's name.
std::unordered_map<const qvNode*, MaterialRecord*> glowMaterials;

// Single precision is enough here, as the value only feeds the corner angles.
constexpr float kGlowPi = 3.14159265358979f;
// Half the diagonal of a unit square: the distance from a texture's middle to its corners, and the
// bounding radius of a square of side 1.
constexpr float kHalfDiagonal = 0.7071068f;
// Directions from the texture's middle to its corners, 225, 315, 45 and 135 degrees, in the same
// order as the sprite's corners. Adding one angle to all four turns the picture without distorting
// it.
constexpr float kCornerAngles[4] = {5 * kGlowPi / 4, 7 * kGlowPi / 4, kGlowPi / 4, 3 * kGlowPi / 4};
constexpr float kStreakWidth = 0.031f;
constexpr uint16_t kGlowSpriteKind = 4095;

// The chain: seven halos along the line of sight.
struct ChainLink {
    // Distance from the glow's place along the line from the camera; positive lies beyond the
    // glow, negative nearer to the camera.
    float along;
    // Added to the phase of the block, so that the halos of a chain do not lie on each other at
    // the same angle.
    float phase;
    // Multiplies the block's turn factor; a negative value turns the halo the other way.
    float turn;
};
constexpr ChainLink kChain[7] = {{0, 0, 1},
                                 {0.5f, 0.785f, -1},
                                 {1.5f, 1.57f, 0.5f},
                                 {2, 0.3925f, 0.25f},
                                 {-0.5f, 1.0466667f, -0.5f},
                                 {-1.5f, 0.5233334f, -1.5f},
                                 {-2, 0.44857144f, -1.25f}};

// Reads four bytes one at a time, so a float may straddle two words. Byte 26, for instance, takes
// the upper half of word 6 and the lower half of word 7. The caller must make sure that byte + 3
// lies within the block.
float wordFloat(const uint32_t* words, int byte) {
    // Blocks are little-endian words; a float may start at any multiple of
    // two bytes within them.
    uint8_t b[4];
    for (int k = 0; k < 4; ++k) {
        const int at = byte + k;
        b[k] = static_cast<uint8_t>(words[at / 4] >> (8 * (at % 4)));
    }
    const uint32_t bits = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    float f;
    // Copying the bits avoids reading an integer through a float pointer, which the language does
    // not allow.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

uint8_t wordByte(const uint32_t* words, int byte) {
    return static_cast<uint8_t>(words[byte / 4] >> (8 * (byte % 4)));
}

// Replaces the node's sprites with a single new quad, which also drops any material override left
// from earlier use. Corners run counter-clockwise from the bottom left; render() rewrites corners
// and texture coordinates in place, so both arrays must keep room for four pairs.
void freshSprite(GlowNode& g) {
    auto sprites = std::make_unique<Sprite[]>(1);
    Sprite& s = sprites[0];
    s.cornerCount = 4;
    s.threshold = static_cast<int16_t>(kGlowSpriteKind);
    s.uvSets = 1;
    s.corners = std::make_unique<float[]>(8);
    s.uvs = std::make_unique<float[]>(8);
    const float x[4] = {-kGlowSpriteHalf, kGlowSpriteHalf, kGlowSpriteHalf, -kGlowSpriteHalf};
    const float y[4] = {-kGlowSpriteHalf, -kGlowSpriteHalf, kGlowSpriteHalf, kGlowSpriteHalf};
    const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) {
        s.corners[2 * k] = x[k];
        s.corners[2 * k + 1] = y[k];
        s.uvs[2 * k] = u[k];
        s.uvs[2 * k + 1] = v[k];
    }
    g.setSprites(std::move(sprites), 1);
    // Half the diagonal of the square: 5.5 * 2 * 0.7071 is about 7.78.
    g.radius = kGlowSpriteHalf * 2 * kHalfDiagonal;
}

// Looks the material up by name only the first time a node asks; later calls return the stored
// record even if the block's name has changed since. The glow flags are set on the material record
// itself, so whatever else uses that record sees them too.
MaterialRecord* blockMaterial(const CallbackNode& node, const GlowParameters& p) {
    auto found = glowMaterials.find(&node);
    if (found != glowMaterials.end()) return found->second;
    MaterialRecord* m = findEffectMaterial(p.material, node.module);
    if (!m) reportEffectNotFound(__FILE__, __LINE__);
    m->flags |= kGlowMaterialFlags;
    glowMaterials.emplace(&node, m);
    return m;
}

// The first format must take the type and then the module name, the second the type alone. Text
// beyond the buffer is cut off.
void typeWarning(const char* withModule, const char* without, int type) {
    char text[160];
    if (glowModule)
        std::snprintf(text, sizeof text, withModule, type, glowModule->name());
    else
        std::snprintf(text, sizeof text, without, type);
    warning(text, 0);
}

}  // namespace

int glowWordCount(int type) {
    switch (type) {
        case 0:
        case 1:
        case 2:
        case 4:
        case 8:
            return 9;
        case 3:
            return 7;
        case 5:
        case 6:
        case 7:
        case 9:
            return 11;
        default:
            return 0;
    }
}

// Checks the word count before any read, so all offsets below stay inside the block. On failure
// the output is left untouched.
bool readGlowParameters(int type, const uint32_t* w, int wordCount, GlowParameters& p) {
    const int expected = glowWordCount(type);
    if (expected == 0 || wordCount != expected || !w) return false;
    // Fields that a type does not carry stay zero, so types below 5 get no shift and the short
    // types no turn or phase.
    p = GlowParameters{};
    p.nearDistance = wordFloat(w, 0);
    p.farDistance = wordFloat(w, 4);
    p.nearSize = wordFloat(w, 8);
    p.farSize = wordFloat(w, 12);
    // These two types carry no turn factor or phase, so the name begins 8 bytes earlier, at byte
    // 16 instead of 24.
    const bool short_ = type == 3 || type == 8;
    if (!short_) {
        p.turnFactor = wordFloat(w, 16);
        p.phase = wordFloat(w, 20);
    }
    const int name = short_ ? 16 : 24;
    for (int k = 0; k < 6; ++k) p.material[k] = static_cast<char>(wordByte(w, name + k));
    p.material[6] = 0;
    // Type 8 must be tested before the range below, which would otherwise read its shifts from the
    // offsets of the longer blocks.
    if (type == 8) {
        p.nearShift = wordFloat(w, 26);
        p.farShift = wordFloat(w, 30);
    } else if (type >= 5) {
        p.nearShift = wordFloat(w, 34);
        p.farShift = wordFloat(w, 38);
    }
    return true;
}

float glowFogTransparency(float d, float fogNear, float fogFar) {
    const float from = fogNear / 2;
    const float span = fogFar - from;
    // With no usable fog span the fade becomes a step at the far distance, which avoids a division
    // by zero. Otherwise, with fog from 100 to 250, the fade starts at 50 and a glow at 150 gets
    // (150 - 50) / 200 = 0.5.
    if (!(span > 0)) return d >= fogFar ? 1.0f : 0.0f;
    return std::clamp((d - from) / span, 0.0f, 1.0f);
}

// ---- the node --------------------------------------------------------------------------------

GlowNode::GlowNode() : SpriteSetNode("GlowNode") {
    freshSprite(*this);
}

// The view-dependent values are worked out from the position as handed out, before the shift
// overwrites it. Every path ends with the node hidden, so a glow must be handed out again to be
// drawn again.
int GlowNode::render(int, RenderContext* ctx) {
    if (!ctx || hidden() || !sprites) {
        setShown(false);
        return 0;
    }
    const qvVector c = *ctx->cameraPosition();
    const double psi = effectsLink().viewerHeading();
    const qvVector f = viewerHeadingDirection();
    const qvVector& p = position;
    const qvVector n = normalize(c - p);
    const float nf = dot(n, f);
    // With both vectors of unit length this is the sine of the angle between them; the max keeps
    // rounding from putting a negative number under the root.
    float lean = std::sqrt(std::max(0.0f, 1 - nf * nf));
    // The sign of the plan cross product tells on which side of the heading the glow lies, so the
    // lean changes direction from one side to the other.
    if (f.x * (c.y - p.y) - (c.x - p.x) * f.y > 0) lean = -lean;
    const qvVector toCamera = c - p;
    const float d2 = dot(toCamera, toCamera);
    const float span = farSquared - nearSquared;
    // Equal distances: the near size up to them, the far size beyond.
    const float u =
        span != 0 ? std::clamp((d2 - nearSquared) / span, 0.0f, 1.0f) : (d2 >= farSquared ? 1.0f : 0.0f);
    const float w = nearSize + u * (farSize - nearSize);
    const float h = w / 2;
    Sprite& s = sprite();
    float* x = s.corners.get();
    float* uv = s.uvs.get();
    const float ys[4] = {-h, -h, h, h};
    if (kind == kGlowHalo) {
        const float xs[4] = {-h, h, h, -h};
        // The heading scaled by the turn factor makes the halo turn as the viewer looks around;
        // the phase sets its angle at heading zero.
        const float turn = static_cast<float>(psi) * turnFactor + phase;
        for (int k = 0; k < 4; ++k) {
            x[2 * k] = xs[k];
            // Moves the corner's texture point round a circle about the middle (0.5, 0.5). At turn
            // zero the first corner gets (0, 0) and the third (1, 1).
            uv[2 * k] = 0.5f + kHalfDiagonal * std::cos(turn + kCornerAngles[k]);
            uv[2 * k + 1] = 0.5f + kHalfDiagonal * std::sin(turn + kCornerAngles[k]);
        }
    } else {
        const float xs[4] = {(lean - kStreakWidth) * h, (lean + kStreakWidth) * h, -(lean + kStreakWidth) * h,
                             -(lean - kStreakWidth) * h};
        // The streak uses only the middle tenth of the texture's width.
        const float us[4] = {0.45f, 0.55f, 0.55f, 0.45f}, vs[4] = {1, 1, 0, 0};
        for (int k = 0; k < 4; ++k) {
            x[2 * k] = xs[k];
            uv[2 * k] = us[k];
            uv[2 * k + 1] = vs[k];
        }
    }
    for (int k = 0; k < 4; ++k) x[2 * k + 1] = ys[k];
    const float shift = nearShift + u * (farShift - nearShift);
    // The shift starts from the base position, not the current one, so it cannot add up. A
    // positive shift brings the glow towards the camera.
    position = basePosition + normalize(c - basePosition) * shift;
    centre = position;
    // Half the diagonal of the square with a tenth to spare; the absolute value keeps the radius
    // usable for a negative size. It has to be set before the clip test, together with the shifted
    // centre.
    radius = std::fabs(w) * kHalfDiagonal * 1.1f;
    if (ctx->clipSphere(centre, radius) == kSphereOutside) {
        setShown(false);
        return 0;
    }
    if (MaterialRecord* m = const_cast<MaterialRecord*>(s.materialOverride)) {
        // Glows may share one material, so its transparency is written right before each draw, and
        // the transparent flag is set for that draw alone.
        m->transparency = glowFogTransparency(std::sqrt(d2), ctx->fogStart, ctx->fogEnd);
        m->flags |= kMaterialTransparent;
        drawBillboard(*ctx, s, position);
        m->flags &= ~kMaterialTransparent;
    }
    setShown(false);
    return 1;
}

// ---- the pool ------------------------------------------------------------------------------------

void makeGlowPool(NetSystemBase*) {
    if (!pool) pool = std::make_unique<GlowNode[]>(kGlowNodes);
    qvNode* front = effectsLink().foregroundNode();
    qvNode* sort = front ? findNodeIn(front, kSortNodeName) : nullptr;
    for (int i = 0; i < kGlowNodes; ++i) {
        GlowNode& g = pool[i];
        g.kind = kGlowHalo;
        freshSprite(g);
        // Leaves the former parent before joining the sort node, so that a repeated call does not
        // hang a node twice.
        g.detach();
        if (sort) sort->pushChild(0, &g);
        g.setShown(false);
    }
    handedOut = 0;
}

void hideAllGlows() {
    if (!pool) return;
    for (int i = 0; i < kGlowNodes; ++i) pool[i].setShown(false);
}

// The nodes belong to the pool's array, so they must leave their parent before the array is
// deleted, or the parent would keep pointers to freed memory.
void releaseGlows() {
    forgetTwinsRoom();
    if (pool)
        for (int i = 0; i < kGlowNodes; ++i) pool[i].detach();
    pool.reset();
    handedOut = 0;
    // The keys are node addresses; a later node at a reused address would otherwise get the
    // material of an old one.
    glowMaterials.clear();
}

void resetGlowCount() {
    handedOut = 0;
}

int glowCount() {
    return handedOut;
}

GlowNode* glowNode(int i) {
    return pool && i >= 0 && i < kGlowNodes ? &pool[i] : nullptr;
}

// Fills every field that render() reads for a glow, since a pool node still holds the values of
// its last use. Returns 0 without a pool or with the pool used up, and the glow is then dropped.
int addShiftedGlow(int kind, const qvVector& position, float phase, float nearDistance, float farDistance,
                   float nearSize, float farSize, MaterialRecord* material, float nearShift, float farShift,
                   float turnFactor) {
    if (!pool) return 0;
    if (handedOut >= kGlowNodes) {
        if (glowModule) {
            const qvVector c = effectsLink().viewerPosition();
            char text[200];
            std::snprintf(text, sizeof text, "Invalid number of static glow in module %s, viewer (%f,%f,%f)",
                          glowModule->name(), c.x, c.y, c.z);
            warning(text, 0);
        }
        return 0;
    }
    GlowNode& g = pool[handedOut++];
    g.nearShift = nearShift;
    g.farShift = farShift;
    g.kind = kind;
    g.position = position;
    // Kept apart from the position, which render() overwrites with the shifted place.
    g.basePosition = position;
    g.centre = position;
    g.phase = phase;
    // Stored squared so that render() can compare with a squared distance.
    g.nearSquared = nearDistance * nearDistance;
    g.farSquared = farDistance * farDistance;
    g.nearSize = nearSize;
    g.farSize = farSize;
    g.sprite().materialOverride = material;
    g.turnFactor = turnFactor;
    g.setShown(true);
    return 1;
}

int addGlow(int kind, const qvVector& position, float phase, float nearDistance, float farDistance,
            float nearSize, float farSize, MaterialRecord* material, float turnFactor) {
    return addShiftedGlow(kind, position, phase, nearDistance, farDistance, nearSize, farSize, material, 0, 0,
                          turnFactor);
}

// ---- the generator -----------------------------------------------------------------------------

namespace {

void halo(const GlowParameters& p, MaterialRecord* m, const qvVector& at, float phase, float turn) {
    addShiftedGlow(kGlowHalo, at, phase, p.nearDistance, p.farDistance, p.nearSize, p.farSize, m, p.nearShift,
                   p.farShift, turn);
}

// The phase and turn passed here have no effect, as render() does not read them for a streak.
void streak(const GlowParameters& p, MaterialRecord* m, const qvVector& at, float sizeFactor) {
    addShiftedGlow(kGlowStreak, at, 0, p.nearDistance, p.farDistance, sizeFactor * p.nearSize,
                   sizeFactor * p.farSize, m, p.nearShift, p.farShift, 1.0f);
}

void chain(const GlowParameters& p, MaterialRecord* m, const qvVector& h, const qvVector& camera) {
    // Unit vector from the camera to the glow, so the chain's offsets are plain world distances: a
    // link of 2 sits two units behind the glow, whatever the viewing distance.
    const qvVector e = normalize(h - camera);
    for (const ChainLink& link : kChain)
        halo(p, m, h + e * link.along, p.phase + link.phase, link.turn * p.turnFactor);
}

}  // namespace

// The module name is set for the warnings below and in addShiftedGlow(), and must be cleared
// before returning, or later glows from elsewhere would be reported under this module.
int dynamicGlowGenerator(int, RenderContext* ctx, qvNode* node) {
    if (!ctx || ctx != effectsLink().roomRenderContext() || !node || node->getType() != ntCallback) return 0;
    auto& callback = static_cast<CallbackNode&>(*node);
    const TagRecord& tag = callback.tag;
    qvVector h = node->centre;
    // Brings the node's centre into world space, where the camera position and the glow nodes are
    // given.
    h.transform(ctx->worldTop());
    const int type = tag.code;
    glowModule = node->module;
    GlowParameters p;
    if (glowWordCount(type) == 0) {
        typeWarning("Unknown glow type %d in module (%s)", "Unknown glow type %d", type);
    } else if (!readGlowParameters(type, tag.words.get(), tag.wordCount, p)) {
        typeWarning("Glow type %d param2 error (module %s)", "Glow type %d param2 error", type);
    } else {
        MaterialRecord* m = blockMaterial(callback, p);
        const qvVector camera = *ctx->cameraPosition();
        // Types 5 to 9 draw the same shapes as 0 to 4 and differ by their shifts. Type 0 or 5
        // takes eight nodes, seven for the chain and one for the streak, so twelve such glows use
        // 96 of the 100.
        switch (type % 5) {
            case 0:
                chain(p, m, h, camera);
                streak(p, m, h, 2);
                break;
            case 1:
                halo(p, m, h, p.phase, p.turnFactor);
                break;
            case 2:
                chain(p, m, h, camera);
                break;
            case 3:
                streak(p, m, h, 1);
                break;
            case 4:
                halo(p, m, h, p.phase, p.turnFactor);
                streak(p, m, h, 2);
                break;
        }
    }
    glowModule = nullptr;
    return 0;
}
