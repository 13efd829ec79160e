// Mesh preparation: what a mesh's faces become once, while their module
// loads, so that drawing hands them to the 3-D device unchanged. Each face
// gets its per-vertex intensities (shaded against one fixed light
// direction) or its normals, a bounding sphere, and, with a device, an
// array of 32-byte vertices in one of two forms with the description the
// strided draws take.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vector.h"
#include "platform/gfx_commands.h"

struct Face;
struct MaterialRecord;
struct MeshVertex;
class MeshNode;
class Palette;
class qvModule;

// The fixed direction faces are shaded against: the y axis turned by π/4
// about x and then by π/6 about z.
const qvVector& meshLightDirection();
// The intensity of a vertex with unit normal n: (n · L + 1) × 0.5.
float normalIntensity(const qvVector& normal);

// A vertex lit by the device from its normal.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// A vertex whose colour is worked out here.
struct ColouredVertex {
    float x, y, z;
    uint32_t reserved;
    uint32_t diffuse;  // 0xAARRGGBB
    uint32_t specular;
    float u, v;
};
static_assert(sizeof(LitVertex) == 32 && sizeof(ColouredVertex) == 32);

// Face flags after the stored bit 0 is inverted.
constexpr int kFaceNormals = 0x1;         // vertex normals present
constexpr int kFaceOwnCoordinates = 0x2;  // texture coordinates stored with the face
constexpr int kFaceVertexLight = 0x10;    // per-vertex light data
constexpr int kFaceStoredLight = 0x20;    // that data is stored in the face

struct MeshSphere {
    qvVector centre;
    float radius = 0;
};

struct PreparedFace {
    int flags = 0;  // the stored flags with bit 0 inverted
    int vertexCount = 0;
    MeshSphere sphere;
    // One of these per vertex: normals when the device lights the face,
    // intensities 0..1 otherwise.
    std::vector<qvVector> normals;
    std::vector<float> intensities;
    bool litForm = false;
    // With a device: the vertices (lit or coloured form), the coordinate
    // sets beyond the first (extraSets pairs per vertex) and the strided
    // description of both. The description points into the arrays, which
    // are never resized.
    std::unique_ptr<LitVertex[]> litVertices;
    std::unique_ptr<ColouredVertex[]> colouredVertices;
    int extraSets = 0;
    std::unique_ptr<float[]> extraCoordinates;
    platform::GfxStridedData strided;
    uint32_t vertexFormat = 0;

    bool hasVertexArray() const { return litVertices || colouredVertices; }
};

// What preparation reads besides the mesh.
struct MeshPreparation {
    const MaterialRecord* materials = nullptr;
    int materialCount = 0;
    const uint8_t* paletteRgb = nullptr;  // 256 × (r, g, b); null: white
    bool keepNormals = false;             // the intensity render setting
    bool deviceVertices = false;          // a 3-D device draws the faces
};

// The centroid of a face's vertices and the largest distance from it.
MeshSphere faceSphere(const MeshNode& mesh, const Face& face);

// What preparation and software drawing read of a face alike. Its flags:
// the stored ones with bit 0 inverted.
int faceFlags(const Face& face);
// The normal of vertex k of a face with normals: its own, else the face's
// `planeNormal`.
qvVector faceVertexNormal(const MeshNode& mesh, const Face& face, int k, const qvVector& planeNormal);
// The intensity 0..1 of vertex k where no device lights it: from its normal
// for a face with normals, the value stored with the vertex for a face
// storing light per vertex, else the face's value.
float faceVertexIntensity(const MeshNode& mesh, const Face& face, int k, const qvVector& planeNormal);
// Prepares every face of the mesh (mesh.prepared, one per face).
void prepareMesh(MeshNode& mesh, const MeshPreparation& settings);
// Describes an array of 32-byte vertices of either form (one of the two
// given) for strided drawing: positions, normals or diffuse colours, and
// the first coordinate set beside them. The vertex format without its
// count of coordinate sets.
uint32_t describeVertexArray(platform::GfxStridedData& data, const LitVertex* lit,
                             const ColouredVertex* coloured);
// Fills the strided description of a face that has a vertex array; the
// vertex format carries as many coordinate sets as the material's layer
// chain uses (1 to 8).
void buildStridedData(PreparedFace& face, const MeshPreparation& settings, int material);
// The number of coordinate sets a material's layer chain uses: its highest
// set plus one, 1 to 8.
int layerCoordinateSets(const MaterialRecord* materials, int materialCount, int material);

// Prepares an indexed mesh (mode 3): the colours of its pool's
// intensities (format 3) become its material's colour at each intensity,
// and the mesh gets coordinate tables of its own where its material needs
// more sets than the pool's first or animates them (mesh_arrays.h).
void prepareIndexedMesh(MeshNode& mesh, const MeshPreparation& settings);

// Prepares every mesh (and point set) of a loaded module with its
// materials and its first palette, or `drawnWith` (the table the world is
// drawn with) for a module that has none; run once its links are resolved.
void prepareModuleMeshes(qvModule& module, bool keepNormals, bool deviceVertices,
                         const Palette* drawnWith = nullptr);
