// The player's viewer: one frame of the driving controls and the viewer's
// step without drawing (goal under 50 µs); a chase-camera update whose ten
// candidates are all blocked (goal under 200 µs); and a jump to an event
// among 200 moving bodies parked over the places its attempts try (goal
// under 20 ms for all 15 attempts).
#include <benchmark/benchmark.h>

#include <vector>

#include "viewer/chase_camera.h"
#include "demos/viewer/viewer_world.h"

namespace {

using viewerdemo::ViewerWorld;

constexpr double kFrame = ViewerWorld::kFrame;

void BM_ControlsAndViewerFrame(benchmark::State& state) {
    ViewerWorld w;
    _Vehicle* v = w.car(2, 0);
    w.viewer->attach_vehicle(v);
    inputState.controls[0x26].down = 1;  // the accelerator held
    for (int i = 0; i < 5; ++i) w.tasks.tick();
    for (auto _ : state) {
        w.scene.world.totalTime += kFrame;
        w.viewer->applyDrivingControls();
        w.viewer->run();
    }
    inputState = InputState();
}
BENCHMARK(BM_ControlsAndViewerFrame)->Unit(benchmark::kMicrosecond);

void BM_ChaseUpdateAllCandidatesBlocked(benchmark::State& state) {
    ViewerWorld w;
    // Backed up to the wall with the camera 30 behind: every turn the
    // search tries, up to nine twentieths of a half turn, meets the wall.
    _Vehicle* v = w.car(105.5f, 0, 1.5707963f, false);
    w.viewer->attach_vehicle(v);
    chaseCamera.frameTime = kFrame;
    qvMatrix out;
    for (auto _ : state) {
        chaseCamera.distance = 30;
        benchmark::DoNotOptimize(chaseCamera.update(out, ChaseCamera::kViewerSmoothing));
    }
}
BENCHMARK(BM_ChaseUpdateAllCandidatesBlocked)->Unit(benchmark::kMicrosecond);

void BM_JumpToEventFifteenAttempts(benchmark::State& state) {
    ViewerWorld w;
    // A lorry of no player (no road search) among 200 parked lorries that
    // fill every slot the attempts try.
    _Vehicle* v = w.car(0, 0, 0, false);
    std::vector<_Vehicle*> parked;
    for (int i = 0; i < 200; ++i) {
        const float x = -3.0f * static_cast<float>(i % 10);
        const float y = -80.0f + 8.4f * static_cast<float>(i / 10);
        parked.push_back(
            new _Vehicle(&w.scene.world, w.types.lorry, w.scene.room, translationMatrix(x, y, 1), nullptr));
    }
    w.viewer->attach_vehicle(v);
    const qvMatrix start = v->getM();
    int result = 0;
    for (auto _ : state) {
        v->place(w.scene.room, start, 0);
        result = w.viewer->jump_to_event(1);
        benchmark::DoNotOptimize(result);
    }
    // 100 and more: no free slot in all 15 attempts.
    state.counters["result"] = result;
}
BENCHMARK(BM_JumpToEventFifteenAttempts)->Unit(benchmark::kMillisecond);

}  // namespace
