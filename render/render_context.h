// RenderContext: the 3-D drawing state of one view: its target surface, the
// camera and projection, four stacks of transforms, the viewport stack, up to
// 20 lights, fog and ambient light, the bounding-sphere view test, the
// resource tables of the module being drawn, the material state, and the
// per-frame statistics.
//
// One context serves both back ends. When the target is a device surface
// (hardware mode 1), transforms, lights, fog and materials also go to the 3-D
// device (`renderDevice()`); otherwise the software state alone is kept and
// drawing code transforms, lights and rasterises itself. Both kinds of state
// are kept in step, so the same scene code runs on either target.
//
// Conventions (binding for all drawing code):
// - matrices are qvMatrix, row vectors, A×B applies A first;
// - camera space: x right, y forward (depth), z up; the camera matrix maps
//   world to camera space;
// - view space = camera space × projection; visible when y ≥ near (1 in
//   software), −y ≤ x ≤ y, −y ≤ z ≤ y and y ≤ far;
// - screen: sx = x0 + cx·(1 + x/y), sy = y0 + cy·(1 − z/y), y downward, with
//   the viewport origin and half extents in 12.20 fixed point.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "render/light_source.h"

class Mask;
class qvModule;
struct RoomOverlay;
class Surface;
class Texture;
struct MaterialRecord;
struct MeshVertex;

namespace platform {
class GfxCommands;
struct GfxMaterial;
enum class GfxPrimitive : uint8_t;
}  // namespace platform

// The viewport in 12.20 fixed point (pixels × 2^20): origin and half extents.
struct ContextViewport {
    int32_t x0 = 0, y0 = 0, cx = 0, cy = 0;
};

// The resource tables of the module being drawn (`qvModule::bindResources`).
struct ResourceTables {
    const MeshVertex* vertices = nullptr;
    const MaterialRecord* materials = nullptr;
    int materialCount = 0;
    Mask* const* masks = nullptr;
    int maskCount = 0;
    Texture* const* textures = nullptr;
    int textureCount = 0;
};

// The lit-geometry map laid over everything by a second texture stage.
struct IntensityMapState {
    Texture* texture = nullptr;  // cleared at every frame start
    // World rectangle r0..r3: u = (x − r0)/(r2 − r0), v = (y − r3)/(r1 − r3).
    float rect[4] = {0, 0, 0, 0};
    qvMatrix matrix;          // world to map
    bool stageInUse = false;  // the current material draws with the map stage
    double reloadArgument = -1.0;
};

// Kinds of what is drawn, for the statistics rows: bit 1 textured, bit 2
// layered (a chain of texture layers), bit 4 with the intensity-map stage.
constexpr int kDrawKindTextured = 1;
constexpr int kDrawKindLayered = 2;
constexpr int kDrawKindMapped = 4;
constexpr int kDrawKinds = 8;

// The paths a mesh's faces take, for the statistics: face by face, whole
// arrays (modes 1 and 2), indexed through the pool (mode 3).
constexpr int kMeshPathFaces = 0;
constexpr int kMeshPathArrays = 1;
constexpr int kMeshPathIndexed = 2;
constexpr int kMeshPaths = 3;

// Per-frame counters. The three rows by kind are what the views' statistics
// display shows as "old" (prepared vertex arrays drawn), "set" (materials set
// in full) and "str" (strided draws), each followed by its total.
struct RenderStatistics {
    int faces = 0;
    int spans = 0;
    int masks = 0;
    int primitives = 0;
    int drawCalls = 0;
    int arrayDraws[kDrawKinds] = {};
    int materialSets[kDrawKinds] = {};
    int stridedDraws[kDrawKinds] = {};
    int meshFaces[kMeshPaths] = {};  // `faces` by the path they took

    static int total(const int (&row)[kDrawKinds]);
};

// Clip flags: the view planes a bounding sphere crosses.
constexpr uint32_t kClipNear = 1;
constexpr uint32_t kClipLeft = 2;
constexpr uint32_t kClipTop = 4;
constexpr uint32_t kClipBottom = 8;
constexpr uint32_t kClipRight = 16;
constexpr uint32_t kClipFar = 32;
constexpr uint32_t kClipViewPlanes = kClipNear | kClipLeft | kClipTop | kClipBottom | kClipRight;
// clipSphere's answers beside the flags.
constexpr int kSphereOutside = 0;
constexpr int kSphereInside = 64;
constexpr int kSphereUntested = 31;  // a sphere of radius 0: clipped against every view plane

