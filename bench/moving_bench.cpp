// The per-frame work of the moving bodies: every body's neighbour search
// in a frame of 300 bodies, one ball's whole move step among six
// neighbours, and a frame of 300 bodies asleep.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "moving/moving_item.h"
#include "render/node_query.h"
#include "testkit/moving_scene.h"

namespace {

constexpr int kBodies = 300;

double fixedClock() {
    return 0.0;
}

// 300 balls on a grid 2 m apart, high in the air.
void BM_FindNeighboursOfAFrame(benchmark::State& state) {
    testkit::MovingScene scene;
    std::vector<testkit::TestBall*> balls;
    for (int i = 0; i < kBodies; ++i)
        balls.push_back(new testkit::TestBall(scene, qvVector(2.0f * (i % 20), 2.0f * (i / 20), 50), 0.5f));
    for (auto _ : state) {
        for (testkit::TestBall* b : balls) b->findNeighbours();
        benchmark::DoNotOptimize(balls.front()->neighbours[0]);
    }
    state.counters["bodies"] = kBodies;
}
BENCHMARK(BM_FindNeighboursOfAFrame)->Unit(benchmark::kMicrosecond);

// A ball rising through a ring of six others that its reach takes in: the
// road, the six neighbours' nodes and the objects are asked, nothing is hit.
void BM_SphereMoveWithSixNeighbours(benchmark::State& state) {
    testkit::MovingScene scene;
    setQueryClock(&fixedClock);
    const qvVector centre(0, 0, 5);
    auto* ball = new testkit::TestBall(scene, centre, 0.5f);
    for (int k = 0; k < 6; ++k) {
        const float a = 1.0471976f * k;
        new testkit::TestBall(scene, centre + qvVector(1.3f * std::cos(a), 1.3f * std::sin(a), 0), 0.5f);
    }
    ball->findNeighbours();
    const qvMatrix start = translationMatrix(centre);
    int asked = 0;
    for (auto _ : state) {
        ball->setM(scene.room, start);
        ball->set_V(qvVector(0, 0, 20), nullptr);
        ball->make_out();
        ball->savePrevState();
        ball->make_new_Pos();
        benchmark::DoNotOptimize(ball->Move(0.02f, 0));
        asked = 0;
        for (int k = 0; k < 6; ++k) {
            const qvVector dv = ball->out.V - ball->neighbours[k]->out.V;
            const float reach = (std::fabs(dv.x) + std::fabs(dv.y) + std::fabs(dv.z)) * 0.02f + 1.0f;
            if (reach * reach >= ball->neighbourDist2[k]) ++asked;
        }
    }
    if (asked != 6 || ball->collisionFlags) state.SkipWithError("the six neighbours were not all asked");
    state.counters["neighbours asked"] = asked;
}
BENCHMARK(BM_SphereMoveWithSixNeighbours)->Unit(benchmark::kMicrosecond);

// A frame of 300 bodies asleep on the road, beside an empty frame.
void BM_FrameOfSleepingBodies(benchmark::State& state) {
    testkit::MovingScene scene;
    std::vector<testkit::TestBall*> balls;
    const int bodies = static_cast<int>(state.range(0));
    for (int i = 0; i < bodies; ++i)
        balls.push_back(
            new testkit::TestBall(scene, qvVector(2.0f * (i % 20), 2.0f * (i / 20), 0.5005f), 0.5f));
    scene.frame();
    int runs = 0;
    for (testkit::TestBall* b : balls) runs += b->runs;
    for (auto _ : state) scene.world.taskManager().tick();
    int after = 0;
    for (testkit::TestBall* b : balls) after += b->runs;
    if (after != runs) state.SkipWithError("a sleeping body ran");
    state.counters["runs"] = after - runs;
}
BENCHMARK(BM_FrameOfSleepingBodies)->Arg(0)->Arg(kBodies)->Unit(benchmark::kMicrosecond);

}  // namespace
