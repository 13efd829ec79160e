// Inside the GL device (not for use outside platform/): the fixed-function
// state the commands set, the two programs that reproduce it, and the
// streaming buffers vertices are copied into for each draw.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx.h"
#include "platform/gfx_commands.h"

namespace platform::gfxgl {

constexpr int kRenderStateCount = static_cast<int>(GfxRenderState::Count);
constexpr int kStageStateCount = static_cast<int>(GfxStageState::Count);

// Vertex attribute locations shared by both programs.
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

// Uniform locations of one program (−1 where the program has none).
struct Program {
    GLuint id = 0;
    uint32_t dirty = kDirtyAll;
    GLint worldView = -1, projection = -1, normalMatrix = -1, halfPixel = -1, viewport = -1;
    GLint coordIndex = -1, vertexColours = -1, lighting = -1, colourVertex = -1;
    GLint sources = -1, matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1;
    GLint globalAmbient = -1, specularOn = -1, localViewer = -1;
    GLint lightCount = -1, lightPosition = -1, lightDirection = -1, lightAttenuation = -1, lightCone = -1,
          lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
    GLint fogVertex = -1, fogParams = -1;
    GLint stageCount = -1, colourOps = -1, alphaOps = -1, textureBound = -1, factor = -1, colourKey = -1;
    GLint alphaTest = -1, alphaRef = -1, specularAdd = -1, fogOn = -1, fogColour = -1, flat = -1;
};

// GLSL of the two vertex stages (lit/transformed and pre-transformed) and
// of the fragment stage they share, and a program made of two of them (0
// on failure, with the compiler's text in `log`).
std::string transformedVertexSource();
std::string screenVertexSource();
std::string fragmentSource();
std::string fillVertexSource();
std::string fillFragmentSource();
GLuint buildProgram(const std::string& vertex, const std::string& fragment, std::string* log);
// Looks up the uniform locations and points the samplers at units 0..7.
void locateUniforms(Program& program);

}  // namespace platform::gfxgl

namespace platform {

// The device's GL objects and the fixed-function state behind them.
struct GfxDevice::Gl {
    explicit Gl(bool hasZBuffer) : state(hasZBuffer) {}

    // The target.
    GLuint fbo = 0, colour = 0, depth = 0;
    GLuint scratchFbo = 0, scratch = 0;
    int scratchW = 0, scratchH = 0;

    gfxgl::FixedState state;

    // Drawing objects, made at the first draw (a device used only for 2-D
    // compiles no shaders).
    bool drawingReady = false;
    bool drawingFailed = false;
    gfxgl::Program transformed, screen;
    GLuint fillProgram = 0;
    GLint fillTarget = -1, fillColour = -1;
    GLuint vao = 0, fillVao = 0;
    GLuint samplers[kGfxMaxStages] = {};
    // Vertices and indices stream through two buffers, each draw writing
    // after the last; a full buffer is orphaned and filled from its start.
    GLuint vertexBuffer = 0, indexBuffer = 0;
    size_t vertexCapacity = 0, vertexOffset = 0;
    size_t indexCapacity = 0, indexOffset = 0;
    uint32_t layout = 0;  // the vertex format the attribute pointers describe
    GLuint currentProgram = 0;
    bool fixedDirty = true;           // depth, blending, culling, fill, viewport
    uint32_t samplerDirty = 0xFF;     // stages whose addressing or filters changed
    uint32_t textureDirty = 0xFF;     // stages whose texture changed
    int vertexColours[2] = {-1, -1};  // last uVertexColours of each program
};

}  // namespace platform