// What the stage set-up of a bound layer depended on: kept instead of the
// material, so that the memory of the last material never reads a material
// freed since.
struct MaterialLayerKey {
    bool present = false;
    uint32_t flags = 0;
    uint32_t textureFlags = 0;
    int nextLayer = -1;
};

// Hardware modes.
constexpr int kSoftwareMode = 0;
constexpr int kDeviceMode = 1;
constexpr int kDeviceScreenMode = 2;  // software clipping, pre-transformed vertices to the device

class RenderContext {
public:
    static constexpr int kStackSize = 20;
    // Pushes stop when the world or full stack holds this many entries.
    static constexpr int kPushLimit = 18;
    static constexpr int kMaxLights = 20;
    static constexpr int kMaxUserPlanes = 20;
    static constexpr int kMaxStages = 8;

    // A context drawing into `target` for its whole life; a view whose size
    // changes makes a new one.
    explicit RenderContext(Surface* target);
    virtual ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Hooks the views give a meaning; nothing here.
    virtual void onTag(const void* record);       // a shape node's tag record
    virtual void enterRoom(RoomOverlay* record);  // a room with an overlay record is drawn
    virtual void setModule(qvModule* module);     // the module whose resources are drawn
    virtual int hasUserClipPlanes() const;
    virtual void pauseClock();  // around loading while drawing
    virtual void resumeClock();

    Surface* target() const { return target_; }
    int hardwareMode() const { return hardwareMode_; }
    // The mesh node switches to kDeviceScreenMode while user planes clip.
    void setHardwareMode(int mode) { hardwareMode_ = mode; }
    // The device drawn through: null in software mode or without a device.
    platform::GfxCommands* device() const;

    // Frame; each begun frame has the next number.
    void beginFrame(int clearIndex);
    uint32_t frameNumber() const { return frameNumber_; }
    // The number the next begun frame follows.
    void setFrameNumber(uint32_t number) { frameNumber_ = number; }
    void endFrame();

    // Camera, projection and viewport.
    void setCamera(const qvMatrix& camera, const qvMatrix& projection);
    void applyViewport();
    const qvVector* cameraPosition() const { return &inverseCamera_.row[3]; }
    const qvVector* eyeInModel() const { return &normal_[fullDepth_ - 1].row[3]; }
    int viewWidth() const { return (viewport_.cx >> 19) + 1; }
    const qvMatrix& camera() const { return camera_; }
    const qvMatrix& inverseCamera() const { return inverseCamera_; }
    void setStereoEye(const void* value) { stereoEye_ = value; }
    const void* stereoEye() const { return stereoEye_; }
    const ContextViewport& viewport() const { return viewport_; }
    void setViewport(const ContextViewport& viewport) { viewport_ = viewport; }
    // The viewport stack (mirrors narrow the view and restore it).
    bool pushViewport();
    void popViewport();
    int viewportDepth() const { return viewportDepth_; }

    // Transforms.
    void pushMatrix(const qvMatrix& matrix, int relative);
    void popMatrix();
    // A projection pushed over the current one (mirrors), and its removal.
    bool pushProjection(const qvMatrix& projection);
    void popProjection();
    const qvMatrix& worldTop() const { return world_[worldDepth_ - 1]; }
    const qvMatrix& fullTop() const { return full_[fullDepth_ - 1]; }
    const qvMatrix& normalTop() const { return normal_[fullDepth_ - 1]; }
    const qvMatrix& projectionTop() const { return projection_[projectionDepth_ - 1]; }
    int worldDepth() const { return worldDepth_; }
    int fullDepth() const { return fullDepth_; }
    int projectionDepth() const { return projectionDepth_; }
    // The transform serial this context got last; a cached result made
    // under another serial is stale.
    uint32_t serial() const { return serial_; }
    // The counter shared by all contexts (starts at 1).
    static uint32_t transformSerial();

