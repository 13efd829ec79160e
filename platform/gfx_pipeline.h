// Inside the GL device (not for use outside platform/): the fixed-function
// state the commands set, the program variants that reproduce it, and the
// streaming buffers vertices are copied into for each draw.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx.h"
#include "platform/gfx_commands.h"

namespace platform::gfxgl {

constexpr int kRenderStateCount = static_cast<int>(GfxRenderState::Count);
constexpr int kStageStateCount = static_cast<int>(GfxStageState::Count);
// The stage states that describe sampling (addressing and filters), which
// lie together from AddressU on.
constexpr int kFirstSamplerState = static_cast<int>(GfxStageState::AddressU);
constexpr int kSamplerStateCount = static_cast<int>(GfxStageState::MipFilter) - kFirstSamplerState + 1;

// Vertex attribute locations shared by all programs.
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribNormal = 1;
constexpr GLuint kAttribDiffuse = 2;
constexpr GLuint kAttribSpecular = 3;
constexpr GLuint kAttribTexCoord0 = 4;  // to 11

// The texture unit for uploads and copies, beside the stages' units 0..7, so
// that making or filling a texture never disturbs what a stage has bound.
constexpr GLenum kScratchTextureUnit = GL_TEXTURE0 + kGfxMaxStages;

// Groups of uniforms made stale by a command; each program keeps its own
// set, since uniforms belong to a program.
constexpr uint32_t kDirtyTransform = 0x01;
constexpr uint32_t kDirtyLights = 0x02;
constexpr uint32_t kDirtyMaterial = 0x04;  // material and lighting states
constexpr uint32_t kDirtyFog = 0x08;
constexpr uint32_t kDirtyStages = 0x10;  // stage operations, factor, key, alpha test
constexpr uint32_t kDirtyViewport = 0x20;
constexpr uint32_t kDirtyAll = 0x3F;

struct Stage {
    uint32_t state[kStageStateCount] = {};
    uintptr_t texture = 0;
};

// Everything the commands set, as they set it.
struct FixedState {
    GfxMatrix world, view, projection;
    GfxViewport viewport;
    GfxLight lights[kGfxMaxLights];
    bool lightOn[kGfxMaxLights] = {};
    GfxMaterial material;
    uint32_t render[kRenderStateCount] = {};
    Stage stages[kGfxMaxStages];
    GfxClipStatus clipStatus;

    explicit FixedState(bool hasZBuffer);
    uint32_t rs(GfxRenderState s) const { return render[static_cast<int>(s)]; }
    uint32_t ss(int stage, GfxStageState s) const { return stages[stage].state[static_cast<int>(s)]; }
    // Stages before the first whose colour operation is "disable".
    int activeStages() const;
};

// What a program is made for. llvmpipe (and many drivers) run both sides of
// a branch whatever a uniform says, so the features in use pick a program of
// their own instead: each variant holds only the code its draws need.
constexpr uint32_t kVariantStagesMask = 0xF;  // active texture stages, 0..8
constexpr uint32_t kVariantScreen = 0x10;     // pre-transformed vertices
constexpr uint32_t kVariantLighting = 0x20;
constexpr uint32_t kVariantDirectional = 0x40;
constexpr uint32_t kVariantPoint = 0x80;
constexpr uint32_t kVariantSpot = 0x100;
constexpr uint32_t kVariantSpotFalloff = 0x200;  // a spot light's falloff is not 1
constexpr uint32_t kVariantSpecular = 0x400;

// What a fragment stage does, written into its program as constants: the
// operations and arguments of each active stage, which stages have a
// texture, and the switches of the colour key, the alpha test, specular,
// flat shading and fog. Coefficients in uniforms cost every pixel the full
// sum whatever a stage does; constants let the compiler keep only the terms
// that count.
struct FragmentKey {
    uint32_t stageCount = 0;
    uint32_t ops[kGfxMaxStages][6] = {};  // colour op, arg1, arg2; alpha op, arg1, arg2
    uint32_t textureBound = 0;            // bit n: stage n
    uint32_t alphaTest = 0;               // 0 off, else the comparison
    bool colourKey = false, specularAdd = false, flat = false, fogOn = false;

