// The module views at the scale of a world: loading a module of a 5 MB
// scene and 100 textures from its files (goal: under 150 ms), and linking
// the 500 portals of a module to the rooms of another (goal: under 1 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/name_table.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "engine/world/view3d.h"
#include "render/world_module.h"
#include "testkit/b3d_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/pool_room_scene.h"
#include "testkit/resource_map_writer.h"
#include "testkit/temp_dir.h"

namespace {

using namespace testkit;

constexpr int kTextures = 100;
constexpr int kPortals = 500;

std::vector<uint8_t> greyPalette() {
    // 256 colours of three bytes, all of the same value.
    return plmFile(std::vector<uint8_t>(768, 128));
}

// Two bytes per pixel make 8,192 bytes of picture. The first byte wraps at 256, and the seed makes
// each of the 100 pictures different.
std::vector<uint8_t> texture(int seed) {
    TgaPicture p;
    p.width = 64;
    p.height = 64;
    for (int i = 0; i < 64 * 64; ++i) {
        p.pixels.push_back(static_cast<uint8_t>(i + seed));
        p.pixels.push_back(static_cast<uint8_t>(seed));
    }
    return tgaFile(p);
}

// Rooms of vertex pools with triangle meshes, about 5 MB, whose materials
// each use one of the textures.
size_t writeLargeModule(const std::string& folder) {
    B3dWriter scene = poolRoomScene(20, kTextures);
    // Taken only for its length, which the caller reports as the scene's size.
    const std::vector<uint8_t> bytes = scene.bytes();
    scene.write(folder + "/big.b3d");
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry("big.plm", greyPalette())});
    std::vector<MapEntry> textures;
    std::vector<std::pair<std::string, std::string>> materials;
    for (int t = 0; t < kTextures; ++t) {
        const std::string number = std::to_string(t);
        textures.push_back(fileEntry(std::string("t").append(number).append(".txr"), texture(t)));
        // Materials count textures from 1, while the file names count from 0: m0 uses "tex 1", the
        // entry t0.txr.
        materials.push_back(
            {std::string("m").append(number), std::string("tex ").append(std::to_string(t + 1))});
    }
    map.section("TEXTUREFILES", std::move(textures));
    map.materials(materials);
    map.writeBinary(folder + "/big.res");
    return bytes.size();
}

void BM_LoadModule(benchmark::State& state) {
    // Takes away the log's name for the length of the benchmark; the usual name is set again at
    // the end.
    setWarningLogName(nullptr);
    TempDir dir(TempDir::Enter::Yes);
    const size_t sceneBytes = writeLargeModule(dir.path());
    // The 3D view is given a pointer to this one, so base is declared first and destroyed last.
    qvView base(64, 48, 2, 0);
    qvView3D view(&base, {0, 0, 0, 0}, nullptr, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.loadModule(".\\", "big.b3d", nullptr));
        // Unloading is kept out of the measured time, but has to happen in every iteration so that
        // the next load starts without the module.
        state.PauseTiming();
        view.unloadAllModules();
        state.ResumeTiming();
    }
    state.counters["scene MB"] = static_cast<double>(sceneBytes) / 1e6;
    setWarningLogName("warn.log");
}
BENCHMARK(BM_LoadModule)->Unit(benchmark::kMillisecond);

// "pa": one room with 500 portals into the 500 rooms of "pb", each of which
// has its portal back.
void writePortalModules(const std::string& folder) {
    B3dWriter a;
    B3dNode hall = b3d::room("room_pa");
    // A portal's target is written as module, colon, room, so portal 7 leads to "pb:room_pb7".
    for (int i = 0; i < kPortals; ++i)
        hall.add(b3d::portal("to" + std::to_string(i), "pb:room_pb" + std::to_string(i), {10, 5, 0},
                             {10, -5, 10}));
    a.add(std::move(hall));
    a.write(folder + "/pa.b3d");
    B3dWriter b;
    for (int i = 0; i < kPortals; ++i) {
        B3dNode room = b3d::room("room_pb" + std::to_string(i));
        // The return portal spans the same opening with its y values swapped, so it faces the
        // other way.
        room.add(b3d::portal("back" + std::to_string(i), "pa:room_pa", {10, -5, 0}, {10, 5, 10}));
        b.add(std::move(room));
    }
    b.write(folder + "/pb.b3d");
    ResourceMapWriter withPalette;
    withPalette.section("PALETTEFILES", {fileEntry("pa.plm", greyPalette())});
    withPalette.writeBinary(folder + "/pa.res");
    ResourceMapWriter plain;
    // This module brings no palette; only the map of "pa" has one.
    plain.lines("EFFECTS", {"none"});
    plain.writeBinary(folder + "/pb.res");
}

void BM_LinkPortals(benchmark::State& state) {
    setWarningLogName(nullptr);
    TempDir dir(TempDir::Enter::Yes);
    writePortalModules(dir.path());
    qvView base(64, 48, 2, 0);
    qvView3D view(&base, {0, 0, 0, 0}, nullptr, nullptr);
    // Loaded first, so its 500 portals are already there, waiting for rooms, when "pb" arrives.
    view.loadModule(".\\", "pa.b3d", nullptr);
    qvModule* pb = view.loadModule(".\\", "pb.b3d", nullptr);
    NameTable::resolveLinks();
    for (auto _ : state) {
        // The only timed step is the linking; reading both modules from their files happened
        // before the loop.
        view.onModuleLoaded(pb);
        state.PauseTiming();
        view.unloadModule(pb);
        state.ResumeTiming();
    }
    view.unloadAllModules();
    setWarningLogName("warn.log");
}
BENCHMARK(BM_LinkPortals)->Unit(benchmark::kMillisecond);

}  // namespace