    // Lights, fog, ambient light.
    void addLight(const LightSource& light);
    void removeLight();
    int lightCount() const { return lightCount_; }
    // Light 1..lightCount() in world space.
    const LightSource& light(int n) const { return lights_[n]; }
    const LightSource& lastLight() const { return lastLight_; }
    void setFog(double start, double end, int colourIndex);
    void setAmbient(double red, double green, double blue);
    int lightReach(const qvVector& centre, float radius) const;
    float lightingAt(const qvVector& point, const qvVector& normal, float ambient) const;
    float directionalLighting(const qvVector& normal, float ambient) const;

    // Visibility.
    int clipSphere(const qvVector& centre, float radius);
    uint32_t clipFlags() const { return clipFlags_; }
    void setClipFlags(uint32_t flags) { clipFlags_ = flags; }
    int facesEye(const qvPlane& plane) const;
    void pushUserClipPlane(const qvPlane& plane);
    void popUserClipPlane();
    int userClipPlaneCount() const { return userPlaneCount_; }
    const qvPlane& userClipPlane(int i) const { return userPlanes_[i]; }

    // Resources of the module drawn.
    void bindResources(const ResourceTables& tables) { resources_ = tables; }
    const ResourceTables& resources() const { return resources_; }
    // The module's material of that index, or null outside the table; the
    // dressed copy while a texture variant of the bound materials is drawn.
    const MaterialRecord* material(int index) const;
    // The texture variant drawn (texture_variants.h): while `base` is the
    // bound material table (of `count` entries), `replaced` stands in for
    // it. Null: none.
    void setMaterialSubstitute(const MaterialRecord* base, const MaterialRecord* replaced, int count) {
        substituteBase_ = base;
        substituteMaterials_ = replaced;
        substituteCount_ = count;
    }
    int substituteCount() const { return substituteCount_; }
    const MaterialRecord* substituteBase() const { return substituteBase_; }
    const MaterialRecord* substituteMaterials() const { return substituteMaterials_; }

    // Material state (material_state.cpp). `lit`: the geometry has normals
    // and takes the device's lights; `colourMode` 1..3 shows a textured
    // material in pure red, green or blue; `level`: the geometry's material
    // level.
    void setMaterial(const MaterialRecord* material, int lit, int colourMode, int level);
    void setMaterialByIndex(int index, int lit, int colourMode);
    // Binds the material's chain of layers from stage `depth` on; 1 when the
    // first texture has an alpha channel that needs blending.
    int bindMaterial(const MaterialRecord* material, const MaterialRecord* previous, int depth);
    // The next layer, bound for a separate blended pass (devices that cannot
    // blend the layers in one pass), or null.
    const MaterialRecord* bindNextPass(const MaterialRecord* material);
    int materialLevel() const { return materialLevel_; }
    void setMaterialLevel(int level) { materialLevel_ = level; }
    // The largest texture-coordinate set bound since the last material.
    int maxCoordSet() const { return maxCoordSet_; }
    // The kind (kDrawKind*) of what the current material draws.
    int drawKind() const { return drawKind_; }

    // Drawing primitives of the current material (context_drawing.cpp), in
    // the coordinates of the top world transform, vertices laid out by a
    // vertex format (platform::kGfxFvf*): the 3-D device takes them as they
    // are; without one they are transformed, lit, clipped against the view
    // planes and the user planes and filled by the software rasteriser, so
    // the same drawing code shows on either back end. The result is the
    // device's (0 when nothing went wrong).
    uint32_t drawPrimitives(platform::GfxPrimitive primitive, uint32_t format, const void* vertices,
                            int vertexCount);
    uint32_t drawIndexedPrimitives(platform::GfxPrimitive primitive, uint32_t format, const void* vertices,
                                   int vertexCount, const uint16_t* indices, int indexCount);
    // The device's clipping of what follows (software drawing always clips).
    void setClipping(bool on);
    // Whether faces turned away from the eye are left out (the views' way,
    // clockwise culling) or both sides drawn.
    void setCulling(bool on);
    bool culling() const { return culling_; }
    // The material set last, whichever the back end (null before the first).
    const MaterialRecord* currentMaterial() const { return currentMaterial_; }

