// The leaf node kinds: meshes, collision shapes with their tags, sprites,
// point sets, object references, portals and mirrors, sound emitters and
// callback nodes. Each keeps the data its scene-file body gives and answers
// collision queries; drawing is left to the render hooks of the node base.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/collision_shape.h"
#include "render/mesh_arrays.h"
#include "render/mesh_preparation.h"
#include "render/node.h"

class qvSpace;
class TextureVariants;
struct MaterialRecord;
struct MeshVertex;

// One vertex entry of a face.
struct FaceVertex {
    int index = 0;      // into the pool's vertex table
    int uvOffset = -1;  // into the mesh's coordinate array, −1 for none
    qvVector colour;    // colour, or the intensity in x
};

struct Face {
    int format = 0;
    float value = 0;
    int16_t threshold = 0;  // negative: always textured
    int16_t material = -1;  // −1: no material
    uint16_t vertexCount = 0;
    uint16_t serial = 0;
    int uvSets = 0;       // (u, v) pairs per vertex stored with the face
    int firstVertex = 0;  // into the mesh's vertex entries
};

class MeshNode : public qvNode {
public:
    explicit MeshNode(const char* name) : qvNode(name, ntMesh) {}
    // Code 8; code 35 (mode and material first) sets `indexedForm`.
    int loadBody(B3dInput& in) override;
    void updateBounds() override;
    // Draws the faces (face_drawing.cpp).
    int render(int flags, RenderContext* ctx) override;

    bool indexedForm = false;
    const MeshVertex* vertexTable = nullptr;
    int vertexTableSize = 0;
    std::vector<Face> faces;
    std::vector<FaceVertex> faceVertices;
    std::vector<float> faceUVs;
    int16_t meshMode = 0;
    int16_t material = -1;
    // Indexed triangles: three vertex indexes each (mode 3 read for a device).
    std::vector<uint16_t> indexList;
    // One per face once the module has prepared the mesh.
    std::vector<PreparedFace> prepared;
    // With a device: the whole-mesh arrays of modes 1 to 3 (mesh_arrays.h).
    std::unique_ptr<MeshArrays> arrays;
};

class ShapeNode : public qvNode {
public:
    ShapeNode(const char* name, int shapeKind) : qvNode(name, ntShape), shape(shapeKind) {}
    int loadBody(B3dInput& in) override;
    // Hands the tag record of an everything-shape to the context.
    int render(int flags, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;

    TagRecord tag;
    CollisionShape shape;
};

struct Sprite {
    int format = 0;
    int16_t threshold = 0;
    int16_t material = -1;
    uint16_t cornerCount = 0;
    uint16_t serial = 0;
    std::unique_ptr<float[]> corners;  // x, y per corner
    int uvSets = 0;
    std::unique_ptr<float[]> uvs;  // (u, v) × uvSets per corner
    // Set by game code: 1 turns the sprite fully to the camera instead of
    // keeping it upright; a material drawn instead of the module's.
    int orientation = 0;
    const MaterialRecord* materialOverride = nullptr;
};

class SpriteSetNode : public qvNode {
public:
    explicit SpriteSetNode(const char* name) : qvNode(name, ntSpriteSet) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int boundingPoint(qvVector& out) override;
    // Takes over sprites supplied by game code.
    void setSprites(std::unique_ptr<Sprite[]> sprites, int count);

    int spriteCount = 0;
    std::unique_ptr<Sprite[]> sprites;
    qvVector position;
};

class SpriteNode : public qvNode {
public:
    explicit SpriteNode(const char* name) : qvNode(name, ntSprite) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int boundingPoint(qvVector& out) override;

    int flag = 0;
    int material = 0;
    qvVector position;
    int value = 0;
};

class LodSpriteNode : public qvNode {
public:
    explicit LodSpriteNode(const char* name) : qvNode(name, ntLodSprite) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int boundingPoint(qvVector& out) override;

    int flag = 0;
    int material = 0;
    qvVector referenceCentre;
    float referenceRadius = 0;
    int levelCount = 0;
    std::unique_ptr<float[]> thresholds;
    std::unique_ptr<int32_t[]> images;
    qvVector position;
};

class PointSetNode : public qvNode {
public:
    explicit PointSetNode(const char* name) : qvNode(name, ntPointSet) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;

