// Glows: the halos of the world's lamps and bright spots. A "$$DynamicGlow"
// callback node of the module data asks for them each time it is drawn;
// the generator reads the node's parameter block and hands out glow nodes
// from one pool of 100 that hang, hidden, under the sort node. A glow node
// drawn by the sort node shows its sprite once and hides itself again; the
// twins collector resets the count at the end of the frame, so each
// frame's glows come from that frame's generator calls.
//
// A glow is a camera-facing sprite whose size moves from its near size to
// its far size with the squared distance, which fades into the fog, and
// which is either a halo whose texture turns with the camera's heading or
// a thin streak that leans with the viewing angle.
//
// Parameter blocks (32-bit words, floats little-endian; the material name
// at most 5 characters and its terminator, then four bytes the data leaves
// zero):
//   types 0, 1, 2, 4 (9 words): near, far, near size, far size, turn
//     factor, phase (bytes 0–23); name 24–29; spare 30–33
//   types 5, 6, 7, 9 (11 words): as above, near shift 34–37, far shift 38–41
//   type 3 (7 words): near, far, near size, far size (0–15); name 16–21;
//     spare 22–25
//   type 8 (9 words): as type 3, near shift 26–29, far shift 30–33
// The material found by the name is kept per node by the effects; the
// loaded words stay as they were read.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/vector.h"
#include "net/system_view.h"
#include "render/leaf_nodes.h"

class RenderContext;
struct MaterialRecord;

inline constexpr const char* kDynamicGlowName = "$$DynamicGlow";
inline constexpr int kGlowNodes = 100;
inline constexpr int kGlowTypes = 10;
inline constexpr int kGlowHalo = 0;
inline constexpr int kGlowStreak = 1;
// What a glow's material gains when it is found: no depth write, not
// tiled, and the flag 0x100.
inline constexpr uint32_t kGlowMaterialFlags = 0x40000 | 0x200 | 0x100;
// Half the side of the sprite record as it is built.
inline constexpr float kGlowSpriteHalf = 5.5f;

// The words a block of a glow type has; 0 for a type outside 0 … 9.
int glowWordCount(int type);

// One glow block read within its word count.
struct GlowParameters {
    float nearDistance = 0, farDistance = 0;
    float nearSize = 0, farSize = 0;
    float turnFactor = 0, phase = 0;
    float nearShift = 0, farShift = 0;
    char material[7] = {};  // at most 6 bytes of the block, always terminated
};
// False when the word count does not fit the type (or the type is unknown).
bool readGlowParameters(int type, const uint32_t* words, int wordCount, GlowParameters& out);

class GlowNode : public SpriteSetNode {
public:
    GlowNode();
    // Draws the sprite once at the glow's place and hides itself: 1 when
    // drawn, 0 when hidden or out of view.
    int render(int flags, RenderContext* ctx) override;

    int kind = kGlowHalo;
    float phase = 0;
    float turnFactor = 0;
    float farSquared = 0;
    float nearSquared = 0;
    float farSize = 0;
    float nearSize = 0;
    float nearShift = 0;
    float farShift = 0;
    qvVector basePosition;

    Sprite& sprite() { return sprites[0]; }
    const Sprite& sprite() const { return sprites[0]; }
};

// The pool under "__ThatSortNode" of the room's foreground: made once, then
// every node reset (halo, a fresh sprite, no material), hung and hidden.
void makeGlowPool(NetSystemBase* room);
void hideAllGlows();
// Forgets the twins' room, unhooks and deletes the pool.
void releaseGlows();
// The twins collector's end of frame: no glow handed out yet.
void resetGlowCount();
int glowCount();
// Glow node i of the pool (null without a pool).
GlowNode* glowNode(int i);

// Hands out the next glow node; 0 with 100 handed out this frame (with the
// warning "Invalid number of static glow in module %s, viewer (%f,%f,%f)"
// while a module's glow is being made).
int addGlow(int kind, const qvVector& position, float phase, float nearDistance, float farDistance,
            float nearSize, float farSize, MaterialRecord* material, float turnFactor);
int addShiftedGlow(int kind, const qvVector& position, float phase, float nearDistance, float farDistance,
                   float nearSize, float farSize, MaterialRecord* material, float nearShift, float farShift,
                   float turnFactor);

// The callback of "$$DynamicGlow" nodes: the node's glows, only in the room
// view's own render context. Always 0.
int dynamicGlowGenerator(int flags, RenderContext* ctx, qvNode* node);

// The fog transparency of a glow at distance d: (d − near/2) / (far −
// near/2), held within 0 … 1.
float glowFogTransparency(float distance, float fogNear, float fogFar);
