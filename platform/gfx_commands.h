// The immediate-mode, fixed-function 3-D device the renderer drives: the
// commands the render context, the material state and the drawing code send
// per frame. `GfxDevice` carries them out over GL; tests install a recording
// device instead (testkit/recording_gfx.h).
//
// Conventions are those the renderer was written for:
// - matrices are 4×4 for row vectors (p' = p·M), world, view and projection
//   applied in that order; the projection leaves depth z/w in 0..1;
// - viewports count pixels from the top-left corner of the target;
// - pre-transformed vertices give screen x, y in pixels (pixel centres at
//   integer coordinates), z in 0..1 and rhw = 1/w;
// - culling is decided by the winding on screen (y downward);
// - colours in vertices and render states are 0xAARRGGBB words, colours of
//   lights and materials are floats 0..1.
// Every command answers a result code of platform/result_codes.h.
#pragma once

#include <cstdint>

namespace platform {

// 4×4 matrix for row vectors: m[row][column], the translation in row 3.
struct GfxMatrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

enum class GfxTransform : uint8_t { World, View, Projection };

// A rectangle of the target in pixels with its depth range.
struct GfxViewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct GfxColour {
    float r = 0, g = 0, b = 0, a = 0;
};

struct GfxVec3 {
    float x = 0, y = 0, z = 0;
};

enum class GfxLightType : uint8_t { Point = 1, Spot = 2, Directional = 3 };

// The largest light range (the square root of the largest float).
constexpr float kGfxLightRangeMax = 1.8446743e19f;
// Lights the device keeps (indices 0..19).
constexpr int kGfxMaxLights = 20;

// A light in world space. Point and spot lights reach `range`; their strength
// falls as 1/(a0 + a1·d + a2·d²). A spot light is full inside the cone of
// full angle `theta`, nothing outside `phi`, and falls between with the power
// `falloff`.
struct GfxLight {
    GfxLightType type = GfxLightType::Directional;
    GfxColour diffuse{1, 1, 1, 1};
    GfxColour specular{0, 0, 0, 0};
    GfxColour ambient{0, 0, 0, 0};
    GfxVec3 position;
    GfxVec3 direction{0, 0, 1};
    float range = kGfxLightRangeMax;
    float falloff = 1.0f;
    float attenuation0 = 1.0f, attenuation1 = 0.0f, attenuation2 = 0.0f;
    float theta = 0.0f, phi = 0.0f;
};

struct GfxMaterial {
    GfxColour diffuse, ambient, specular, emissive;
    float power = 0.0f;
};

// Render states. Values are the constants below; the fog start, end and
// density carry the bits of a float (gfxFloatBits).
enum class GfxRenderState : uint8_t {
    ZEnable,                 // 0/1
    FillMode,                // kGfxFill*
    ShadeMode,               // kGfxShade*
    ZWriteEnable,            // 0/1
    AlphaTestEnable,         // 0/1
    SrcBlend,                // kGfxBlend*
    DestBlend,               // kGfxBlend*
    CullMode,                // kGfxCull*
    ZFunc,                   // kGfxCmp*
    AlphaRef,                // 0..255
    AlphaFunc,               // kGfxCmp*
    DitherEnable,            // 0/1
    AlphaBlendEnable,        // 0/1
    FogEnable,               // 0/1
    SpecularEnable,          // 0/1
    FogColour,               // 0xAARRGGBB
    FogTableMode,            // kGfxFog* (per-pixel fog: drawn as vertex fog)
    FogStart,                // float bits
    FogEnd,                  // float bits
    FogDensity,              // float bits
    ColourKeyEnable,         // 0/1: texels of a black-keyed texture are not drawn
    TextureFactor,           // 0xAARRGGBB
    TexturePerspective,      // 0/1 (always perspective-correct here)
    Clipping,                // 0/1 (geometry is always clipped here)
    Lighting,                // 0/1
    Ambient,                 // 0xAARRGGBB
    FogVertexMode,           // kGfxFog*
    ColourVertex,            // 0/1: vertex colours may stand for material colours
    LocalViewer,             // 0/1
    NormalizeNormals,        // 0/1 (normals are always normalised here)
    DiffuseMaterialSource,   // kGfxSource*
    SpecularMaterialSource,  // kGfxSource*
    AmbientMaterialSource,   // kGfxSource*
    EmissiveMaterialSource,  // kGfxSource*
    RangeFogEnable,          // 0/1: fog by distance instead of depth
    Count
};

constexpr uint32_t kGfxFillPoint = 1, kGfxFillWireframe = 2, kGfxFillSolid = 3;
constexpr uint32_t kGfxShadeFlat = 1, kGfxShadeGouraud = 2;
constexpr uint32_t kGfxCullNone = 1, kGfxCullCw = 2, kGfxCullCcw = 3;
constexpr uint32_t kGfxCmpNever = 1, kGfxCmpLess = 2, kGfxCmpEqual = 3, kGfxCmpLessEqual = 4,
                   kGfxCmpGreater = 5, kGfxCmpNotEqual = 6, kGfxCmpGreaterEqual = 7, kGfxCmpAlways = 8;
constexpr uint32_t kGfxBlendZero = 1, kGfxBlendOne = 2, kGfxBlendSrcColour = 3, kGfxBlendInvSrcColour = 4,
                   kGfxBlendSrcAlpha = 5, kGfxBlendInvSrcAlpha = 6, kGfxBlendDestAlpha = 7,
                   kGfxBlendInvDestAlpha = 8, kGfxBlendDestColour = 9, kGfxBlendInvDestColour = 10,
                   kGfxBlendSrcAlphaSat = 11;
constexpr uint32_t kGfxFogNone = 0, kGfxFogExp = 1, kGfxFogExp2 = 2, kGfxFogLinear = 3;
// Where lighting takes a material colour from: the material, or the vertex's
// diffuse (colour 1) or specular (colour 2) colour when the vertex has one.
constexpr uint32_t kGfxSourceMaterial = 0, kGfxSourceColour1 = 1, kGfxSourceColour2 = 2;

// Texture-stage states (stages 0..7).
enum class GfxStageState : uint8_t {
    ColourOp,    // kGfxOp*
    ColourArg1,  // kGfxArg*
    ColourArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    BumpEnvMat00,  // float bits
    BumpEnvMat01,
    BumpEnvMat10,
    BumpEnvMat11,
    TexCoordIndex,  // 0..7
    AddressU,       // kGfxAddress*
    AddressV,
    MagFilter,  // kGfxFilter* (point or linear)
    MinFilter,  // kGfxFilter* (point or linear)
    MipFilter,  // kGfxFilter* (none, point or linear)
    Count
};

constexpr int kGfxMaxStages = 8;
constexpr int kGfxMaxTexCoordSets = 8;

// Stage operations: the stage's result from its two arguments.
constexpr uint32_t kGfxOpDisable = 1;  // this and every later stage are off
constexpr uint32_t kGfxOpSelectArg1 = 2, kGfxOpSelectArg2 = 3;
constexpr uint32_t kGfxOpModulate = 4, kGfxOpModulate2x = 5, kGfxOpModulate4x = 6;
constexpr uint32_t kGfxOpAdd = 7, kGfxOpAddSigned = 8, kGfxOpAddSigned2x = 9, kGfxOpSubtract = 10,
                   kGfxOpAddSmooth = 11;
// arg1·alpha + arg2·(1 − alpha), alpha from the diffuse colour, the texture,
// the texture factor or the current colour.
constexpr uint32_t kGfxOpBlendDiffuseAlpha = 12, kGfxOpBlendTextureAlpha = 13, kGfxOpBlendFactorAlpha = 14,
                   kGfxOpBlendTextureAlphaPm = 15, kGfxOpBlendCurrentAlpha = 16;
// Bump-environment mapping: offered by no device here (validateDevice fails).
constexpr uint32_t kGfxOpBumpEnvMap = 22, kGfxOpBumpEnvMapLuminance = 23;

// Stage arguments, with the modifiers ORed in.
constexpr uint32_t kGfxArgDiffuse = 0, kGfxArgCurrent = 1, kGfxArgTexture = 2, kGfxArgFactor = 3,
                   kGfxArgSpecular = 4;
constexpr uint32_t kGfxArgComplement = 0x10, kGfxArgAlphaReplicate = 0x20;

constexpr uint32_t kGfxAddressWrap = 1, kGfxAddressMirror = 2, kGfxAddressClamp = 3;
constexpr uint32_t kGfxFilterNone = 1, kGfxFilterPoint = 2, kGfxFilterLinear = 3;

enum class GfxPrimitive : uint8_t {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6
};

// Vertex formats: which elements a vertex has, in this order in memory:
// position (3 floats) or pre-transformed position (x, y, z, rhw), normal
// (3 floats), a reserved word, diffuse and specular colours (0xAARRGGBB
// words), then the texture-coordinate pairs (2 floats each).
constexpr uint32_t kGfxFvfXyz = 0x002;
constexpr uint32_t kGfxFvfXyzRhw = 0x004;
constexpr uint32_t kGfxFvfNormal = 0x010;
constexpr uint32_t kGfxFvfReserved = 0x020;
constexpr uint32_t kGfxFvfDiffuse = 0x040;
constexpr uint32_t kGfxFvfSpecular = 0x080;
constexpr uint32_t kGfxFvfTexCountMask = 0xF00;
constexpr int kGfxFvfTexCountShift = 8;
constexpr uint32_t gfxFvfTexCount(int n) {
    return static_cast<uint32_t>(n) << kGfxFvfTexCountShift;
}
// A lit vertex: position, normal, one coordinate pair.
constexpr uint32_t kGfxFvfLitVertex = kGfxFvfXyz | kGfxFvfNormal | gfxFvfTexCount(1);
// A pre-lit vertex: position, reserved word, diffuse, specular, one pair.
constexpr uint32_t kGfxFvfPrelitVertex =
    kGfxFvfXyz | kGfxFvfReserved | kGfxFvfDiffuse | kGfxFvfSpecular | gfxFvfTexCount(1);
// A pre-transformed vertex: x, y, z, rhw, diffuse, specular, one pair.
constexpr uint32_t kGfxFvfScreenVertex = kGfxFvfXyzRhw | kGfxFvfDiffuse | kGfxFvfSpecular | gfxFvfTexCount(1);

// Bytes of one vertex of a format (0 for a format without a position).
int gfxVertexSize(uint32_t format);

// Each element of a strided draw in its own array: where the first vertex's
// element lies and the bytes from one vertex's element to the next.
struct GfxStridedElement {
    const void* data = nullptr;
    uint32_t stride = 0;
};
struct GfxStridedData {
    GfxStridedElement position, normal, diffuse, specular;
    GfxStridedElement texCoords[kGfxMaxTexCoordSets];
};

// Which sides of the view volume geometry crossed (kept, not acted on).
struct GfxClipStatus {
    uint32_t flags = 0;  // kGfxClipStatus*
    uint32_t clipUnion = 0, clipIntersection = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
};
constexpr uint32_t kGfxClipStatus2D = 1, kGfxClipStatusAll = 2, kGfxClipStatusExtents2 = 4,
                   kGfxClipStatusExtents3 = 8;
constexpr uint32_t kGfxClipLeft = 1, kGfxClipRight = 2, kGfxClipTop = 4, kGfxClipBottom = 8,
                   kGfxClipFront = 16, kGfxClipBack = 32;

uint32_t gfxFloatBits(float value);
float gfxBitsFloat(uint32_t bits);

class GfxCommands {
public:
    virtual ~GfxCommands() = default;