    int pointCount = 0;
    std::unique_ptr<qvVector[]> positions;
    std::unique_ptr<uint32_t[]> colours;
    // With a device: one coloured vertex per point (preparePointSet).
    std::unique_ptr<ColouredVertex[]> deviceVertices;
};

// Makes a point set's device vertices (none without a device).
void preparePointSet(PointSetNode& points, bool deviceVertices);

class qvObjectRef : public qvNode {
public:
    explicit qvObjectRef(const char* name) : qvNode(name, ntObjectRef) {}
    ~qvObjectRef() override;
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;
    int boundingPoint(qvVector& out) override;
    // Detaching a reference also detaches and deletes its twin.
    int detach() override;

    qvPlane clipPlane;
    qvNode* object = nullptr;
    qvNode* space = nullptr;  // used only when it is a qvSpace
    void* owner = nullptr;
    qvObjectRef* twin = nullptr;  // owned
    int isTwin = 0;
    int materialLevel = -1;
    // The texture set the object is dressed in (texture_variants.h): with a
    // table, variant v > 0 draws the object in set v. A twin draws its
    // reference, and so the reference's set.
    const TextureVariants* textureVariants = nullptr;
    int textureVariant = 0;

    // Whether the reference may still be split (neither split nor a twin).
    bool splittable() const { return !twin && !isTwin; }
    // Splits the reference by a plane: the reference keeps the side where
    // `plane` is positive, the new twin (kept by the reference, returned)
    // the other.
    qvObjectRef* split(const qvPlane& plane);
};

class PortalNode : public qvNode {
public:
    explicit PortalNode(const char* name) : qvNode(name, ntPortal) {}
    int loadBody(B3dInput& in) override;
    // Never takes the node, but gives a reference crossing the rectangle a
    // clipped twin in the target.
    int adopt(qvNode* node) override;
    int render(int flags, RenderContext* ctx) override;
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;

    // Builds the rectangle and normal from the file's two corners.
    void setCorners(const qvVector& a, const qvVector& b);
    bool withinRectangle(const qvVector& p) const;

    qvVector normal;
    qvVector corners[4];  // A, C1, B, C2
    int mirror = 0;
    qvVector portalCentre;
    float portalRadius = 0;
    qvNode* target = nullptr;
    char externalModule[32] = {};
    char externalNode[32] = {};
};

class SoundNode : public qvNode {
public:
    explicit SoundNode(const char* name) : qvNode(name, ntSound) {}
    int loadBody(B3dInput& in) override;
    // Renews the looped sound with the ear volumes of its place.
    int renderAt(int flags, const qvMatrix& matrix, const qvMatrix& reference, RenderContext* ctx) override;

    int mode = 0;
    int pitchBase = 0;
    int word = 0;
    float level = 0;
    float innerCone = 0, outerCone = 0;
    float fullDistance = 0, silentDistance = 0;
    void* source = nullptr;  // the SoundSource named in the file
    qvVector position;
    qvVector direction;
};

// The two channel volumes of a sound node placed by `matrix` (into camera
// space): false when it is out of hearing (beyond its silent distance or
// outside its outer cone).
bool soundNodeVolumes(const SoundNode& node, const qvMatrix& matrix, float& first, float& second);

using DrawCallback = int (*)(int flags, RenderContext* ctx, qvNode* node);
using CollideCallback = int (*)(int flags, NodeQuery& query, qvNode* node);

class CallbackNode : public qvNode {
public:
    explicit CallbackNode(const char* name) : qvNode(name, ntCallback) {}
    int loadBody(B3dInput& in) override;
    int render(int flags, RenderContext* ctx) override;
    int collide(int flags, NodeQuery& query) override;
    qvNode* collisionProxy() const override { return proxy; }

    // Filled through the name table with the registered function's address.
    void* drawCallback = nullptr;
    void* collideCallback = nullptr;
    qvNode* proxy = nullptr;
    TagRecord tag;
};