    static FragmentKey of(const FixedState& s, int stageCount);
    bool operator==(const FragmentKey& other) const;
    // The key as bytes, to look programs up by.
    std::string bytes() const;
};

// Where each element lies in a vertex of the format (−1: absent).
struct Layout {
    int size = 0, position = 0, positionFloats = 3, normal = -1, diffuse = -1, specular = -1;
    int texCount = 0, tex = -1;
    explicit Layout(uint32_t format) {
        positionFloats = (format & kGfxFvfXyzRhw) ? 4 : 3;
        int at = 4 * positionFloats;
        if (format & kGfxFvfNormal) normal = at, at += 12;
        if (format & kGfxFvfReserved) at += 4;
        if (format & kGfxFvfDiffuse) diffuse = at, at += 4;
        if (format & kGfxFvfSpecular) specular = at, at += 4;
        texCount = static_cast<int>((format & kGfxFvfTexCountMask) >> kGfxFvfTexCountShift);
        if (texCount) tex = at;
        size = at + 8 * texCount;
    }
};

// A hash of everything in the state but the world transform and the clip
// status: what decides the group a sorted draw joins. It is made of one hash
// per part of the state (the part hashes combined), so that a command that
// changes one part costs the hash of that part alone (see StateKeyCache).
uint64_t stateKey(const FixedState& s);

// The parts of the state the key is made of, as bits for
// `StateKeyCache::changed`.
enum KeyPart : int {
    kKeyTransforms,  // view and projection
    kKeyViewport,
    kKeyLights,  // the lights and which are on
    kKeyMaterial,
    kKeyRender,      // the render states
    kKeyFirstStage,  // then one part per texture stage
    kKeyParts = kKeyFirstStage + kGfxMaxStages
};
constexpr uint32_t keyPartBit(int part) {
    return 1u << part;
}
constexpr uint32_t kKeyAllParts = (1u << kKeyParts) - 1;
constexpr uint32_t keyStageBit(int stage) {
    return keyPartBit(kKeyFirstStage + stage);
}

// The key of the device's current state, each part's hash kept until a
// command says that part changed: a scene changes material or texture every
// few triangles and rarely the lights, which are most of the state's bytes.
class StateKeyCache {
public:
    // The parts given have changed (or may have) since the last key.
    void changed(uint32_t parts) { stale_ |= parts; }
    // stateKey(s), hashing again only the parts changed since the last call.
    uint64_t key(const FixedState& s);

private:
    uint64_t parts_[kKeyParts] = {};
    uint32_t stale_ = kKeyAllParts;
};
// True when the two states differ at most in world transform and clip status.
bool sameBesideWorld(const FixedState& a, const FixedState& b);
// Takes `count` vertices of the layout (positions, and normals when it has
// them) from the frame of `world` into world space.
void intoWorld(uint8_t* vertices, const Layout& layout, int count, const GfxMatrix& world);

// Points the attribute locations at the elements of the format's layout in
// the bound vertex buffer, stage n's coordinates at the set the stage
// reads; absent elements read their defaults.
void setLayout(uint32_t format, const FixedState& s);
// Copies `count` vertices into `out` in the format's layout, from one block
// or element by element (`strided`).
void packVertices(uint8_t* out, const Layout& layout, const void* vertices, const GfxStridedData* strided,
                  int count);
// The triangles of a list, strip or fan as a list of indices from `base`,
// each triangle starting at the vertex GL's first-vertex rule takes for its
// flat colour and keeping its winding on screen.
void appendTriangles(std::vector<uint32_t>& out, GfxPrimitive primitive, const uint16_t* indices, int count,
                     uint32_t base);

// Uniform locations of one program (−1 where the program has none).
struct Program {
    GLuint id = 0;
    uint32_t dirty = kDirtyAll;
    int vertexColours = -1;  // the last uVertexColours given
    GLint worldView = -1, projection = -1, normalMatrix = -1, halfPixel = -1, viewport = -1;
    GLint vertexColoursAt = -1, colourVertex = -1;
    GLint sources = -1, matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
    GLint globalAmbient = -1, localViewer = -1;
    GLint directionalEnd = -1, pointEnd = -1, lightCount = -1;
    GLint lightPosition = -1, lightDirection = -1, lightAttenuation = -1, lightCone = -1, lightDiffuse = -1,
          lightSpecular = -1, lightAmbient = -1;
    GLint fogVertex = -1, fogParams = -1;
    GLint factor = -1, alphaRef = -1, fogColour = -1;
};

// GLSL of a variant's vertex and fragment stages, of the rectangle fills,
// and a program made of two of them (0 on failure, with the compiler's text
// in `log`).
std::string vertexSource(uint32_t variant);
std::string fragmentSource(uint32_t variant, const FragmentKey& key);
std::string fillVertexSource();
std::string fillFragmentSource();
// A picture from the scratch texture drawn at pixel positions; texels of
// alpha 0 are left out.
std::string keyedBlitVertexSource();
std::string keyedBlitFragmentSource();
GLuint buildProgram(const std::string& vertex, const std::string& fragment, std::string* log);
// Looks up the uniform locations and points the samplers at units 0..7.
void locateUniforms(Program& program);

// A stage argument and a stage operation as the fragment stage's
// coefficients (see fragmentSource): 8 and 12 floats.
void encodeArgument(uint32_t argument, float out[8]);
// False for an operation that is not offered: the caller passes the
// current colour on instead.
bool encodeOperation(uint32_t operation, float out[12]);

}  // namespace platform::gfxgl

