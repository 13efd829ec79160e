// A lorry driven headless on the fixture road's asphalt, once in each step
// model: from rest at full throttle to 20 m/s, round a left bend of a
// quarter turn at that speed, then full brake to a stop, where it stays.
// Prints the run and answers 1 when something is not as it should be.
//
//   rovan_drive_demo
#include <cmath>
#include <cstdio>

#include "physics/car_v.h"
#include "platform/crt.h"
#include "testkit/vehicle_scene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kCruise = 20.0f;
constexpr float kBendSteer = 0.08f;  // of full lock: a bend of about 80 m radius
constexpr float kQuarterTurn = 1.5707963f;

struct Run {
    testkit::VehicleScene& scene;
    _Car_V& lorry;
    float time = 0.0f;

    void frame() {
        scene.clock.tick();
        lorry.run();
        time += static_cast<float>(kFrame);
    }
    float speed() const { return dot(lorry.V, lorry.heading); }
    float yaw() const { return -std::atan2(lorry.pos.row[1].x, lorry.pos.row[1].y); }
    qvVector where() const { return lorry.pos.row[3]; }
    // Throttle while slower than the cruise.
    void holdCruise() { lorry.cmd.throttleKey = speed() < kCruise ? 2 : 0; }
};

bool drive(int mode) {
    testkit::VehicleScene scene;
    platform::crtSrand(1);
    auto lorry = scene.build(scene.vehicles.lorry, testkit::FixtureRoad::asphalt + qvVector(60, -90, 0));
    _Car_V& c = *lorry;
    c.stepMode = mode;
    c.cmd.engineRequest = 1;
    c.cmd.analogSteering = 1;
    scene.clock.setStep(kFrame);
    Run run{scene, c};
    std::printf("%s, mode %d (%s)\n", c.record().typeName, mode, mode == 1 ? "single pass" : "full dynamics");
    while (run.time < 1.0f) run.frame();

    const qvVector start = run.where();
    const float startTime = run.time;
    while (run.speed() < kCruise && run.time < 30.0f) {
        run.lorry.cmd.throttleKey = 2;
        run.frame();
    }
    std::printf("  %.1f s from rest to %.1f m/s over %.1f m, in gear %d\n",
                static_cast<double>(run.time - startTime), static_cast<double>(run.speed()),
                static_cast<double>(length(run.where() - start)), c.T.gear);
    bool good = run.speed() >= kCruise;

    c.cmd.analogSteer = kBendSteer;
    const qvVector bendStart = run.where();
    const float yaw0 = run.yaw();
    float slowest = run.speed();
    while (run.yaw() - yaw0 < kQuarterTurn && run.time < 60.0f) {
        run.holdCruise();
        run.frame();
        slowest = std::fmin(slowest, run.speed());
    }
    c.cmd.analogSteer = 0.0f;
    std::printf("  a left bend of %.0f degrees over %.1f m, not slower than %.1f m/s\n",
                static_cast<double>((run.yaw() - yaw0) * 57.29578f),
                static_cast<double>(length(run.where() - bendStart)), static_cast<double>(slowest));
    good = good && run.yaw() - yaw0 >= kQuarterTurn && slowest > 0.8f * kCruise && c.blockedFlag == 0;

    const float braked = run.speed();
    const qvVector brakeStart = run.where();
    c.cmd.throttleKey = 0;
    c.cmd.brakeKey = 2;
    const float brakeTime = run.time;
    while (length(c.V) > 0.01f && run.time - brakeTime < 10.0f) run.frame();
    const float distance = length(run.where() - brakeStart);
    std::printf("  full brake from %.1f m/s: stopped after %.1f m in %.1f s\n", static_cast<double>(braked),
                static_cast<double>(distance), static_cast<double>(run.time - brakeTime));
    good = good && distance < 30.0f;

    const qvVector stopped = run.where();
    const float stopTime = run.time;
    while (run.time - stopTime < 5.0f) run.frame();
    const float creep = length(run.where() - stopped);
    std::printf("  5 s later it has moved %.3f m\n", static_cast<double>(creep));
    good = good && creep < 0.05f;
    std::printf("  %s\n", good ? "as expected" : "NOT as expected");
    return good;
}

}  // namespace

int main() {
    const bool single = drive(1);
    const bool full = drive(3);
    return single && full ? 0 : 1;
}
