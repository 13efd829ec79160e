// Shared by the terrain's tests: height files written into a fresh folder
// and opened as the game opens them, the world's terrain built on them, a
// draw target that records its calls, and the audit of the terrain's mesh.
#pragma once

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "marine/lod_audit.h"
#include "platform/fs.h"
#include "render/material.h"
#include "render/world_module.h"
#include "terrain/terrain.h"
#include "terrain/terrain_host.h"
#include "testkit/recording_terrain_target.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"

namespace terrain_test {

const qvVector kOrigin(3550, -4500, 0);
constexpr float kSize = 3000;

// Grid point sample values that rise along both axes of every file: the
// ground is a plane inside each 257-wide block.
inline uint16_t linearSample(int, int row, int column) {
    return static_cast<uint16_t>(1000 + 50 * row + 80 * column);
}
inline uint16_t flatSample(int, int, int) {
    return 32767;
}

// The three height files, written and opened for reading (in `folder`
// below the temporary folder, or at its top).
class HeightFiles {
public:
    explicit HeightFiles(const testkit::TerrainSampleFunction& sample,
                         testkit::TerrainFilesOptions options = {}, const std::string& folder = "")
        : dir_(testkit::TempDir::Enter::Yes) {
        const std::string where = folder.empty() ? dir_.path() : dir_.file(folder);
        testkit::writeTerrainFiles(where, sample, options);
        platform::noteFileSystemChange();
        for (int k = 0; k < kTerrainFileCount; ++k) {
            TerrainFile f;
            f.path = where + "/terrain" + std::to_string(k) + ".raw";
            f.stream = std::fopen(f.path.c_str(), "rb");
            files_.push_back(f);
        }
    }
    ~HeightFiles() {
        for (TerrainFile& f : files_)
            if (f.stream) std::fclose(f.stream);
    }
    HeightFiles(const HeightFiles&) = delete;
    HeightFiles& operator=(const HeightFiles&) = delete;

    const TerrainFile* files() const { return files_.data(); }
    std::vector<TerrainFile>& list() { return files_; }
    testkit::TempDir& dir() { return dir_; }

private:
    testkit::TempDir dir_;
    std::vector<TerrainFile> files_;
};

inline std::unique_ptr<Terrain> worldTerrain(const HeightFiles& files, bool networkWorld = false) {
    return std::make_unique<Terrain>(kOrigin, kSize, kSize, files.files(), kTerrainFileCount, networkWorld);
}

// Edges without a neighbour lie on the square's border or on the border of
// the two missing corner cells.
inline LodAuditOptions terrainAudit(bool everyVertexUsed = false) {
    LodAuditOptions o;
    o.borderEdge = [](uint32_t ai, uint32_t aj, uint32_t bi, uint32_t bj) {
        auto both = [&](auto test) { return test(ai, aj) && test(bi, bj); };
        return both([](uint32_t i, uint32_t) { return i == 0 || i == 768; }) ||
               both([](uint32_t, uint32_t j) { return j == 0 || j == 768; }) ||
               both([](uint32_t i, uint32_t j) { return i == 256 && j <= 256; }) ||
               both([](uint32_t i, uint32_t j) { return j == 256 && i <= 256; }) ||
               both([](uint32_t i, uint32_t j) { return i == 512 && j >= 512; }) ||
               both([](uint32_t i, uint32_t j) { return j == 512 && i >= 512; });
    };
    o.everyVertexUsed = everyVertexUsed;
    return o;
}

// Whether the mesh's index lists hold the forest's leaves in queue order
// (each with its first base end, second base end and apex) and the vertex
// buffer holds each leaf vertex's ground position.
inline std::string meshMatchesForest(const TerrainGreed& core) {
    const TerrainMesh& mesh = core.mesh();
    const LodForest& forest = core.forest();
    const TerrainMeshVertex* buffer = core.vertexBuffer();
    int lower = 0, upper = 0;
    for (const TerrainTriangle* t = forest.firstTriangle(); t; t = forest.nextTriangle(t)) {
        bool low = true;
        for (const TerrainVertexHandle* v : t->v) low = low && buffer[v->slot].z < kTerrainUpperHeight;
        const uint16_t* list = low ? mesh.lowerIndices() + lower : mesh.upperIndices() + upper;
        (low ? lower : upper) += 3;
        if ((low ? lower : upper) > (low ? mesh.lowerCount() : mesh.upperCount())) return "a list is short";
        const TerrainVertexHandle* order[3] = {t->v[0], t->v[2], t->v[1]};
        for (int k = 0; k < 3; ++k) {
            if (list[k] != order[k]->slot) return "a list entry names another slot";
            const TerrainMeshVertex& b = buffer[list[k]];
            if (b.x != mesh.worldX(order[k]->i) || b.y != mesh.worldY(order[k]->j))
                return "a buffer entry lies elsewhere than its grid point";
        }
    }
    if (lower != mesh.lowerCount() || upper != mesh.upperCount()) return "a list is long";
    return "";
}

// The set of leaves, as their corners' grid points.
inline std::vector<uint64_t> leafSet(const LodForest& forest) {
    std::vector<uint64_t> leaves;
    for (const TerrainTriangle* t = forest.firstTriangle(); t; t = forest.nextTriangle(t)) {
        uint64_t key = 0;
        for (const TerrainVertexHandle* v : t->v) key = key * 1000003u + v->i * 1024u + v->j;
        leaves.push_back(key);
    }
    std::sort(leaves.begin(), leaves.end());
    return leaves;
}

// A material record of the given name.
inline MaterialRecord namedMaterial(const char* name) {
    MaterialRecord m;
    std::snprintf(m.name, sizeof m.name, "%s", name);
    return m;
}

// A module holding the five vegetation materials, whatever name is asked
// (a finder for Terrain::loadVegetation); made once and kept.
inline qvModule* vegetationModule(const char*) {
    static std::unique_ptr<qvModule> m;
    if (!m) {
        m = std::make_unique<qvModule>(1, kVegetationLists, 0, 0, 0, 0, 0);
        const char* names[kVegetationLists] = {"kust", "tree23", "tree45", "aa2", "aa3"};
        for (int k = 0; k < kVegetationLists; ++k)
            std::snprintf(m->materials()[k].name, sizeof m->materials()[k].name, "%s", names[k]);
    }
    return m.get();
}

using RecordingTarget = testkit::RecordingTerrainTarget;

}  // namespace terrain_test
