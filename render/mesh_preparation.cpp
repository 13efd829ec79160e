// Mesh preparation: intensities or normals, spheres, device vertex arrays
// and their strided description, worked out once per face at load time.
#include "render/mesh_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/matrix.h"
#include "engine/plane.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_arrays.h"
#include "render/palette.h"
#include "render/world_module.h"

using platform::gfxFvfTexCount;
using platform::GfxStridedData;
using platform::kGfxFvfDiffuse;
using platform::kGfxFvfNormal;
using platform::kGfxFvfXyz;
using platform::kGfxMaxTexCoordSets;

namespace {

// Turns the faces and vertex pools of a loaded module into arrays that strided draws can read
// directly. prepareModuleMeshes gathers materials and palette into one MeshPreparation, walks the
// module and picks a preparation by node type and mesh mode. In prepareMesh each face first gets
// its normals or intensities, then buildFaceVertices packs them into vertices and buildStridedData
// describes the result. A pool has to be prepared before the indexed meshes below it, because they
// rewrite its packed colours. The descriptions hold plain pointers, so the arrays must stay in
// place for as long as they are drawn.
constexpr float kQuarterTurnHalf = 0.7853981f;  // π/4
constexpr float kSixthOfHalfTurn = 0.5235988f;  // π/6

// A colour component 0..1 scaled by an intensity, as a byte.
uint32_t colourByte(float component, float intensity) {
    // The product is cut down, not rounded: 1.0 at intensity 0.5 gives 127.5 and so 127. The tests
    // below come before the cast because converting a float outside the integer's range is
    // undefined.
    float v = component * intensity * 255.0f;
    if (!(v > 0)) return 0;  // also NaN
    if (v >= 255.0f) return 255;
    return static_cast<uint32_t>(v);
}

// The defaults are opaque white, so a face without a usable material shows its bare intensity as a
// grey.
struct FaceColour {
    float r = 1, g = 1, b = 1;
    uint32_t alpha = 255;
};

// Untextured materials colour their faces with their palette entry;
// textured ones leave the texture's colours alone (white).
FaceColour materialColour(const MeshPreparation& s, int material) {
    FaceColour c;
    if (!s.materials || material < 0 || material >= s.materialCount) return c;
    const MaterialRecord& m = s.materials[material];
    // Transparency 0.25 gives 0.75 × 255 = 191.25, stored as 191. Alpha is set for textured
    // materials too, while the palette colour below is not.
    if (m.flags & kMaterialTransparent) c.alpha = colourByte(1.0f - m.transparency, 1.0f);
    if (!m.textured() && s.paletteRgb && m.colourIndex >= 0 && m.colourIndex < 256) {
        const uint8_t* rgb = s.paletteRgb + 3 * m.colourIndex;
        c.r = rgb[0] / 255.0f;
        c.g = rgb[1] / 255.0f;
        c.b = rgb[2] / 255.0f;
    }
    return c;
}

// The plane normal of a face's first three vertices (zero for fewer).
qvVector constantNormal(const MeshNode& mesh, const Face& face) {
    // The zero normal returned here is still usable: normalIntensity turns it into the middle
    // value 0.5.
    if (face.vertexCount < 3 || !mesh.vertexTable) return qvVector();
    const FaceVertex* fv = &mesh.faceVertices[static_cast<size_t>(face.firstVertex)];
    qvPlane plane;
    plane.fromPoints(mesh.vertexTable[fv[0].index].position, mesh.vertexTable[fv[1].index].position,
                     mesh.vertexTable[fv[2].index].position);
    return plane.n;
}

// The first coordinate pair of a face vertex and where its further pairs
// lie (null when it has none).
struct VertexCoordinates {
    // The pair is copied, but `extra` points into the mesh's own storage and is valid only as long
    // as that stays unchanged.
    float u = 0, v = 0;
    const float* extra = nullptr;
    int extraSets = 0;
};

VertexCoordinates coordinatesOf(const MeshNode& mesh, const Face& face, const FaceVertex& fv) {
    VertexCoordinates c;
    // An offset of 0 or more means the face stores its own pairs, one set after another: with
    // uvSets 3, the first pair is copied and `extra` points at the remaining two. Otherwise the
    // shared vertex supplies them, and with no vertex table either the result is (0, 0) without
    // extra sets.
    if (fv.uvOffset >= 0) {
        const float* uv = &mesh.faceUVs[static_cast<size_t>(fv.uvOffset)];
        c.u = uv[0];
        c.v = uv[1];
        c.extraSets = face.uvSets - 1;
        c.extra = c.extraSets > 0 ? uv + 2 : nullptr;
    } else if (mesh.vertexTable) {
        const MeshVertex& mv = mesh.vertexTable[fv.index];
        c.u = mv.u;
        c.v = mv.v;
        c.extraSets = mv.extraCount;
        c.extra = mv.extra.get();
    }
    return c;
}

// Needs a non-null vertex table, and p.litForm with the matching normals or intensities already
// filled in, since both are read here unchecked. prepareMesh sees to this before the call.
void buildFaceVertices(PreparedFace& p, const MeshNode& mesh, const Face& face, const MeshPreparation& s) {
    const int n = face.vertexCount;
    const FaceVertex* fv = n ? &mesh.faceVertices[static_cast<size_t>(face.firstVertex)] : nullptr;
    // Every vertex of a face has the same number of sets; a pool mixing
    // counts is cut to the smallest, so no read runs past a vertex's pairs.
    int extraSets = 0;
    for (int k = 0; k < n; ++k) {
        int sets = coordinatesOf(mesh, face, fv[k]).extraSets;
        extraSets = k == 0 ? sets : std::min(extraSets, sets);
    }
    // The lower bound matters when a face has uvSets 0, which coordinatesOf reports as −1 extra
    // sets. The upper bound leaves room for the first set, which lives in the vertex itself.
    p.extraSets = std::clamp(extraSets, 0, kGfxMaxTexCoordSets - 1);
    if (p.extraSets > 0)
        p.extraCoordinates = std::make_unique<float[]>(2 * static_cast<size_t>(p.extraSets) * n);
    const FaceColour colour = materialColour(s, face.material);
    if (p.litForm)
        p.litVertices = std::make_unique<LitVertex[]>(static_cast<size_t>(n));
    else
        p.colouredVertices = std::make_unique<ColouredVertex[]>(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const qvVector& pos = mesh.vertexTable[fv[k].index].position;
        const VertexCoordinates c = coordinatesOf(mesh, face, fv[k]);
        if (p.litForm) {
            p.litVertices[k] = {pos.x,          pos.y,          pos.z, p.normals[k].x,
                                p.normals[k].y, p.normals[k].z, c.u,   c.v};
        } else {
            // Intensity scales red, green and blue but not alpha, so shading leaves the
            // transparency alone. An opaque white face at intensity 0.5 becomes 0xFF7F7F7F.
            const float i = p.intensities[k];
            const uint32_t diffuse = colour.alpha << 24 | colourByte(colour.r, i) << 16 |
                                     colourByte(colour.g, i) << 8 | colourByte(colour.b, i);
            p.colouredVertices[k] = {pos.x, pos.y, pos.z, 0, diffuse, 0, c.u, c.v};
        }
        // Pairs are grouped by vertex, not by set: with two extra sets each vertex takes four
        // floats, so vertex 3 starts at float 12. buildStridedData relies on this layout for its
        // offsets and stride.
        for (int e = 0; e < 2 * p.extraSets; ++e) p.extraCoordinates[2 * p.extraSets * k + e] = c.extra[e];
    }
}

}  // namespace

