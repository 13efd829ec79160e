// The 3-D device over OpenGL: what the display device's set-up asks of a
// Direct3D-7-like device. It renders into an off-screen target of the video
// mode's size (colour and z), which `present` lays onto the window by the
// window's logical-client rule, so a full-screen mode is the desktop scaled.
//
// It holds enumeration (devices, z-buffer depths, texture formats),
// capabilities, clear, scenes and viewport, fills and memory-picture blits
// into the target, and the fixed-function drawing commands of `GfxCommands`
// (gfx_draw.cpp), reproduced by shaders of our own (gfx_shaders.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx_commands.h"
#include "platform/video.h"

namespace platform {

class Window;
class GfxReference;
namespace gfxgl {
struct Program;
struct FragmentKey;
struct FixedState;
}  // namespace gfxgl

struct GfxDeviceInfo {
    std::string description;  // e.g. "OpenGL llvmpipe" (gfxDeviceDescription)
    std::string name;
    uint8_t guid[16] = {};
    bool hardwareRasterization = true;
    std::vector<int> renderBitDepths;  // display depths it can render to (16, 32)
    std::vector<int> zBufferDepths;    // 16, 24, 32
    bool textureVideoMemory = true;
    bool textureNonLocalVideoMemory = false;
    bool textureSystemMemory = false;
    bool separateTextureMemories = false;
    int maxSimultaneousTextures = 8;
    bool texOpModulate = true;
    bool texOpBlendCurrentAlpha = true;
    bool texOpBumpEnvMap = false;
    bool texOpSelectArg2 = true;
    bool texOpBlendFactorAlpha = true;
    bool linearMipLinear = true;
};

// A texture format: bit count and channel masks; no bump-map (Du/Dv) format
// is offered, so the callers take their fallback.
struct GfxTextureFormat {
    int bitCount = 0;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    bool bumpDuDv = false;
    uint32_t duMask = 0, dvMask = 0;
};

// The devices the window's GL context offers (empty without GL).
std::vector<GfxDeviceInfo> gfxEnumerateDevices(const Window& window);
// The device's description from GL's renderer string: "OpenGL " and the
// renderer's name without its bracketed details ("llvmpipe (LLVM 15.0.6,
// 256 bits)" gives "OpenGL llvmpipe"), as the display's name is shown on a
// line of its own and cut after a few words.
std::string gfxDeviceDescription(const char* renderer);
// The texture formats of the given bit count: 16 bits give 5-6-5, x-5-5-5
// and 4-4-4-4; other counts none.
std::vector<GfxTextureFormat> gfxTextureFormats(int bitCount);

// Clear flags.
constexpr uint32_t kGfxClearTarget = 1;
constexpr uint32_t kGfxClearZBuffer = 2;

class GfxDevice final : public GfxCommands {
public:
    // A device rendering into a width × height target with a z-buffer of
    // `zDepth` bits (0: none). Null when the window has no GL or the target
    // cannot be made; `result` gets the reason.
    static std::unique_ptr<GfxDevice> create(Window& window, int width, int height, int zDepth,
                                             uint32_t* result = nullptr);
    ~GfxDevice() override;
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    int zDepth() const { return zDepth_; }
    // The window whose GL context holds the device's objects.
    Window& window() const { return window_; }
    // False once the device is gone: objects made by it stop touching GL.
    std::shared_ptr<const bool> aliveFlag() const { return alive_; }

    uint32_t beginScene();  // kErrSceneInScene when a scene is open
    uint32_t endScene();    // kErrSceneNotInScene when none is
    bool inScene() const { return inScene_; }

    // Clears the rectangles (all of the viewport when none are given):
    // colour 0xAARRGGBB and/or z (0..1).
    uint32_t clear(const PixelRect* rects, int count, uint32_t flags, uint32_t colour, float z);
    uint32_t setViewport(int x, int y, int width, int height, float minZ, float maxZ);

    // A rectangle (exclusive edges) of the target filled with 0xAARRGGBB.
    uint32_t fillRect(const PixelRect& rect, uint32_t colour);
    // Rectangles (exclusive edges) of the target in one colour 0xAARRGGBB:
    // an alpha below 255 blends the colour over what is there by that alpha.
    // Depth, culling and the other drawing states are neither used nor
    // changed.
    uint32_t fillRects(const PixelRect* rects, int count, uint32_t colour);
    // A rectangle of a memory picture copied to (x, y) of the target; with
    // `keyed` the picture's colour-key pixels are left out.
    uint32_t blitFrom(int x, int y, const VideoSurface& source, const PixelRect& sourceRect, bool keyed,
                      const VideoPalette* palette);

    // Lays the target onto the window and shows it.
    uint32_t present();
    void setKeepBackBuffer(bool keep) { keep_ = keep; }
    // The target's pixels as 0x00RRGGBB, top row first.
    std::vector<uint32_t> readTarget();
    // How many times the device has read the target's pixels back, for
    // whatever reason: a read-back stalls a GL until every draw before it is
    // done, so drawing a frame should need none.
    uint64_t readBacks() const { return readBacks_; }
    // The draw calls given to GL so far (triangles, fills and copies drawn
    // together count once), and the draw commands the device was given.
    uint64_t drawCalls() const { return drawCalls_; }
    uint64_t submits() const { return submits_; }

    // While on, the device's draws, fills, copies and clears leave the
    // target's pixels as they are, and a present leaves the window's: every
    // command runs as always (vertices packed and uploaded, states and
    // programs prepared) up to the GL call that would rasterise, which is
    // left out. For runs that look at none of the frames drawn meanwhile:
    // rasterising is most of a frame's cost on a software GL. Draws queued
    // before the switch are drawn first.
    void setDiscardPixels(bool on);
    bool discardingPixels() const { return discardPixels_; }

