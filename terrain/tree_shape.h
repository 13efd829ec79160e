// The look of a tree of the world's modules by its number and shape kind:
// the crown and leaf material names, the colours the daylight and lamps
// give it, the axes its trunk and leaf clusters follow as it sways, and
// what each of the seven kinds draws.
#pragma once

#include <cstdint>

#include "engine/math.h"

struct LandscapeInputs;

// The shape kinds 0 … 6 (the parameter word allows up to 15).
inline constexpr int kTreeKindCount = 7;
// Trunks of kinds 1 to 3 show only nearer than this.
inline constexpr float kTreeTrunkCloseness = 0.2f;

// A tree's parameter word.
struct TreeParameters {
    bool leaves = false;     // bit 0: leaf material and leaf clusters
    bool collision = false;  // bit 1: a collision node
    int number = 0;          // bits 4 … 7
    int kind = 0;            // bits 8 … 11

    static TreeParameters fromWord(uint32_t word) {
        return {(word & 1) != 0, (word & 2) != 0, static_cast<int>((word >> 4) & 15),
                static_cast<int>((word >> 8) & 15)};
    }
};

// Two trees share a crown texture side by side: the even tree on the left
// half, the odd one on the right.
struct TreeMaterialNames {
    char crown[16] = {};
    char leaf[16] = {};
    float u0 = 0;  // the tree's half of the crown texture
};
TreeMaterialNames treeMaterialNames(int number);

// 1 at the camera, falling by 0.01 a unit of distance, never below 0.
float treeCloseness(float distance);

// The colours a tree is drawn in (0xAARRGGBB, alpha 255): lit, and the
// middle and shade tones at 0.7 and 0.35 of it.
struct TreeColours {
    uint32_t lit = 0xFFFFFFFF, middle = 0, shade = 0;
    float fraction[3] = {1, 1, 1};  // the lit colour's channels in [0, 1]
};
// From the lamp light at the tree and the weather's sun, moon and ambient.
TreeColours computeTreeColours(float lampLight, const LandscapeInputs& weather);

// The trunk axis T0 … T3 and the leaf axis C0 … C3 of a tree of `size`
// swaying by (f1, f2), and the leaf axis segment (a third of its length).
struct TreeAxes {
    qvVector trunk[4];
    qvVector leaf[4];
    float leafSegment = 0;
};
// False for a kind outside 0 … 6.
bool treeAxes(int kind, const qvVector& centre, float size, float f1, float f2, TreeAxes& out);

enum class TrunkForm : uint8_t { None, Pointed, Open };
enum class CardSpan : uint8_t { BaseToTop, FirstToHead, MiddleToHead, LeafCard };

// What a kind draws.
struct TreeKindLook {
    TrunkForm trunk;
    int trunkSegments;
    float trunkRadius;  // times the base radius (a third of the size · 0.05)
    bool trunkNearOnly;
    CardSpan card;
    bool wholeTexture;
    float cardWidthDivisor;
    float cardWaist;
    float leafSizeDivisor;
    float leafLightSplit;
};
// Null for a kind outside 0 … 6.
const TreeKindLook* treeKindLook(int kind);