const qvVector& meshLightDirection() {
    // Worked out on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const qvVector direction = [] {
        qvVector d = unitY;
        d.rotate(rotationX(kQuarterTurnHalf));
        d.rotate(rotationZ(kSixthOfHalfTurn));
        return d;
    }();
    return direction;
}

float normalIntensity(const qvVector& normal) {
    // Maps the dot product from −1..1 to 0..1: a normal along the light direction gives 1, one at
    // right angles 0.5 and an opposite one 0. A normal longer than 1 can leave that range;
    // colourByte clamps what results.
    return (dot(normal, meshLightDirection()) + 1.0f) * 0.5f;
}

// The sphere encloses the vertices but need not be the smallest one, as repeated or crowded
// vertices pull the centre. Vertices at x = 0, 0 and 6 give centre 2 and radius 4, where 3 would
// do. A face without vertices keeps the default sphere.
MeshSphere faceSphere(const MeshNode& mesh, const Face& face) {
    MeshSphere s;
    if (face.vertexCount == 0 || !mesh.vertexTable) return s;
    const FaceVertex* fv = &mesh.faceVertices[static_cast<size_t>(face.firstVertex)];
    for (int k = 0; k < face.vertexCount; ++k) s.centre += mesh.vertexTable[fv[k].index].position;
    s.centre /= static_cast<float>(face.vertexCount);
    for (int k = 0; k < face.vertexCount; ++k)
        s.radius = std::max(s.radius, length(mesh.vertexTable[fv[k].index].position - s.centre));
    return s;
}

