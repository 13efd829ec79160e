// The ground contact and the tyre forces of one vehicle step: the ground
// probes of a six-wheel lorry on the fixture road, and the wheel forces of
// a step (frames, lateral, longitudinal, sums and the limiter).
#include <benchmark/benchmark.h>

#include "engine/pos_angles.h"
#include "physics/car_v.h"
#include "render/node_query.h"
#include "testkit/vehicle_scene.h"

namespace {

void BM_GetGroundSixWheelLorry(benchmark::State& state) {
    testkit::VehicleScene scene;
    auto lorry = scene.build(scene.vehicles.lorry, testkit::FixtureRoad::asphalt + qvVector(10, 20, 0), 0.4f);
    // The probes time themselves with the game clock, as in the game.
    setQueryClock(nullptr);
    lorry->V = lorry->heading * 15.0f;
    for (auto _ : state) {
        const int touching = lorry->getGround();
        benchmark::DoNotOptimize(touching);
        if (touching != 6) state.SkipWithError("a wheel lost the road");
    }
}
BENCHMARK(BM_GetGroundSixWheelLorry);

void BM_WheelForcesOfAStep(benchmark::State& state) {
    testkit::VehicleScene scene;
    auto lorry = scene.build(scene.vehicles.lorry, testkit::FixtureRoad::asphalt, 0.4f);
    _Car_V& c = *lorry;
    c.getGround();
    c.stepMode = 3;
    c.V = c.heading * 15.0f;
    c.L = rotate(mulComponents(qvVector(0, 0, 0.1f), c.I), c.pos);
    c.updateKinematicReadouts();
    c.T.driveForce = 8000.0f;
    c.cmd.brake = 0.0f;
    c.steerAngle = 0.1f;
    c.steeringGeometry();
    const qvMatrix steer = rotationAboutLine(qvVector(), c.upNormal, c.steerAngle);
    const float h = 0.02f;
    for (auto _ : state) {
        c.updateWheelFrames(steer);
        c.updateSlideSummary();
        c.kinematicTurn();
        c.make_frs(c.staticLoad);
        c.wheelLongitudinalForces(c.staticLoad);
        qvVector force, torque, ground = c.groundVelocity;
        c.sumWheelForces(force, torque);
        c.limitStepForces(force, torque, ground, c.L, h);
        benchmark::DoNotOptimize(force);
        benchmark::DoNotOptimize(torque);
    }
}
BENCHMARK(BM_WheelForcesOfAStep);

}  // namespace
