// The group node kinds: plain groups, transform frames (spaces), vertex
// pools, split planes, volume and index switches, depth-sorted groups,
// levels of detail, rooms, boxes, lamps and environments. Each keeps the
// data its scene-file body gives and answers collision queries; drawing is
// left to the render hooks of the node base.
#pragma once

#include <memory>
#include <vector>

#include "platform/gfx_commands.h"
#include "render/collision_shape.h"
#include "render/node.h"

class FramePath;

// A vertex of a pool: position, texture coordinates and the further
// coordinate pairs its pool's format asks for.
struct MeshVertex {
    qvVector position;
    float u = 0, v = 0;
    int extraCount = 0;              // further (u, v) pairs
    std::unique_ptr<float[]> extra;  // 2 × extraCount floats
};

class qvGroupNode : public qvGroup {
public:
    explicit qvGroupNode(const char* name, int type = ntGroupNode, int lists = 1)
        : qvGroup(name, type, lists) {}
    int loadBody(B3dInput& in) override;
    int adopt(qvNode* node) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;
    qvNode* collisionProxy() const override { return proxy; }

    qvNode* proxy = nullptr;
    void* owner = nullptr;
};

// A transform frame that places other nodes.
class qvSpace : public qvGroup {
public:
    enum Mode { kAbsolute = 0, kRelative = 1, kChained = 2 };
    explicit qvSpace(const char* name) : qvGroup(name, ntSpace, 1) {}
    int loadBody(B3dInput& in) override;
    int adopt(qvNode*) override { return 0; }

    int setMatrix(const qvMatrix& m, int mode);
    void getMatrix(qvMatrix& out) const { out = local; }
    // 0: `out` is a world matrix; 1: it applies on top of the current one.
    int worldMatrix(qvMatrix& out);

    int mode = kAbsolute;
    qvMatrix local;
};

// A linked node as a space: null unless it is one. Links are filled by
// name, and a name may belong to a node of another kind.
qvSpace* asSpace(qvNode* node);

// What a space-placed node does to a query on the way down: the query's
// matrix becomes the space's inverse world matrix (on top of the current
// one for a relative space).
void enterQuerySpace(qvSpace* space, NodeQuery& query);

// The same, keeping the old matrix for restore().
class QuerySpace {
public:
    QuerySpace(qvSpace* space, NodeQuery& query);
    void restore();

private:
    NodeQuery& query_;
    qvMatrix saved_;
};

// The proxy routing shared by plain groups, pools and space groups.
int routeThroughProxy(qvGroup& group, qvNode* proxy, void* owner, int flags, NodeQuery& query);

class SpaceGroupNode : public qvGroup {
public:
    explicit SpaceGroupNode(const char* name) : qvGroup(name, ntSpaceGroup, 1) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int adopt(qvNode*) override { return 0; }
    int boundingPoint(qvVector& out) override;
    int collide(int flags, NodeQuery& query) override;
    qvNode* collisionProxy() const override { return proxy; }

    qvNode* proxy = nullptr;
    qvNode* space = nullptr;  // used only when it is a qvSpace
    void* owner = nullptr;
};

class VertexPoolNode : public qvGroup {
public:
    explicit VertexPoolNode(const char* name, int type = ntVertexPool) : qvGroup(name, type, 1) {}
    // Codes 7 and 37 (with a format word).
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int adopt(qvNode*) override { return 0; }
    int collide(int flags, NodeQuery& query) override;
    qvNode* collisionProxy() const override { return proxy; }

    // The shared part of both pool kinds' bodies after the names.
    int readVertices(B3dInput& in);

    qvNode* proxy = nullptr;
    int vertexCount = 0;
    std::unique_ptr<MeshVertex[]> vertices;
    std::unique_ptr<qvVector[]> colours;  // vertexCount + 1 entries, or null
    int format = 0;
    bool hasFormatWord = false;
    void* owner = nullptr;
    // With a device, for pools with colours (formats 1 to 3): the strided
    // description of the vertices that indexed meshes below draw through,
    // their colours packed as 0xAARRGGBB.
    bool hasDeviceData = false;
    platform::GfxStridedData deviceData;
    uint32_t deviceFormat = 0;
    std::unique_ptr<uint32_t[]> packedColours;
};

// Makes a pool's device data (nothing for pools without colours, or
// without a device).
void prepareVertexPool(VertexPoolNode& pool, bool deviceVertices);

class SpaceVertexPoolNode : public VertexPoolNode {
public:
    explicit SpaceVertexPoolNode(const char* name) : VertexPoolNode(name, ntSpaceVertexPool) {}
    // Codes 6 and 36.
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int boundingPoint(qvVector& out) override;
    int collide(int flags, NodeQuery& query) override;

    qvNode* space = nullptr;  // used only when it is a qvSpace
};

class SplitPlaneNode : public qvGroup {
public:
    explicit SplitPlaneNode(const char* name) : qvGroup(name, ntSplitPlane, 3) {}
    int loadBody(B3dInput& in) override;
    int adopt(qvNode* node) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;

    qvPlane plane;
};