int faceFlags(const Face& face) {
    // A stored format with bit 0 clear therefore means normals are present: 0x30 becomes 0x31, and
    // 0x31 becomes 0x30.
    return face.format ^ 1;
}

qvVector faceVertexNormal(const MeshNode& mesh, const Face& face, int k, const qvVector& planeNormal) {
    // For a face with normals the `colour` field holds the vertex normal, and a zero vector there
    // stands for none. The normal is returned at its stored length, not normalised.
    const qvVector& own = mesh.faceVertices[static_cast<size_t>(face.firstVertex + k)].colour;
    return lengthSquared(own) > 0 ? own : planeNormal;
}

float faceVertexIntensity(const MeshNode& mesh, const Face& face, int k, const qvVector& planeNormal) {
    // Normals win over stored light, and stored light needs both of its bits. Format 0x30 gives
    // flags 0x31 and uses the normal; 0x31 gives 0x30 and reads the vertex's value; 0x11 gives
    // 0x10 and falls back to the face's value.
    const int flags = faceFlags(face);
    if (flags & kFaceNormals) return normalIntensity(faceVertexNormal(mesh, face, k, planeNormal));
    if ((flags & (kFaceVertexLight | kFaceStoredLight)) == (kFaceVertexLight | kFaceStoredLight))
        return mesh.faceVertices[static_cast<size_t>(face.firstVertex + k)].colour.x;
    return face.value;
}

int layerCoordinateSets(const MaterialRecord* materials, int materialCount, int material) {
    int highest = 0;
    // A chain that loops back on itself stops after one round.
    for (int step = 0; materials && material >= 0 && material < materialCount && step < materialCount;
         ++step) {
        const MaterialRecord& m = materials[material];
        // Counted before the end flag is tested, so the last layer's set is included. A chain
        // using sets 0 and 2 returns 3; a material index out of range returns 1.
        highest = std::max(highest, m.coordSet);
        if (m.flags & kMaterialChainEnd) break;
        material = m.nextLayer;
    }
    return std::clamp(highest + 1, 1, kGfxMaxTexCoordSets);
}

uint32_t describeVertexArray(GfxStridedData& data, const LitVertex* lit, const ColouredVertex* coloured) {
    const auto* base =
        lit ? reinterpret_cast<const uint8_t*>(lit) : reinterpret_cast<const uint8_t*>(coloured);
    constexpr uint32_t kStride = 32;
    data.position = {base, kStride};
    if (lit)
        data.normal = {base + offsetof(LitVertex, nx), kStride};
    else
        data.diffuse = {base + offsetof(ColouredVertex, diffuse), kStride};
    // The offset from LitVertex serves both forms: three floats of normal take the same 12 bytes
    // as reserved, diffuse and specular, which puts u at byte 24 in each.
    data.texCoords[0] = {base + offsetof(LitVertex, u), kStride};
    return kGfxFvfXyz | (lit ? kGfxFvfNormal : kGfxFvfDiffuse);
}

