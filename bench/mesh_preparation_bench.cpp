// Preparing the faces of large meshes for drawing: intensities and device
// vertex arrays of 100,000 triangles, coloured from their materials or
// lit by the device from kept normals.
#include <benchmark/benchmark.h>

#include <memory>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/mesh_preparation.h"

namespace {

constexpr int kFaces = 100000;
constexpr int kGrid = 100;

// The mesh keeps a raw pointer into pool, so the pool has to live as long as the mesh; declared
// first, it is destroyed after it.
struct LargeMesh {
    std::unique_ptr<MeshVertex[]> pool = std::make_unique<MeshVertex[]>(kGrid * kGrid);
    MeshNode mesh{"large"};
    MaterialRecord materials[2];
    uint8_t palette[256 * 3] = {};

    explicit LargeMesh(bool normals) {
        for (int i = 0; i < kGrid * kGrid; ++i) {
            // Vertices lie row by row: number 250 is at (50, 2).
            pool[i].position = {float(i % kGrid), float(i / kGrid), 0};
            pool[i].u = float(i % kGrid) / kGrid;
            pool[i].v = float(i / kGrid) / kGrid;
        }
        mesh.vertexTable = pool.get();
        mesh.vertexTableSize = kGrid * kGrid;
        materials[0].flags = kMaterialTextured;
        materials[1].colourIndex = 3;
        // Three bytes per palette entry put the first byte of colour 3, the one material 1 uses,
        // at 3 * 3 = 9.
        palette[9] = 200;
        // Both sizes are known beforehand, so the lists are allocated once: 100,000 faces and
        // 300,000 corners.
        mesh.faces.reserve(kFaces);
        mesh.faceVertices.reserve(3 * kFaces);
        for (int f = 0; f < kFaces; ++f) {
            Face face;
            // Stored bit 0 clear: normals stored with the face.
            face.format = normals ? 0x30 : 0x1;
            face.value = 0.8f;
            // Faces alternate between the textured and the plain material.
            face.material = static_cast<int16_t>(f & 1);
            face.vertexCount = 3;
            face.firstVertex = 3 * f;
            // Keeps all corners inside the pool: the divisor is 100 * 99 - 1 = 9899, so base is at
            // most 9898 and the corner below it at most 9998, of 10,000 vertices.
            const int base = f % (kGrid * (kGrid - 1) - 1);
            const int corners[3] = {base, base + 1, base + kGrid};
            for (int corner : corners) {
                FaceVertex fv;
                fv.index = corner;
                // The colour field doubles as the normal for these faces; (0, 0.6, 0.8) has length
                // 1.
                fv.colour = normals ? qvVector(0, 0.6f, 0.8f) : qvVector();
                mesh.faceVertices.push_back(fv);
            }
            mesh.faces.push_back(face);
        }
    }
};

// The mesh is built once, outside the timed loop, and each iteration prepares the same one again.
void prepare(benchmark::State& state, bool normals, bool keepNormals) {
    LargeMesh m(normals);
    MeshPreparation settings;
    settings.materials = m.materials;
    settings.materialCount = 2;
    settings.paletteRgb = m.palette;
    settings.keepNormals = keepNormals;
    settings.deviceVertices = true;
    for (auto _ : state) {
        prepareMesh(m.mesh, settings);
        benchmark::DoNotOptimize(m.mesh.prepared.data());
    }
    // Counts faces rather than passes, so the report gives faces per second.
    state.SetItemsProcessed(state.iterations() * kFaces);
}

// Goal: 100,000 faces under 60 ms.
void BM_PrepareColouredFaces(benchmark::State& state) {
    prepare(state, false, false);
}
void BM_PrepareShadedNormalFaces(benchmark::State& state) {
    prepare(state, true, false);
}
// Differs from the shaded case only in keepNormals, so the two results show what keeping the
// normals changes.
void BM_PrepareLitFaces(benchmark::State& state) {
    prepare(state, true, true);
}

}  // namespace

BENCHMARK(BM_PrepareColouredFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareShadedNormalFaces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareLitFaces)->Unit(benchmark::kMillisecond);
