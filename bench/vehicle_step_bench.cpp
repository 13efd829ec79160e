// The vehicle step per frame, ground queries included: the full dynamics of
// a lorry and of the player's car at 60 frames a second and at the longest
// frame, the single pass of a lorry, and a
// frame of fifty computer-driven vehicles in the single pass with the
// player's car in the full dynamics.
// The vehicles circle on the fixture road's asphalt at a steady 10 m/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "physics/car_v.h"
#include "render/node_query.h"
#include "testkit/vehicle_scene.h"

namespace {

using testkit::FixtureRoad;

constexpr float kSpeed = 10.0f;

// A vehicle in `mode` on the asphalt at `where`, past the hold of a vehicle
// just placed, its wheels at a fixed part of full lock.
std::unique_ptr<_Car_V> circling(testkit::VehicleScene& scene, int techIndex, const qvVector& where, int mode,
                                 bool player) {
    auto c = scene.build(techIndex, where);
    c->stepMode = mode;
    c->cmd.playerDriven = player ? 1 : 0;
    c->cmd.analogSteering = 1;
    c->cmd.analogSteer = 0.3f;
    return c;
}

// One frame of a vehicle, its speed held.
void frame(_Car_V& c) {
    c.V = c.heading * kSpeed;
    c.run();
}

void settle(testkit::VehicleScene& scene, const std::vector<_Car_V*>& cars) {
    scene.clock.advance(1.0);
    for (_Car_V* c : cars) c->run();
}

void runAlone(benchmark::State& state, int mode, bool car, double dt) {
    testkit::VehicleScene scene;
    setQueryClock(nullptr);
    const int tech = car ? scene.vehicles.car : scene.vehicles.lorry;
    auto c = circling(scene, tech, FixtureRoad::asphalt, mode, car);
    settle(scene, {c.get()});
    scene.clock.setStep(dt);
    for (auto _ : state) {
        scene.clock.tick();
        frame(*c);
    }
    if (c->blockedFlag || c->allWheelsOff) state.SkipWithError("the vehicle left the road");
    state.counters["substeps"] = mode >= 2 ? c->integ.substepCount : 0;
}

// Goal: under 20 µs (N = 1).
void BM_FullDynamicsLorryAt60(benchmark::State& state) {
    runAlone(state, 3, false, 1.0 / 60.0);
}
BENCHMARK(BM_FullDynamicsLorryAt60);

// Goal: under 20 µs (N = 2).
void BM_FullDynamicsPlayersCarAt60(benchmark::State& state) {
    runAlone(state, 3, true, 1.0 / 60.0);
}
BENCHMARK(BM_FullDynamicsPlayersCarAt60);

// Goal: under 150 µs (N = 26).
void BM_FullDynamicsPlayersCarQuarterSecond(benchmark::State& state) {
    runAlone(state, 3, true, 0.25);
}
BENCHMARK(BM_FullDynamicsPlayersCarQuarterSecond);

// Goal: under 5 µs.
void BM_SinglePassLorryAt60(benchmark::State& state) {
    runAlone(state, 1, false, 1.0 / 60.0);
}
BENCHMARK(BM_SinglePassLorryAt60);

// A vehicle held on a circle of its own: its steering, left of the fixed
// part of lock by as much as it strays outside the circle or heads out of
// it. A circle driven at a fixed lock wanders a few metres a minute (the
// single pass's lorries crossed the asphalt's side after some thousand
// frames); held, every vehicle stays on its circle however many frames run.
struct HeldCircle {
    _Car_V* car;
    qvVector centre;
    float radius;

    void steer() const {
        const qvVector p = car->pos.row[3];
        qvVector out(p.x - centre.x, p.y - centre.y, 0);
        const float d = std::sqrt(out.x * out.x + out.y * out.y);
        if (!(d > 0)) return;
        out = out * (1.0f / d);
        const float outward = car->heading.x * out.x + car->heading.y * out.y;
        const float s = kLock + kPerMetre * (d - radius) + kPerHeading * outward;
        car->cmd.analogSteer = std::clamp(s, -1.0f, 1.0f);
    }

    static constexpr float kLock = 0.3f;
    static constexpr float kPerMetre = 0.05f;
    static constexpr float kPerHeading = 1.0f;
};

// The circle a vehicle just placed heading along +y drives at the fixed
// lock (it turns left): about 58 m across for a lorry, 22 m for a car in
// the single pass and 30 m in the full dynamics.
HeldCircle heldCircle(_Car_V* car, float radius) {
    const qvVector start = car->pos.row[3];
    return {car, qvVector(start.x - radius, start.y, 0), radius};
}

// Goal: under 1 ms a frame.
void BM_FiftyVehiclesAndThePlayer(benchmark::State& state) {
    testkit::VehicleScene scene;
    setQueryClock(nullptr);
    std::vector<std::unique_ptr<_Car_V>> cars;
    // Five columns of ten, their circles (to the left of their start)
    // inside the asphalt; neighbours turn in step, so their circles may
    // overlap.
    for (int col = 0; col < 5; ++col)
        for (int row = 0; row < 10; ++row) {
            const qvVector at(-37.0f + 33.0f * static_cast<float>(col),
                              -64.0f + 40.0f * static_cast<float>(row), 0);
            const int tech = (col + row) % 2 ? scene.vehicles.car : scene.vehicles.lorry;
            cars.push_back(circling(scene, tech, FixtureRoad::asphalt + at, 1, false));
        }
    cars.push_back(circling(scene, scene.vehicles.car, FixtureRoad::asphalt + qvVector(0, 350, 0), 3, true));
    std::vector<_Car_V*> all;
    for (auto& c : cars) all.push_back(c.get());
    settle(scene, all);
    scene.clock.setStep(1.0 / 60.0);
    std::vector<HeldCircle> held;
    for (size_t i = 0; i + 1 < cars.size(); ++i) {
        const int col = static_cast<int>(i) / 10, row = static_cast<int>(i) % 10;
        held.push_back(heldCircle(cars[i].get(), (col + row) % 2 ? 11.0f : 29.0f));
    }
    held.push_back(heldCircle(cars.back().get(), 15.0f));
    for (auto _ : state) {
        scene.clock.tick();
        for (const HeldCircle& h : held) h.steer();
        for (_Car_V* c : all) frame(*c);
    }
    for (_Car_V* c : all)
        if (c->blockedFlag || c->allWheelsOff) state.SkipWithError("a vehicle left the road");
}
BENCHMARK(BM_FiftyVehiclesAndThePlayer)->Unit(benchmark::kMicrosecond);

}  // namespace