    // Statistics.
    RenderStatistics& statistics() { return frame_; }
    const RenderStatistics& lastFrame() const { return lastFrame_; }
    // Counts a draw of the current material: `strided` for strided draws,
    // else a prepared vertex array.
    void countDraw(bool strided, int primitives);

    // Parameters stored here by the views and read by the scene code.
    uint8_t globalAlpha = 255;  // multiplies every material's opacity
    int detail = 0;             // 0..100, larger is coarser
    double detailFraction = 0;  // detail·0.01 in 0..1, set by setCamera
    double nearPlane = 1.0;
    double farPlane = 100000.0;
    double frameStep = 0.1;  // seconds
    double time = 0;         // seconds
    double ambientLevel = 0.3;
    // How far the lights reach the mesh being drawn (lightReach: 0 none,
    // 1 directional only, 2 a point or spot light); software drawing shades
    // lit flat faces by it.
    int lightingMode = 1;
    double distanceCoefficient = 1.0;
    // Stereo: the distance between the two eyes and the angle between their
    // views (radians); the cameras move each eye by half of both.
    double eyeDistance = 0;
    double eyeAngle = 0;
    float pixelFactor = 0;                       // one pixel at distance 1, camera units; set by setCamera
    float fogStart = 1000.0f, fogEnd = 1000.0f;  // software fog, divided by the near plane
    int fogColourIndex = 0;
    IntensityMapState intensityMap;
    int intensityMapSlot = -1;       // from the view parameters
    double pendingMapReload = -1.0;  // from the view parameters
    // Called with the vertex data before each strided draw.
    void (*preDrawHook)(const void* vertexData) = nullptr;

private:
    void raiseSerial();
    void setDeviceWorld(platform::GfxCommands* device);
    int bindLayer(platform::GfxCommands& device, const MaterialRecord* m, const MaterialLayerKey& previous,
                  int depth);
    void bindLayerStages(platform::GfxCommands& device, const MaterialRecord& m, int stage, int depth);
    void applyMaterialStates(platform::GfxCommands& device, const MaterialRecord& m, int lit,
                             int blendTexture, const platform::GfxMaterial& material);
    void bindIntensityMapStage(platform::GfxCommands& device, const MaterialRecord& m, int lit);

    Surface* target_;
    int hardwareMode_ = kSoftwareMode;

    ContextViewport viewport_;
    ContextViewport viewportStack_[kStackSize];
    int viewportDepth_ = 0;
    int refusedViewports_ = 0;

    qvMatrix camera_, inverseCamera_;
    qvMatrix world_[kStackSize], projection_[kStackSize], full_[kStackSize], normal_[kStackSize];
    int worldDepth_ = 1, projectionDepth_ = 1, fullDepth_ = 1;
    // Pushes refused on a full stack: their pops do nothing.
    int refusedPushes_ = 0;
    int refusedProjections_ = 0;
    uint32_t serial_ = 0;

    // Entries 1..lightCount_ are in use; entry 0 stays empty.
    LightSource lights_[kMaxLights + 1];
    int lightCount_ = 0;
    int refusedLights_ = 0;
    LightSource lastLight_;

    qvPlane userPlanes_[kMaxUserPlanes];
    int userPlaneCount_ = 0;
    int refusedPlanes_ = 0;
    uint32_t clipFlags_ = 0;

    const void* stereoEye_ = nullptr;
    ResourceTables resources_;
    const MaterialRecord* substituteBase_ = nullptr;
    const MaterialRecord* substituteMaterials_ = nullptr;
    int substituteCount_ = 0;
    int materialLevel_ = 0;
    const MaterialRecord* currentMaterial_ = nullptr;
    int currentLit_ = 0;
    bool culling_ = true;
    int maxCoordSet_ = 0;
    int drawKind_ = 0;

    RenderStatistics frame_;
    RenderStatistics lastFrame_;
    uint32_t frameNumber_ = 0;
};

// The render states every scene starts with, on the render device.
void setDefaultRenderStates();
// Finds out which multi-texture blends the render device takes, with two
// textured materials, and clears the display's capability words of those it
// refuses.
void probeTextureStages(const MaterialRecord& first, const MaterialRecord& second);
// Forgets the material set last, so that the next one is set in full.
void forgetRememberedMaterial();
