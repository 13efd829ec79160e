// Whole-mesh device arrays: gathering at load time, drawing each frame.
#include "render/mesh_arrays.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "render/animated_coordinates.h"
#include "render/face_drawing.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/strided_drawing.h"

using platform::gfxFvfTexCount;
using platform::GfxPrimitive;
using platform::kGfxMaxTexCoordSets;

namespace {

constexpr uint32_t kAnimatingFlags =
    kMaterialMove | kMaterialRotate | kMaterialEnvironment | kMaterialWave | kMaterialBumpLayer;

// The corners of triangle t of a face of n vertices: a fan around the first
// vertex, or a strip whose odd triangles swap their first two corners so
// that every triangle keeps the face's winding.
void triangleCorners(bool strip, int t, int (&k)[3]) {
    if (!strip) {
        k[0] = 0;
        k[1] = t + 1;
        k[2] = t + 2;
    } else if (t % 2 == 0) {
        k[0] = t;
        k[1] = t + 1;
        k[2] = t + 2;
    } else {
        k[0] = t + 1;
        k[1] = t;
        k[2] = t + 2;
    }
}

// The coordinate pair of set s of vertex k of a prepared face: sets the
// face lacks read its first, as its own strided draws do.
void facePair(const PreparedFace& p, int k, int s, float& u, float& v) {
    if (s > 0 && s <= p.extraSets) {
        const float* pair = &p.extraCoordinates[2 * static_cast<size_t>(p.extraSets) * k + 2 * (s - 1)];
        u = pair[0];
        v = pair[1];
    } else if (p.litForm) {
        u = p.litVertices[k].u;
        v = p.litVertices[k].v;
    } else {
        u = p.colouredVertices[k].u;
        v = p.colouredVertices[k].v;
    }
}

// The mode 3 tables of coordinate set s for every pool vertex: its first
// pair, or its further pair s (the first when it has none).
void fillPoolSet(float* table, const VertexPoolNode& pool, int s) {
    for (int i = 0; i < pool.vertexCount; ++i) {
        const MeshVertex& mv = pool.vertices[i];
        const bool own = s > 0 && mv.extra && mv.extraCount >= s;
        table[2 * i] = own ? mv.extra[2 * (s - 1)] : mv.u;
        table[2 * i + 1] = own ? mv.extra[2 * (s - 1) + 1] : mv.v;
    }
}

// The statistics of one array draw of `faces` triangles on `path`.
void countFaces(RenderContext& context, int path, int faces) {
    context.statistics().faces += faces;
    context.statistics().meshFaces[path] += faces;
}

}  // namespace

bool materialChainAnimates(const MaterialRecord* materials, int materialCount, int material) {
    for (int step = 0; materials && material >= 0 && material < materialCount && step < materialCount;
         ++step) {
        const MaterialRecord& m = materials[material];
        if (m.flags & kAnimatingFlags) return true;
        if (m.flags & kMaterialChainEnd) break;
        material = m.nextLayer;
    }
    return false;
}

void prepareMeshArrays(MeshNode& mesh, const MeshPreparation& settings) {
    mesh.arrays.reset();
    // Without a device the faces are drawn one by one, prepared as ever.
    if (!settings.deviceVertices || !mesh.vertexTable || mesh.faces.empty()) {
        prepareMesh(mesh, settings);
        return;
    }
    // One form for the whole mesh: device-lit only when every face has
    // normals to light.
    bool normals = true;
    for (const Face& f : mesh.faces) normals = normals && ((f.format ^ 1) & kFaceNormals);
    MeshPreparation faceSettings = settings;
    faceSettings.keepNormals = mesh.meshMode == 1 && settings.keepNormals && normals;
    prepareMesh(mesh, faceSettings);

    int triangles = 0;
    for (const PreparedFace& p : mesh.prepared)
        if (p.hasVertexArray()) triangles += std::max(p.vertexCount - 2, 0);
    if (triangles == 0) return;

    auto arrays = std::make_unique<MeshArrays>();
    MeshArrays& a = *arrays;
    a.triangles = triangles;
    a.vertexCount = 3 * triangles;
    a.litForm = faceSettings.keepNormals;
    const size_t n = static_cast<size_t>(a.vertexCount);
    if (a.litForm)
        a.litVertices = std::make_unique<LitVertex[]>(n);
    else
        a.colouredVertices = std::make_unique<ColouredVertex[]>(n);
    const int sets = layerCoordinateSets(settings.materials, settings.materialCount, mesh.material);
    for (int s = 1; s < sets; ++s) a.setTables[s] = std::make_unique<float[]>(2 * n);
    a.animated = materialChainAnimates(settings.materials, settings.materialCount, mesh.material);
    // The sets the base holds are the first face's.
    a.ownSets = 1 + mesh.prepared.front().extraSets;
    if (a.animated) a.baseVertices = std::make_unique<MeshVertex[]>(n);

    int out = 0;
    for (const PreparedFace& p : mesh.prepared) {
        if (!p.hasVertexArray()) continue;
        for (int t = 0; t + 2 < p.vertexCount; ++t) {
            int corner[3];
            triangleCorners((p.flags & kFaceStrip) != 0, t, corner);
            for (int k : corner) {
                if (a.litForm)
                    a.litVertices[out] = p.litVertices[k];
                else
                    a.colouredVertices[out] = p.colouredVertices[k];
                for (int s = 1; s < sets; ++s)
                    facePair(p, k, s, a.setTables[s][2 * out], a.setTables[s][2 * out + 1]);
                if (a.animated) {
                    MeshVertex& base = a.baseVertices[out];
                    const auto& pos = a.litForm ? a.litVertices[out].x : a.colouredVertices[out].x;
                    std::memcpy(&base.position.x, &pos, 3 * sizeof(float));
                    facePair(p, k, 0, base.u, base.v);
                    base.extraCount = p.extraSets;
                    if (p.extraSets > 0) {
                        base.extra = std::make_unique<float[]>(2 * static_cast<size_t>(p.extraSets));
                        for (int s = 1; s <= p.extraSets; ++s)
                            facePair(p, k, s, base.extra[2 * (s - 1)], base.extra[2 * (s - 1) + 1]);
                    }
                }
                ++out;
            }
        }
    }

    const uint32_t form = describeVertexArray(a.strided, a.litVertices.get(), a.colouredVertices.get());
    for (int s = 1; s < sets; ++s) a.strided.texCoords[s] = {a.setTables[s].get(), 8};
    a.vertexFormat = form | gfxFvfTexCount(sets);
    mesh.arrays = std::move(arrays);
}

