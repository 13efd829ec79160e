// The vegetation placed around the camera at full settings (400 near and
// 1,600 far cells) on the sample world's hills, one view's placement
// (goal: under 0.2 ms a view).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/name_table.h"
#include "platform/clock.h"
#include "render/group_nodes.h"
#include "terrain/terrain.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"

namespace {

const qvVector kOrigin(3550, -4500, 0);

void BM_VegetationPlacementFullSettings(benchmark::State& state) {
    platform::setVirtualClock(true);
    testkit::TempDir dir;
    testkit::writeTerrainFiles(dir.path(), testkit::terrainHills);
    std::vector<TerrainFile> files;
    for (int k = 0; k < kTerrainFileCount; ++k) {
        TerrainFile f;
        f.path = dir.file("terrain" + std::to_string(k) + ".raw");
        f.stream = std::fopen(f.path.c_str(), "rb");
        files.push_back(f);
    }
    auto room = std::make_unique<qvGroupNode>("room_aa_000");
    NameTable::define("room_aa_000", room.get());
    {
        Terrain terrain(kOrigin, 3000, 3000, files.data(), kTerrainFileCount);
        terrain.setVegetationDensity(1, 1);
        terrain.loadVegetation(nullptr);
        VegetationPlacer& placer = *terrain.vegetationPlacer();
        VegetationList* lists[kVegetationLists];
        for (int k = 0; k < kVegetationLists; ++k) lists[k] = terrain.vegetationList(k);
        // The camera walks a circuit of radius 900 round the middle, a
        // metre a view, looking along its way.
        float along = 0;
        int64_t vertices = 0;
        for (auto _ : state) {
            const float a = along / 900;
            const qvVector at = kOrigin + qvVector(900 * std::cos(a), 900 * std::sin(a), 0);
            const qvVector look(-std::sin(a), std::cos(a), 0);
            placer.place(lists, at, look);
            along += 1;
            for (VegetationList* list : lists) vertices += list->count();
        }
        state.counters["vertices/view"] =
            benchmark::Counter(static_cast<double>(vertices), benchmark::Counter::kAvgIterations);
        terrain.release();
    }
    NameTable::clear();
    for (TerrainFile& f : files) std::fclose(f.stream);
    platform::setVirtualClock(false);
}
BENCHMARK(BM_VegetationPlacementFullSettings)->Unit(benchmark::kMicrosecond);

}  // namespace
