// The police helicopter's per-step work over the plane world: the stopping
// distance from 100 m/s at 60 frames a second (goal: under 20 µs), one
// collision protection near a wall and a corner (under 50 µs), and the
// steps of six helicopters (under 1 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/pos_angles.h"
#include "render/group_nodes.h"
#include "testkit/copter_planes.h"
#include "testkit/manual_physics_clock.h"
#include "vehicles/helicopters/helicopter.h"

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr float kPi = 3.14159265f;

struct Planes {
    Planes() {
        world.addStraightRoad("room_a", &roomNode, qvVector(0, -5000, 0), qvVector(0, 5000, 0));
        world.addGround();
        // A wall ahead and a corner to the side.
        world.addPlane(qvVector(0, 60, 0), qvVector(0, -1, 0), false);
        world.addPlane(qvVector(40, 30, 0), qvVector(-1, -1, 0), false);
        setCopterWorld(&world);
    }
    ~Planes() { setCopterWorld(nullptr); }
    std::unique_ptr<_Helicopter> copter(const qvVector& p, float speed, int state) {
        auto h = std::make_unique<_Helicopter>(&roomNode, matrixFromPosAngles(p, 0, -kPi / 36, 0), 600);
        h->state = state;
        h->V = h->heading() * speed;
        h->W.z = 0.05f;
        return h;
    }
    testkit::ManualPhysicsClock clock{kFrame};
    testkit::CopterPlanes world;
    qvGroupNode roomNode{"room_a"};
};

void BM_CopterRun(benchmark::State& state) {
    Planes p;
    auto h = p.copter(qvVector(0, 0, 12), 100, kHeliApproach);
    h->dampForward = std::pow(0.99f, 10 * static_cast<float>(kFrame));
    for (auto _ : state) benchmark::DoNotOptimize(copter::run(*h, h->heading()));
}
BENCHMARK(BM_CopterRun);

void BM_CollisionProtection(benchmark::State& state) {
    Planes p;
    // 25 m before the wall, so that the probes meet it and the turns are
    // simulated.
    auto h = p.copter(qvVector(0, 35, 12), 20, kHeliApproach);
    h->dampAngular = std::pow(0.92f, 10 * static_cast<float>(kFrame));
    h->controls.goalValid = 1;
    h->controls.goal = qvVector(0, 300, 12);
    for (auto _ : state) {
        h->controls.direction[kHeliTurn] = 0;
        h->controls.direction[kHeliLift] = 0;
        h->collision_protection();
        benchmark::DoNotOptimize(h->controls.output[kHeliTurn]);
    }
}
BENCHMARK(BM_CollisionProtection);

void BM_SixHelicopterSteps(benchmark::State& state) {
    Planes p;
    std::vector<std::unique_ptr<_Helicopter>> fleet;
    for (int i = 0; i < 6; ++i) fleet.push_back(p.copter(qvVector(0, -100.0f * i, 12), 20, kHeliReturnHome));
    for (auto _ : state) {
        for (auto& h : fleet) h->step();
        p.clock.tick();
    }
}
BENCHMARK(BM_SixHelicopterSteps);

}  // namespace