void prepareIndexedArrays(MeshNode& mesh, const VertexPoolNode& pool, const MeshPreparation& settings) {
    mesh.arrays.reset();
    if (!pool.hasDeviceData || !pool.vertices || pool.vertexCount <= 0) return;
    const int sets = layerCoordinateSets(settings.materials, settings.materialCount, mesh.material);
    const bool animated = materialChainAnimates(settings.materials, settings.materialCount, mesh.material);
    if (sets <= 1 && !animated) return;
    auto arrays = std::make_unique<MeshArrays>();
    MeshArrays& a = *arrays;
    a.vertexCount = pool.vertexCount;
    a.triangles = static_cast<int>(mesh.indexList.size() / 3);
    a.animated = animated;
    int ownSets = kGfxMaxTexCoordSets;
    for (int i = 0; i < pool.vertexCount; ++i)
        ownSets = std::min(ownSets, 1 + (pool.vertices[i].extra ? pool.vertices[i].extraCount : 0));
    a.ownSets = ownSets;
    a.strided = pool.deviceData;
    const size_t n = static_cast<size_t>(pool.vertexCount);
    for (int s = 0; s < sets; ++s) {
        // The pool's own first set serves while nothing moves it.
        if (s == 0 && !animated) continue;
        a.setTables[s] = std::make_unique<float[]>(2 * n);
        fillPoolSet(a.setTables[s].get(), pool, s);
        a.strided.texCoords[s] = {a.setTables[s].get(), 8};
    }
    a.vertexFormat = (pool.deviceFormat & ~platform::kGfxFvfTexCountMask) | gfxFvfTexCount(sets);
    mesh.arrays = std::move(arrays);
}

void drawMeshArrays(RenderContext& context, const MeshNode& mesh) {
    if (!mesh.arrays) return;
    const MeshArrays& a = *mesh.arrays;
    const MaterialRecord* m = context.material(mesh.material);
    context.setMaterial(m, a.litForm ? 1 : 0, 0, 0);
    if (a.animated && a.baseVertices) {
        MeshCoordinateTables tables;
        tables.vertices = a.baseVertices.get();
        tables.vertexCount = a.vertexCount;
        tables.ownSets = a.ownSets;
        tables.firstSet = a.litForm ? &a.litVertices[0].u : &a.colouredVertices[0].u;
        tables.firstStride = 32;
        for (int s = 1; s < kGfxMaxTexCoordSets; ++s) tables.sets[s] = a.setTables[s].get();
        animateMeshTexCoords(context, tables, m);
    }
    // Whole triangles per draw, within the device's vertex limit.
    constexpr int kChunk = kMaxDrawVertices / 3 * 3;
    for (int start = 0; start < a.vertexCount; start += kChunk) {
        const int count = std::min(kChunk, a.vertexCount - start);
        platform::GfxStridedData part = a.strided;
        auto advance = [start](platform::GfxStridedElement& e) {
            if (e.data) e.data = static_cast<const uint8_t*>(e.data) + static_cast<size_t>(start) * e.stride;
        };
        advance(part.position);
        advance(part.normal);
        advance(part.diffuse);
        advance(part.specular);
        for (auto& set : part.texCoords) advance(set);
        drawStrided(context, m, GfxPrimitive::TriangleList, part, a.vertexFormat, count);
    }
    countFaces(context, kMeshPathArrays, a.triangles);
}