void buildStridedData(PreparedFace& face, const MeshPreparation& settings, int material) {
    if (!face.hasVertexArray()) return;
    // Starting from an empty description matters because describeVertexArray sets only the fields
    // of the form in use and would leave older pointers in the others.
    face.strided = GfxStridedData();
    const uint32_t form =
        describeVertexArray(face.strided, face.litVertices.get(), face.colouredVertices.get());
    // The material, not the face, decides how many sets are declared. With one extra set and a
    // chain that uses three, set 1 reads the face's table and set 2 repeats set 0.
    const int sets = layerCoordinateSets(settings.materials, settings.materialCount, material);
    const uint32_t extraStride = 8 * static_cast<uint32_t>(face.extraSets);
    for (int s = 1; s < sets; ++s) {
        // A layer asking for a set the face does not have reads the first.
        if (s <= face.extraSets)
            face.strided.texCoords[s] = {face.extraCoordinates.get() + 2 * (s - 1), extraStride};
        else
            face.strided.texCoords[s] = face.strided.texCoords[0];
    }
    face.vertexFormat = form | gfxFvfTexCount(sets);
}

void prepareMesh(MeshNode& mesh, const MeshPreparation& settings) {
    // The entries match mesh.faces one for one and in order; a face without vertices still gets
    // its entry, so an index is good for both lists.
    mesh.prepared.clear();
    mesh.prepared.reserve(mesh.faces.size());
    for (const Face& face : mesh.faces) {
        PreparedFace& p = mesh.prepared.emplace_back();
        p.flags = faceFlags(face);
        p.vertexCount = face.vertexCount;
        p.sphere = faceSphere(mesh, face);
        const int n = face.vertexCount;
        const bool normals = (p.flags & kFaceNormals) != 0;
        const qvVector faceNormal = normals ? constantNormal(mesh, face) : qvVector();
        // Without keepNormals a face with normals is shaded here instead: its normals become
        // intensities and it takes the coloured form.
        p.litForm = normals && settings.keepNormals;
        if (p.litForm)
            p.normals.resize(static_cast<size_t>(n));
        else
            p.intensities.resize(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            if (p.litForm)
                p.normals[k] = faceVertexNormal(mesh, face, k, faceNormal);
            else
                p.intensities[k] = faceVertexIntensity(mesh, face, k, faceNormal);
        }
        // buildFaceVertices reads the vertex table without testing it, hence the check here. It
        // must also come after the loop above, whose results it copies.
        if (settings.deviceVertices && n > 0 && mesh.vertexTable) {
            buildFaceVertices(p, mesh, face, settings);
            buildStridedData(p, settings, face.material);
        }
    }
}

void prepareModuleMeshes(qvModule& module, bool keepNormals, bool deviceVertices, const Palette* drawnWith) {
    MeshPreparation settings;
    settings.materials = module.materials();
    settings.materialCount = module.materialCount();
    // The module's own first palette goes before the caller's. With neither, paletteRgb stays null
    // and untextured faces come out white.
    const Palette* own = module.paletteCount() > 0 ? module.palette(0) : nullptr;
    const Palette* palette = own ? own : drawnWith;
    settings.paletteRgb = palette ? palette->rgb() : nullptr;
    settings.keepNormals = keepNormals;
    settings.deviceVertices = deviceVertices;
    module.traverse(
        [](qvNode* node, void* data) {
            // The visitor captures nothing, so the settings reach it through the data pointer.
            // They live on the caller's stack, which is enough because the walk ends before the
            // function returns.
            const MeshPreparation& settings = *static_cast<MeshPreparation*>(data);
            switch (node->getType()) {
                case ntMesh: {
                    auto& mesh = *static_cast<MeshNode*>(node);
                    // A mode 3 mesh without indices is treated as ordinary faces by the last
                    // branch.
                    if (mesh.meshMode == 3 && !mesh.indexList.empty())
                        prepareIndexedMesh(mesh, settings);
                    else if (mesh.meshMode == 1 || mesh.meshMode == 2)
                        prepareMeshArrays(mesh, settings);
                    else
                        prepareMesh(mesh, settings);
                    break;
                }
                case ntVertexPool:
                case ntSpaceVertexPool:
                    prepareVertexPool(*static_cast<VertexPoolNode*>(node), settings.deviceVertices);
                    break;
                case ntPointSet:
                    preparePointSet(*static_cast<PointSetNode*>(node), settings.deviceVertices);
                    break;
                default:
                    break;
            }
            // A negative result makes qvGroup::traverse go through every list below the node. It
            // calls the visitor on a node before its children, which gives the pool-then-mesh
            // order that prepareIndexedMesh needs.
            return -1;
        },
        &settings);
}

