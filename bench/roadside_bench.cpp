// Roadside objects in a frame: 200 of them standing at rest, and 100 guest
// copies following their hosts' poses (each copy gets a new pose every
// frame and snaps to it: no active body is near).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "moving/roadside_registry.h"
#include "moving/trash_box.h"
#include "testkit/moving_scene.h"
#include "testkit/roadside_fixture.h"
#include "testkit/temp_dir.h"

namespace {

void loadKinds() {
    static std::unique_ptr<testkit::TempDir> dir;
    if (dir) return;
    dir = std::make_unique<testkit::TempDir>(testkit::TempDir::Enter::Yes);
    testkit::loadRoadsideKinds();
}

constexpr int kBin = 1;

void BM_FrameOf200RestingRoadsideObjects(benchmark::State& state) {
    loadKinds();
    testkit::MovingScene scene;
    for (int i = 0; i < 200; ++i) {
        const qvMatrix at = translationMatrix(-28 + 4.0f * (i % 15), -28 + 4.0f * (i / 15), 1);
        makeHostRoadsideObject(&scene.world, scene.room, scene.ballObject(0.5f, "bin"), at, kBin, i, 0);
    }
    scene.frames(5);
    for (auto _ : state) scene.world.taskManager().tick();
    state.counters["objects"] = movingItemArray().count;
}
BENCHMARK(BM_FrameOf200RestingRoadsideObjects)->Unit(benchmark::kMicrosecond);

void BM_FrameOf100GuestCopies(benchmark::State& state) {
    loadKinds();
    testkit::MovingScene scene;
    std::vector<_TrashBox*> copies;
    for (int i = 0; i < 100; ++i) {
        const qvMatrix at = translationMatrix(-28 + 6.0f * (i % 10), -28 + 6.0f * (i / 10), 1);
        copies.push_back(static_cast<_TrashBox*>(makeGuestRoadsideObject(
            &scene.world, scene.room, scene.ballObject(0.5f, "bin"), at, kBin, i, 0, 100000 + 10 * i)));
        copies.back()->wake();
    }
    scene.frames(2);
    float shift = 0;
    for (auto _ : state) {
        // What replication writes: every host moved by 2 cm.
        shift = shift > 1 ? 0 : shift + 0.02f;
        for (_TrashBox* c : copies) {
            qvMatrix m = c->getNodeMatrix();
            m.row[3].x += shift > 0 ? 0.02f : -1.0f;
            c->ownSpace->setMatrix(m, qvSpace::kAbsolute);
        }
        runGuestCopyUpdates();
        scene.world.taskManager().tick();
    }
    state.counters["copies"] = static_cast<double>(copies.size());
}
BENCHMARK(BM_FrameOf100GuestCopies)->Unit(benchmark::kMicrosecond);

}  // namespace