namespace platform {

// The device's GL objects and the fixed-function state behind them.
struct GfxDevice::Gl {
    explicit Gl(bool hasZBuffer) : state(hasZBuffer) {
        for (int i = 0; i < kGfxMaxStages; ++i)
            for (int k = 0; k < gfxgl::kSamplerStateCount; ++k)
                samplerAsked[i][k] = state.stages[i].state[gfxgl::kFirstSamplerState + k];
    }

    // The target.
    GLuint fbo = 0, colour = 0, depth = 0;
    GLuint scratchFbo = 0, scratch = 0;
    int scratchW = 0, scratchH = 0;

    gfxgl::FixedState state;

    // Drawing objects, made at the first draw (a device used only for 2-D
    // compiles no shaders); program variants as draws first need them.
    bool drawingReady = false;
    bool drawingFailed = false;
    // Keyed by the variant and the fragment key's bytes.
    std::unordered_map<std::string, gfxgl::Program> programs;
    // The program of the last draw and what it was made for.
    gfxgl::Program* lastProgram = nullptr;
    uint32_t lastVariant = 0;
    gfxgl::FragmentKey lastKey;
    // The enabled lights by kind, worked out again when lights change.
    bool lightsChanged = true;
    int directionalLights = 0, pointLights = 0, spotLights = 0;
    bool spotFalloff = false;
    GLuint fillProgram = 0;
    GLint fillTarget = -1, fillColour = -1;
    GLuint keyedProgram = 0;
    GLint keyedTarget = -1, keyedPicture = -1;
    GLuint vao = 0, fillVao = 0, keyedVao = 0;
    GLuint samplers[kGfxMaxStages] = {};
    // Vertices and indices stream through two buffers, each draw writing
    // after the last; a full buffer is orphaned and filled from its start.
    GLuint vertexBuffer = 0, indexBuffer = 0;
    size_t vertexCapacity = 0, vertexOffset = 0;
    size_t indexCapacity = 0, indexOffset = 0;
    // The vertex format and stage coordinate sets the attribute pointers
    // describe.
    uint64_t layout = 0;
    GLuint currentProgram = 0;
    bool fixedDirty = true;        // depth, blending, culling, fill, viewport
    uint32_t samplerDirty = 0xFF;  // stages whose addressing or filters changed
    // The addressing and filters asked for each stage (GfxStageState
    // AddressU to MipFilter): a stage without a texture samples nothing, so
    // its own keep their first values and what was asked waits here for a
    // texture, and draws that differ in them alone are drawn together.
    uint32_t samplerAsked[kGfxMaxStages][gfxgl::kSamplerStateCount] = {};
    uint32_t textureDirty = 0xFF;  // stages whose texture changed

    // Triangles drawn since the last change of state, not yet given to GL:
    // vertices in the format's layout and a list of indices.
    static constexpr int kBatchVertices = 65536;
    struct Batch {
        uint32_t format = 0;
        int vertexCount = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint32_t> indices;
    } batch;

    // Opaque draws held back to be drawn together by state (SortedDraws):
    // a draw whose depth test and depth writes make its order with the
    // other such draws matter nowhere but at equal depths joins the group
    // of the draws with the same state (the world transform aside, its
    // vertices taken into world space); the groups are drawn, in the order
    // they were first drawn into, before anything else reaches the target.
    struct SortedGroup {
        uint32_t format = 0;
        uint64_t key = 0;                          // stateKey of the state
        std::unique_ptr<gfxgl::FixedState> state;  // with the identity for world
        int vertexCount = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint32_t> indices;
        // Where uploadSorted put them in the streaming buffers (bytes).
        size_t vertexAt = 0, indexAt = 0;
    };
    std::vector<SortedGroup> sorted;
    int sortedUsed = 0;
    // Moves on with every command that changes the state a group is kept
    // by; the group of the last sorted draw stays the one while it holds.
    uint64_t stateSerial = 1;
    uint64_t lastSortedSerial = 0;
    // The current state's key, kept by the commands that change it.
    gfxgl::StateKeyCache stateKey;
    uint32_t lastSortedFormat = 0;
    int lastSorted = -1;

    // Marks uniform groups stale in every program.
    void markDirty(uint32_t groups) {
        for (auto& entry : programs) entry.second.dirty |= groups;
    }
};

// The triangles kept so far, by stage 0's texture and the vertex format,
// in the order the lists were first drawn.
struct GfxDevice::Capture {
    struct List {
        uintptr_t texture = 0;
        uint32_t format = 0;
        std::unique_ptr<gfxgl::FixedState> state;
        std::vector<uint8_t> vertices;
        std::vector<uint32_t> indices;
        uint32_t vertexCount = 0;
    };
    std::vector<List> lists;
};

}  // namespace platform
