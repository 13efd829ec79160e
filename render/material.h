// MaterialRecord: one material of a module, as the resource map's MATERIALS
// section fills it, and the flag bits of its flag word. The render context
// turns it into device state (material_state.cpp); the software rasteriser
// reads it directly.
#pragma once

#include <cstdint>

class Mask;
class Texture;

// Flag bits. Bits 0x20000 and 0x40000 are set by the program, never read
// from a file.
constexpr uint32_t kMaterialTextured = 0x1;        // "tex", "ttx", "itx"
constexpr uint32_t kMaterialTextureAlpha = 0x2;    // "ttx": alpha from the texture alone, no intensity map
constexpr uint32_t kMaterialMove = 0x4;            // "move"
constexpr uint32_t kMaterialRotate = 0x8;          // "rot"
constexpr uint32_t kMaterialMasked = 0x10;         // "msk"
constexpr uint32_t kMaterialTransparent = 0x20;    // "transp": alpha blending
constexpr uint32_t kMaterialModulateBelow = 0x40;  // "itx": the layer modulates what lies below
constexpr uint32_t kMaterialNoZ = 0x80;            // "noz": no depth test, no depth write
constexpr uint32_t kMaterialNoFog = 0x100;         // "nof"
constexpr uint32_t kMaterialNoTile = 0x200;        // "notile": texture addressing clamps
constexpr uint32_t kMaterialAttached = 0x400;      // "att" with a number
constexpr uint32_t kMaterialEnvironment = 0x800;   // "env", "env<digit>"
constexpr uint32_t kMaterialUseColour = 0x1000;    // "usecol": tinted by its palette colour
constexpr uint32_t kMaterialReflect = 0x2000;      // "reflect": the reflect amount in the factor's alpha
constexpr uint32_t kMaterialAlphaMirror = 0x4000;  // "alphamirr"
constexpr uint32_t kMaterialNoTileU = 0x8000;      // "notileu"
constexpr uint32_t kMaterialNoTileV = 0x10000;     // "notilev"
constexpr uint32_t kMaterialChainEnd = 0x20000;    // the layer chain ends here
constexpr uint32_t kMaterialNoZWrite = 0x40000;    // depth tested but not written
constexpr uint32_t kMaterialBumpLayer = 0x80000;   // "bumpcoord": a bump-environment map layer
constexpr uint32_t kMaterialWave = 0x100000;       // "wave"

// A material name as the scene file stores it: up to 32 bytes.
constexpr int kMaterialNameLength = 32;
// The material byte nothing reads.
constexpr uint8_t kMaterialSpareDefault = 238;

struct MaterialRecord {
    char name[kMaterialNameLength + 1] = {};  // NUL-terminated, so a full 32-byte name fits
    uint32_t flags = 0;
    int32_t power = 0;         // specular power
    int32_t colourIndex = 0;   // into the target surface's palette
    int32_t nextLayer = -1;    // material index of the next layer, −1 none
    int32_t coordSet = 0;      // the layer's texture-coordinate set
    int32_t alternative = -1;  // material index of the coarser alternative, −1 none
    int32_t textureIndex = 0;
    int32_t maskIndex = 0;
    int32_t envMode = 0;  // environment mapping 0..3
    uint32_t colour = 0;  // palette red of the colour index, in each of the three low bytes
    Mask* mask = nullptr;
    Texture* texture = nullptr;
    float moveU = 0, moveV = 0;
    float transparency = 0;  // 0..1
    float specular = 0;
    float envA = 1.0f, envB = 1.0f;
    float reflection = 0;  // 0..1
    float rotation = 0;    // radians
    float rotPointU = 0, rotPointV = 0;
    uint8_t spare = kMaterialSpareDefault;

    bool textured() const { return (flags & kMaterialTextured) != 0; }
};

// Reads the parameters of one MATERIALS line of a resource map (the text
// after the material's name) into the record. The flags and the texture
// and mask pointers are cleared first; every other field keeps its value
// unless a keyword sets it. Table numbers in the text count from 1 and are
// stored counting from 0. Always 1.
int parseMaterial(const char* text, MaterialRecord& material);