class VolumeSwitchNode : public qvGroup {
public:
    VolumeSwitchNode(const char* name, int shapeKind) : qvGroup(name, ntVolumeSwitch, 2), shape(shapeKind) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int adopt(qvNode*) override { return 0; }
    int collide(int flags, NodeQuery& query) override;

    CollisionShape shape;
};

class DepthSortNode : public qvGroup {
public:
    explicit DepthSortNode(const char* name) : qvGroup(name, ntDepthSort, 1) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int adopt(qvNode* node) override { return pushChild(0, node); }
    int collide(int flags, NodeQuery& query) override;
};

class LodNode : public qvGroup {
public:
    explicit LodNode(const char* name) : qvGroup(name, ntLod, 0) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int adopt(qvNode*) override { return 0; }
    int collide(int flags, NodeQuery& query) override;

    int mode = 0;
    int options = 0;            // bit 0 cross-fade
    qvVector referenceCentre;   // in mode 2 the plane's normal
    float referenceRadius = 0;  // in mode 2 the plane's distance
    int levelCount = 0;
    std::unique_ptr<float[]> thresholds;
};

class RoomNode : public qvGroup {
public:
    explicit RoomNode(const char* name) : qvGroup(name, ntRoom, 1) {}
    ~RoomNode() override;
    int adopt(qvNode* node) override;
    // Code 19; code 41 reads its light values first (readLitBody).
    int loadBody(B3dInput& in) override;
    int readLitBody(B3dInput& in);
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;

    // Appends a road path (the room owns it), linked with the room's paths
    // whose ends meet its ends.
    void addRoadPath(FramePath* path);
    FramePath* roadPaths() const { return roadPaths_; }
    int roadPathCount() const;
    // Joins each road path of the room with the road paths of the rooms its
    // portals lead to, where their ends meet.
    void connectRoads();

    // The room's overlay record (a RoomOverlay), set by the overlay reader.
    void* overlayItem = nullptr;
    int portalStamp = 0;
    int intensityMapCount = 0;
    int intensityMaps[2] = {0, 0};
    double intensityRect[4] = {0, 0, 0, 0};

private:
    // The children a query that hits nothing solid can pass through (every
    // child but the object references, which answer only solid queries):
    // a room holding many bodies is crossed without asking each of them.
    int collidePassage(int flags, NodeQuery& query);
    FramePath* roadPaths_ = nullptr;
    std::vector<qvNode*> passageNodes_;
    uint64_t passageListsStamp_ = 0, passageStamp_ = 0;
};

class qvCaseNode : public qvGroup {
public:
    explicit qvCaseNode(const char* name);
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int adopt(qvNode*) override { return 0; }
    int collide(int flags, NodeQuery& query) override;
    // The list drawn and searched: the referred node's index when there is
    // one; an index outside the lists selects nothing.
    int selectedList() const;

    int index = 0;
    qvNode* refer = nullptr;  // used only when it is a case node
};

class BoxGroupNode : public qvGroup {
public:
    explicit BoxGroupNode(const char* name) : qvGroup(name, ntBoxGroup, 1) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int adopt(qvNode*) override { return 0; }
    int collide(int flags, NodeQuery& query) override;

    qvVector boxCentre;
    float boxRadius = 0;
};

// A lamp's light, kept as the file gives it; the renderer turns it into its
// own light record.
struct LampLight {
    int kind = 0;  // 0 none, 1 directional, 2 point, 3 spot
    qvVector position;
    qvVector direction{0, 0, -1};
    float attenuation[3] = {1, 0, 0};
    float intensity = 1;
    float cone = 0;
    float penumbra = 0;
    float colour[3] = {1, 1, 1};
};

class LampNode : public qvGroup {
public:
    explicit LampNode(const char* name) : qvGroup(name, ntLamp, 1) {}
    int adopt(qvNode* node) override;
    // Code 33; code 5 with a "lamp" name reads readNamedBody.
    int loadBody(B3dInput& in) override;
    int readNamedBody(B3dInput& in);
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;

    LampLight light;
    int on = 1;
    int global = 0;
};

class EnvNode : public qvGroup {
public:
    explicit EnvNode(const char* name) : qvGroup(name, ntEnv, 1) {}
    int adopt(qvNode* node) override;
    // Code 39; code 5 with an "env" name reads readTextBody.
    int loadBody(B3dInput& in) override;
    int readTextBody(B3dInput& in);
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;

    double fogStart = 100.0;
    double fogEnd = 1000.0;
    double ambient[3] = {0.3, -1.0, -1.0};
    int fogColour = 8;
};

// The vertex pool whose meshes are being drawn (set while a pool draws its
// list), or null.
const VertexPoolNode* currentVertexPool();

// The passes a depth-sorted group runs at most per frame before it draws.
constexpr int kDepthSortPassLimit = 10002;

// The renderer's form of a lamp's light.
struct LightSource;
LightSource lightSourceOf(const LampLight& light);

// Offers a run-time node to the children of one list in order; true when
// one of them took it.
bool offerToChildren(qvGroup& group, int list, qvNode* node);