    virtual uint32_t setTransform(GfxTransform which, const GfxMatrix& matrix) = 0;
    virtual uint32_t setViewport(const GfxViewport& viewport) = 0;
    // Index 0..kGfxMaxLights − 1.
    virtual uint32_t setLight(int index, const GfxLight& light) = 0;
    virtual uint32_t lightEnable(int index, bool on) = 0;
    virtual uint32_t setMaterial(const GfxMaterial& material) = 0;
    virtual uint32_t setRenderState(GfxRenderState state, uint32_t value) = 0;
    // A device texture by its handle (`GfxTexture::glName`); 0 unbinds.
    virtual uint32_t setTexture(int stage, uintptr_t texture) = 0;
    virtual uint32_t setTextureStageState(int stage, GfxStageState state, uint32_t value) = 0;
    // Whether the current stage set-up can be drawn in one pass.
    virtual uint32_t validateDevice(uint32_t* passes) = 0;
    virtual uint32_t setClipStatus(const GfxClipStatus& status) = 0;

    // Vertices one after another in the format's layout.
    virtual uint32_t drawPrimitive(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                   int vertexCount) = 0;
    // Indices into `vertexCount` vertices; an index beyond them fails the draw.
    virtual uint32_t drawIndexedPrimitive(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                          int vertexCount, const uint16_t* indices, int indexCount) = 0;
    // The elements the format names, each from its own array.
    virtual uint32_t drawPrimitiveStrided(GfxPrimitive primitive, uint32_t format, const GfxStridedData& data,
                                          int vertexCount) = 0;
    virtual uint32_t drawIndexedPrimitiveStrided(GfxPrimitive primitive, uint32_t format,
                                                 const GfxStridedData& data, int vertexCount,
                                                 const uint16_t* indices, int indexCount) = 0;
};

}  // namespace platform
