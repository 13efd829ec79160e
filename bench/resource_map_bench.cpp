// World-module benchmarks: reading resource maps of 300 embedded 256 x 256
// textures ("res" goal: under 100 ms; "rmp" goal: under 50 ms), a
// 1024 x 768 16-bit backdrop (goal: under 1 ms), and the nearest of 1,000
// road paths (goal: under 50 us).
//
// Without a 3-D device a "res" map's pictures are read into fresh memory;
// the floor of that is the system giving the process 39 MB it has not
// touched, measured beside it (BM_Touch300TextureBuffers).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/camera.h"
#include "render/display_format.h"
#include "render/frame_path.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/world_module.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/temp_dir.h"

namespace {

// The map, written once for all runs.
struct MapFiles {
    testkit::TempDir dir;
    std::string res, rmp;
    MapFiles() {
        testkit::TgaPicture p;
        p.width = p.height = 256;
        p.pixelBits = 16;
        p.pixels.assign(256 * 256 * 2, 0x5a);
        const std::vector<uint8_t> tga = testkit::tgaFile(p);
        std::vector<testkit::MapEntry> entries;
        for (int i = 0; i < 300; ++i) {
            std::string name = std::to_string(i);
            name += ".txr";
            entries.push_back(testkit::fileEntry(name, tga));
        }
        testkit::ResourceMapWriter w;
        w.section("TEXTUREFILES", entries);
        res = dir.path() + "/world.res";
        rmp = dir.path() + "/world.rmp";
        w.writeBinary(res);
        w.writeBinary(rmp);
    }
};

MapFiles& mapFiles() {
    static MapFiles files;
    return files;
}

void readMap(benchmark::State& state, int form) {
    const std::string& path = form == kResourceMapMapped ? mapFiles().rmp : mapFiles().res;
    for (auto _ : state) {
        auto module = std::make_unique<qvModule>("world");
        const char* error = module->readResourceMap("", std::fopen(path.c_str(), "rb"), form, path.c_str());
        if (error) state.SkipWithError(error);
        benchmark::DoNotOptimize(module->textures()[299]);
        state.PauseTiming();
        module.reset();
        state.ResumeTiming();
    }
}

void BM_ReadRes300Textures(benchmark::State& state) {
    readMap(state, kResourceMapBinary);
}
BENCHMARK(BM_ReadRes300Textures)->Unit(benchmark::kMillisecond);

// With a 3-D device the pictures of a "res" map are read when their
// surfaces are made, not with the map.
DisplayFormat withDevice() {
    DisplayFormat f;
    f.direct3D = true;
    return f;
}

void BM_ReadRes300TexturesWithDevice(benchmark::State& state) {
    setDisplayFormatSource(&withDevice);
    readMap(state, kResourceMapBinary);
    setDisplayFormatSource(nullptr);
}
BENCHMARK(BM_ReadRes300TexturesWithDevice)->Unit(benchmark::kMillisecond);

void BM_Touch300TextureBuffers(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<std::unique_ptr<uint8_t[]>> buffers;
        for (int i = 0; i < 300; ++i) {
            buffers.emplace_back(new uint8_t[256 * 256 * 2]);
            std::memset(buffers.back().get(), 0x5a, 256 * 256 * 2);
        }
        benchmark::DoNotOptimize(buffers.back().get());
        state.PauseTiming();
        buffers.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Touch300TextureBuffers)->Unit(benchmark::kMillisecond);

void BM_ReadRmp300Textures(benchmark::State& state) {
    readMap(state, kResourceMapMapped);
}
BENCHMARK(BM_ReadRmp300Textures)->Unit(benchmark::kMillisecond);

// The backdrop level (two strips) and rolled (strips 4 wide).
void backdrop(benchmark::State& state, float roll) {
    Surface screen(1024, 768, 2, 0);
    RenderContext context(&screen);
    qvModule module("sky");
    module.backdrops().resize(1);
    auto picture = std::make_unique<Texture>(1024, 256, 2);
    for (size_t i = 0; i < picture->dataSize(); ++i) picture->pixels()[i] = static_cast<uint8_t>(i * 7);
    module.backdrops().set(0, std::move(picture));
    qvCamera camera;
    qvViewParams params;
    params.colourAbove = 0;
    params.colourBelow = 0;
    float yaw = 0;
    for (auto _ : state) {
        module.drawBackdrop(&camera, yaw, 0.05f, roll, &context, params);
        yaw += 0.01f;
        benchmark::ClobberMemory();
    }
}

void BM_Backdrop1024x768(benchmark::State& state) {
    backdrop(state, 0);
}
BENCHMARK(BM_Backdrop1024x768)->Unit(benchmark::kMicrosecond);

void BM_Backdrop1024x768Rolled(benchmark::State& state) {
    backdrop(state, 0.3f);
}
BENCHMARK(BM_Backdrop1024x768Rolled)->Unit(benchmark::kMicrosecond);

// 1,000 paths of 8 points on a grid of roads, searched from a point between
// them.
void BM_FindNearestPathOf1000(benchmark::State& state) {
    std::vector<std::unique_ptr<FramePath>> paths;
    FramePath* list = nullptr;
    for (int i = 0; i < 1000; ++i) {
        std::vector<float> points;
        const float x0 = static_cast<float>(i % 40) * 100, y0 = static_cast<float>(i / 40) * 100;
        for (int k = 0; k < 8; ++k) {
            points.push_back(x0 + k * 12.0f);
            points.push_back(y0 + std::sin(static_cast<float>(k)) * 3);
            points.push_back(0);
        }
        paths.push_back(std::make_unique<FramePath>(8, points.data(), 1 << (i % 3), 0, 10));
        FramePath::addToList(list, paths.back().get());
    }
    float distance = 0;
    int segment = 0;
    qvVector nearest;
    float x = 1234;
    for (auto _ : state) {
        benchmark::DoNotOptimize(findNearestPath(list, {x, 1250, 0}, distance, segment, nearest, 1));
        x += 0.5f;
        if (x > 3000) x = 1234;
    }
    for (auto& p : paths) p->unlink();
}
BENCHMARK(BM_FindNearestPathOf1000)->Unit(benchmark::kMicrosecond);

}  // namespace
