// The system view's own cost: a frame of its internal tasks with nothing to
// draw (goal: under 0.05 ms), and a camera move tested against a room of
// 10,000 collision polygons (goal: under 0.3 ms).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/name_table.h"
#include "engine/view.h"
#include "engine/warning_log.h"
#include "engine/world/system_view.h"
#include "render/display_format.h"
#include "render/engine_install.h"
#include "testkit/b3d_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"
#include "testkit/temp_dir.h"

namespace {

using namespace testkit;

// Measures a system view in two states: idle with no module loaded, and moving its camera over a
// generated room. Both benchmarks write their input into a temporary directory they have entered,
// build the view on a small base view, and then put the global name table and warning log name
// back for whatever runs next.
constexpr int kPolygonsPerSide = 100;  // 100 × 100 floor tiles

// Changes program-wide settings, so each caller sets the warning log name again when it ends.
void quiet() {
    setWarningLogName(nullptr);
    installRenderInEngine();
    setDisplayFormatSource(nullptr);
}

void BM_EmptySystemFrame(benchmark::State& state) {
    quiet();
    TempDir dir(TempDir::Enter::Yes);
    // Written before the view is built, since the view is given this file by its relative name.
    dir.write("truck.ini", "[ENV]\ndebugtime=40\n");
    {
        qvView base(64, 48, 2, kSurfaceZBuffer);
        qvSystem view(&base, {0, 0, 0, 0}, "truck.ini");
        view.restart();
        for (auto _ : state) view.execute();
    }
    // The inner scope has already destroyed the view and its base, so neither outlives the names
    // cleared here.
    NameTable::clear();
    setWarningLogName("warn.log");
}
BENCHMARK(BM_EmptySystemFrame)->Unit(benchmark::kMicrosecond);

// A room whose floor is 10,000 collision squares under a proxy, a camera
// over it.
void writeTiledRoom(const std::string& folder) {
    B3dWriter scene;
    scene.material("floor");
    std::vector<std::vector<Vec3>> tiles;
    const float size = 2;
    // Centres the floor on the origin: -100 * 2 / 2 = -100, so the tiles cover -100 to 100 in x
    // and y.
    const float origin = -kPolygonsPerSide * size / 2;
    for (int j = 0; j < kPolygonsPerSide; ++j)
        for (int i = 0; i < kPolygonsPerSide; ++i) {
            const float x = origin + i * size, y = origin + j * size;
            // Corners go clockwise seen from above, and neighbouring tiles share their edges
            // exactly, leaving no gaps.
            tiles.push_back({{x, y + size, 0}, {x + size, y + size, 0}, {x + size, y, 0}, {x, y, 0}});
        }
    B3dNode proxy = b3d::group("tiles_proxy");
    proxy.add(b3d::polygonShape("tiles", tiles, {1, 0, {}}));
    // The last argument repeats the name of the child group added below; the two must stay the
    // same.
    B3dNode ground = b3d::group("ground", {}, "tiles_proxy");
    ground.add(std::move(proxy));
    B3dNode room = b3d::room("room_tt");
    room.add(std::move(ground));
    scene.add(std::move(room));
    Matrix43 start;
    start.row[3] = {0, 0, 1.7f};
    scene.add(b3d::space("camera_space", start));
    scene.camera("camera", "camera_space", "room_tt");
    scene.write(folder + "/tt.b3d");
    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry("tt.plm", plmFile(std::vector<uint8_t>(768, 100)))});
    map.materials({{"floor", "col 2"}});
    map.writeBinary(folder + "/tt.res");
}

void BM_CameraMoveOverTenThousandPolygons(benchmark::State& state) {
    quiet();
    TempDir dir(TempDir::Enter::Yes);
    dir.write("truck.ini", "[ENV]\ndebugtime=40\n");
    writeTiledRoom(dir.path());
    {
        qvView base(64, 48, 2, kSurfaceZBuffer);
        qvSystem view(&base, {0, 0, 0, 0}, "truck.ini");
        view.loadModuleHere("tt.b3d");
        view.begin();
        // A fixed step keeps the moves independent of real time: 50 units a second for 0.04 s is 2
        // units a move, so 50 moves one way cover 100 units.
        view.frameStep = 0.04;
        int frame = 0;
        for (auto _ : state) {
            // Back and forth along y at 50 units a second.
            view.speed = (frame++ / 50) % 2 ? -50 : 50;
            view.moveCamera();
        }
        state.counters["y"] = view.y;
    }
    NameTable::clear();
    setWarningLogName("warn.log");
}
BENCHMARK(BM_CameraMoveOverTenThousandPolygons)->Unit(benchmark::kMicrosecond);

}  // namespace
