// The landscape's level of detail and ground queries, on the sample world's
// hills (goals: the terrain's step while flying at 30 m/s with about 3,000
// triangles at most 0.3 ms a frame; the full refinement after a jump under
// 10 ms; a million height queries under 50 ms; the three height files read
// with their normals under 50 ms; the sea's frame at 1,500 triangles under
// 0.3 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "marine/sea_greed.h"
#include "marine/sea_mesh.h"
#include "platform/clock.h"
#include "terrain/terrain.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"

namespace {

const qvVector kOrigin(3550, -4500, 0);

// The three height files of the sample world, open for reading.
class Files {
public:
    Files() {
        testkit::writeTerrainFiles(dir_.path(), testkit::terrainHills);
        for (int k = 0; k < kTerrainFileCount; ++k) {
            TerrainFile f;
            f.path = dir_.file("terrain" + std::to_string(k) + ".raw");
            f.stream = std::fopen(f.path.c_str(), "rb");
            files_.push_back(f);
        }
    }
    ~Files() {
        for (TerrainFile& f : files_) std::fclose(f.stream);
    }
    const TerrainFile* data() const { return files_.data(); }

private:
    testkit::TempDir dir_;
    std::vector<TerrainFile> files_;
};

// A circuit of radius 900 round the terrain's middle, 20 above the ground.
void circuit(const Terrain& t, float along, qvVector& at, qvVector& look) {
    const float a = along / 900;
    at = kOrigin + qvVector(900 * std::cos(a), 900 * std::sin(a), 0);
    at.z = t.terrainHeight(at.x, at.y) + 20;
    look = qvVector(-std::sin(a + 0.2f), std::cos(a + 0.2f), 0);
}

void BM_TerrainStepFlying(benchmark::State& state) {
    platform::setVirtualClock(true);
    Files files;
    Terrain terrain(kOrigin, 3000, 3000, files.data(), kTerrainFileCount);
    qvVector at, look;
    float along = 0;
    circuit(terrain, along, at, look);
    terrain.initView(at, look, unitZ);
    // Settle first: the flight, not the first refinement, is measured.
    for (int k = 0; k < 300; ++k) {
        along += 1.0f;  // 30 m/s at 30 frames a second
        circuit(terrain, along, at, look);
        terrain.setView(at, look, unitZ);
        terrain.update(nullptr, true);
        platform::advanceVirtualClock(33'333'333);
    }
    for (auto _ : state) {
        along += 1.0f;
        circuit(terrain, along, at, look);
        terrain.setView(at, look, unitZ);
        terrain.update(nullptr, true);
        platform::advanceVirtualClock(33'333'333);
    }
    state.counters["triangles"] = terrain.core()->forest().triangleCount();
    platform::setVirtualClock(false);
}
BENCHMARK(BM_TerrainStepFlying)->Unit(benchmark::kMicrosecond);

void BM_TerrainRefineAfterJump(benchmark::State& state) {
    Files files;
    Terrain terrain(kOrigin, 3000, 3000, files.data(), kTerrainFileCount);
    const qvVector places[2] = {{2600, -5500, 500}, {4600, -3400, 500}};
    int k = 0;
    for (auto _ : state) {
        terrain.setView(places[k & 1], qvVector(k & 1 ? -1.0f : 1.0f, 0.3f, 0), unitZ);
        ++k;
    }
    state.counters["triangles"] = terrain.core()->forest().triangleCount();
}
BENCHMARK(BM_TerrainRefineAfterJump)->Unit(benchmark::kMillisecond);

void BM_TerrainHeightMillion(benchmark::State& state) {
    Files files;
    Terrain terrain(kOrigin, 3000, 3000, files.data(), kTerrainFileCount);
    for (auto _ : state) {
        float sum = 0;
        uint32_t seed = 12345;
        for (int k = 0; k < 1'000'000; ++k) {
            seed = seed * 1664525u + 1013904223u;
            const float x = 2040 + static_cast<float>(seed >> 8 & 0xFFFF) * (3020.0f / 65536);
            const float y = -6010 + static_cast<float>(seed >> 16) * (3020.0f / 65536);
            sum += terrain.terrainHeight(x, y);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TerrainHeightMillion)->Unit(benchmark::kMillisecond);

void BM_TerrainReadFilesWithNormals(benchmark::State& state) {
    Files files;
    for (auto _ : state) {
        auto tiles = std::make_unique<TerrainTileSet>();
        tiles->load(files.data(), kTerrainFileCount);
        benchmark::DoNotOptimize(tiles->height(300, 300));
    }
}
BENCHMARK(BM_TerrainReadFilesWithNormals)->Unit(benchmark::kMillisecond);

void BM_SeaUpdate(benchmark::State& state) {
    platform::setVirtualClock(true);
    const qvVector centre(-400, 3500, 0);
    SeaGreed sea(std::make_unique<SeaMesh>(centre, 4500, 2000));
    sea.build(centre, 4500, 2000);
    float along = 0;
    auto camera = [&] {
        const float a = along / 600;
        sea.setView(qvVector(-300 + 600 * std::cos(a), 3700 + 300 * std::sin(a), 15),
                    qvVector(-std::sin(a), std::cos(a), 0));
    };
    for (int k = 0; k < 300; ++k, along += 1) {
        camera();
        sea.update();
        platform::advanceVirtualClock(33'333'333);
    }
    for (auto _ : state) {
        along += 1;
        camera();
        sea.update();
        platform::advanceVirtualClock(33'333'333);
    }
    state.counters["triangles"] = sea.forest().triangleCount();
    platform::setVirtualClock(false);
}
BENCHMARK(BM_SeaUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