namespace {

uint32_t packColour(float alpha, float r, float g, float b) {
    return colourByte(alpha, 1.0f) << 24 | colourByte(r, 1.0f) << 16 | colourByte(g, 1.0f) << 8 |
           colourByte(b, 1.0f);
}

// The pool enclosing a mesh, or null.
VertexPoolNode* enclosingPool(MeshNode& mesh) {
    // The search goes upwards and stops at the nearest pool, so with nested pools the inner one is
    // used.
    for (qvNode* n = mesh.parent; n; n = n->parent)
        if (n->getType() == ntVertexPool || n->getType() == ntSpaceVertexPool)
            return static_cast<VertexPoolNode*>(n);
    return nullptr;
}

}  // namespace

void prepareVertexPool(VertexPoolNode& pool, bool deviceVertices) {
    // Earlier results are dropped before the checks, so a pool that no longer qualifies does not
    // keep an outdated description.
    pool.hasDeviceData = false;
    pool.packedColours.reset();
    if (!deviceVertices || pool.format < 1 || pool.format > 3 || pool.vertexCount <= 0 || !pool.vertices ||
        !pool.colours)
        return;
    pool.packedColours = std::make_unique<uint32_t[]>(static_cast<size_t>(pool.vertexCount));
    for (int i = 0; i < pool.vertexCount; ++i) {
        const qvVector& c = pool.colours[i];
        // Format 3 holds one intensity in x, spread here into an opaque grey; the other formats
        // hold a colour in x, y and z.
        pool.packedColours[i] =
            pool.format == 3 ? packColour(1, c.x, c.x, c.x) : packColour(1, c.x, c.y, c.z);
    }
    // The device reads each field at the first vertex's field and then a
    // whole vertex further on. A vertex owns its extra pairs, which makes it
    // no standard-layout type for offsetof: the fields' addresses are taken.
    constexpr uint32_t kStride = sizeof(MeshVertex);
    const MeshVertex& first = pool.vertices[0];
    pool.deviceData = GfxStridedData();
    // These pointers lead into the pool's own vertices, so replacing that array calls for
    // preparing the pool again. The colours lie in a separate array, 4 bytes apart.
    pool.deviceData.position = {&first.position, kStride};
    pool.deviceData.diffuse = {pool.packedColours.get(), 4};
    pool.deviceData.texCoords[0] = {&first.u, kStride};
    pool.deviceFormat = kGfxFvfXyz | kGfxFvfDiffuse | gfxFvfTexCount(1);
    pool.hasDeviceData = true;
}

void prepareIndexedMesh(MeshNode& mesh, const MeshPreparation& settings) {
    VertexPoolNode* pool = enclosingPool(mesh);
    if (!pool) return;
    // packedColours is null when prepareVertexPool made no device data, and then there is nothing
    // to recolour.
    if (pool->format == 3 && pool->packedColours && pool->colours) {
        // Intensities become the material's colour at that intensity.
        FaceColour colour = materialColour(settings, mesh.material);
        float alpha = colour.alpha / 255.0f;
        for (int i = 0; i < pool->vertexCount; ++i) {
            // Reads the original intensity, not the packed colour, so running this again does not
            // darken the result. Full red at intensity 0.5 is stored as red 127.
            const float k = pool->colours[i].x;
            pool->packedColours[i] = packColour(alpha, colour.r * k, colour.g * k, colour.b * k);
        }
    }
    prepareIndexedArrays(mesh, *pool, settings);
}