    // The limit of what this GL does with a frame's geometry: between
    // `beginCapture` and `endCapture` the triangles drawn are also kept,
    // gathered by texture and vertex format into one list each, positions
    // and normals taken into world space, each list with the states of its
    // first draw. `drawReference` draws every list with one GL draw call
    // from buffers made once on the device.
    void beginCapture();
    std::unique_ptr<GfxReference> endCapture();
    uint32_t drawReference(const GfxReference& reference);

    // Consecutive triangle draws with no command between them that changes
    // what they look like are drawn together, and opaque draws tested and
    // written into the depth buffer are held back and drawn together by
    // state; this draws everything pending.
    // Every such command, and everything that reads or shows the target,
    // calls it first; device textures call it before they change.
    void flushDraws();

    // The fixed-function commands (gfx_draw.cpp).
    uint32_t setTransform(GfxTransform which, const GfxMatrix& matrix) override;
    uint32_t setViewport(const GfxViewport& viewport) override;
    uint32_t setLight(int index, const GfxLight& light) override;
    uint32_t lightEnable(int index, bool on) override;
    uint32_t setMaterial(const GfxMaterial& material) override;
    uint32_t setRenderState(GfxRenderState state, uint32_t value) override;
    uint32_t setTexture(int stage, uintptr_t texture) override;
    uint32_t setTextureStageState(int stage, GfxStageState state, uint32_t value) override;
    uint32_t validateDevice(uint32_t* passes) override;
    uint32_t setClipStatus(const GfxClipStatus& status) override;
    const GfxClipStatus& clipStatus() const;
    uint32_t drawPrimitive(GfxPrimitive primitive, uint32_t format, const void* vertices,
                           int vertexCount) override;
    uint32_t drawIndexedPrimitive(GfxPrimitive primitive, uint32_t format, const void* vertices,
                                  int vertexCount, const uint16_t* indices, int indexCount) override;
    uint32_t drawPrimitiveStrided(GfxPrimitive primitive, uint32_t format, const GfxStridedData& data,
                                  int vertexCount) override;
    uint32_t drawIndexedPrimitiveStrided(GfxPrimitive primitive, uint32_t format, const GfxStridedData& data,
                                         int vertexCount, const uint16_t* indices, int indexCount) override;

    struct Gl;

private:
    GfxDevice(Window& window, int width, int height, int zDepth);
    // Vertices from one block (`vertices`) or element by element
    // (`strided`), optionally indexed.
    uint32_t submit(GfxPrimitive primitive, uint32_t format, const void* vertices,
                    const GfxStridedData* strided, int vertexCount, const uint16_t* indices, int indexCount);
    bool prepareDrawing();
    // Layout, program, uniforms and GL state for a draw of the format.
    bool prepareProgram(uint32_t format);
    // The program variant a draw of the format needs with the current
    // state, made when first needed (null when it cannot be built).
    uint32_t variantFor(uint32_t format);
    // The variant's program for the stages as they are now.
    gfxgl::Program* programFor(uint32_t variant);
    gfxgl::Program* buildProgram(const std::string& name, uint32_t variant, const gfxgl::FragmentKey& key);
    void applyFixedState();
    // Marks the GL state the drawing commands rely on as changed by others.
    void touchedGlState();
    // The pending batch alone (not the sorted draws): what a command that
    // changes state draws first; `keyChanged` when the change is one a
    // sorted group is kept by.
    void drawBatch();
    void stateChanging(bool keyChanged = true);
    // Whether a triangle draw of the format with the current state may be
    // drawn out of order with the other such draws, and keeping one back.
    bool sortable(uint32_t format) const;
    void deferTriangles(GfxPrimitive primitive, uint32_t format, const void* vertices,
                        const GfxStridedData* strided, int vertexCount, const uint16_t* indices,
                        int indexCount);
    // Draws the sorted groups, each with its own state, and puts the
    // device's state back.
    void drawSorted();
    // Makes `next` the device's state, marking stale what of GL's state and
    // the programs' uniforms differs from the current one.
    void switchState(const gfxgl::FixedState& next);
    // Copies triangles into the streaming buffers and draws them with the
    // current state.
    void drawTriangles(uint32_t format, const std::vector<uint8_t>& vertices,
                       const std::vector<uint32_t>& indices);
    // Copies the vertices and the indices of the first `used` sorted groups
    // into the streaming buffers with one mapping of each buffer, noting
    // where each group's went; false when they do not fit at once (each
    // group is then copied as it is drawn).
    bool uploadSorted(int used);
    // Draws `indexCount` indices at byte `indexAt` of the index buffer over
    // the vertices from byte `vertexAt` of the vertex buffer, both there
    // already, with the current state.
    void drawUploaded(uint32_t format, size_t vertexAt, size_t indexAt, size_t indexCount);
    // Draws the scratch texture's top-left w × h texels at (x, y) of the
    // target, leaving out those of alpha 0.
    void drawScratchKeyed(int x, int y, int w, int h);
    // Keeps a draw's triangles for the reference (gfx_reference.cpp).
    void captureTriangles(GfxPrimitive primitive, uint32_t format, const void* vertices,
                          const GfxStridedData* strided, int vertexCount, const uint16_t* indices,
                          int indexCount);
    struct Capture;
    std::unique_ptr<Capture> capture_;
    Window& window_;
    int width_, height_, zDepth_;
    bool inScene_ = false;
    bool keep_ = false;
    bool discardPixels_ = false;
    uint64_t readBacks_ = 0;
    uint64_t drawCalls_ = 0;
    uint64_t submits_ = 0;
    std::unique_ptr<Gl> gl_;
    std::vector<uint32_t> staging_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
