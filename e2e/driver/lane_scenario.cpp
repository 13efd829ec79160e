// Lane keeping by key taps: a new single game, the truck driven by the
// autopilot round Town AA's crossing onto the straight road east, then by
// a driver who sees only what the screen shows of the road (how far the
// truck stands from its lane's middle and how it points along the road)
// and steers by taps of the arrow keys, each at most 0.3 s long and then
// released. It speeds up to 60 km/h on the accelerator alone (never the
// strong accelerator, whose quick steering a person does not want) and
// holds that speed; for 60 s at that speed the truck keeps within its
// lane's width. "e2e: kept the lane" with the largest offset tells.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "e2e/driver/autopilot.h"
#include "e2e/driver/scenarios.h"
#include "platform/window_messages.h"

namespace e2e {

namespace {

// The road east of Town AA runs along the x axis from the town's crossing;
// traffic keeps right, so the truck's lane (3.5 m wide) lies south of the
// road's middle.
constexpr double kLaneWidth = 3.5;
constexpr double kLaneMiddle = -kLaneWidth / 2;
constexpr double kOntoTheStraight = 60.0;  // metres east of the crossing
constexpr double kSpeed = 60.0 / 3.6;      // metres a second
constexpr double kHeld = 60.0;             // seconds kept at speed
// Up to speed within this time (a loaded lorry is slow).
constexpr double kSpeedUpLimit = 60.0;
constexpr int kApproachFrames = 3000;
// The driver looks every so often, as a person glances at the road, and
// judges the offset and the heading only as finely as a picture shows them.
constexpr double kGlance = 0.4;         // seconds
constexpr double kOffsetSeen = 0.2;     // metres
constexpr double kHeadingSeen = 0.005;  // radians
// A tap's length from how far the truck should turn: the wanted heading
// grows with the offset, and the taps turn the truck toward it.
constexpr double kHeadingPerMetre = 0.02;  // radians
constexpr double kLongestTap = 0.3;        // seconds
constexpr double kTapPerRadian = 6.0;      // seconds of key per radian of turn wanted
constexpr double kShortestTap = 0.03;

double seen(double value, double step) {
    return std::round(value / step) * step;
}

}  // namespace

int laneScenario(GameDriver& driver, const ScenarioArgs& args) {
    const bool arcade = args.text("mode") == "arcade";
    startNewSingleGame(driver, arcade);

    // Round the crossing onto the straight, at walking pace.
    driveTo(driver, {"Town AA's crossing", 0, 0, 12.0, 6.0, false}, kApproachFrames);
    driveTo(driver, {"the straight east", kOntoTheStraight, kLaneMiddle, 6.0, 6.0, false}, kApproachFrames);

    const GameDriver::UnseenFrames unseen(driver);
    GameState last = driver.state();
    const double step = last.frameStep > 0 ? last.frameStep : 0.04;
    double time = 0, atSpeed = -1, nextGlance = 0, tapLeft = 0;
    double worst = 0;
    uint32_t tapKey = 0;
    bool accelerating = false;
    while (atSpeed < 0 || time - atSpeed < kHeld) {
        driver.frames(1);
        const GameState now = driver.state();
        const double dt = now.frameStep > 0 ? now.frameStep : step;
        time += dt;
        const double speed = std::hypot(now.x - last.x, now.y - last.y) / dt;
        last = now;
        const double offset = now.y - kLaneMiddle;
        worst = std::max(worst, std::fabs(offset));
        if (std::fabs(offset) > kLaneWidth / 2)
            driver.fail("the truck left its lane: " + std::to_string(offset) + " m from its middle at " +
                        std::to_string(time) + " s, x " + std::to_string(now.x));
        if (atSpeed < 0 && speed > 0.95 * kSpeed) atSpeed = time;
        if (atSpeed < 0 && time > kSpeedUpLimit) driver.fail("the truck did not reach 60 km/h");

        // The accelerator holds the speed.
        const bool wantGas = speed < kSpeed;
        if (wantGas != accelerating) {
            accelerating = wantGas;
            if (wantGas)
                driver.keyDown(platform::kVkUp);
            else
                driver.keyUp(platform::kVkUp);
        }

        // A tap ends after its length.
        if (tapKey != 0) {
            tapLeft -= dt;
            if (tapLeft <= dt / 2) {
                driver.keyUp(tapKey);
                tapKey = 0;
            }
            continue;
        }
        if (time < nextGlance) continue;
        nextGlance = time + kGlance;
        // What the screen shows: the offset from the lane's middle and the
        // way the truck points along the road (positive: to the left).
        const double shownOffset = seen(offset, kOffsetSeen);
        const double shownHeading = seen(std::atan2(now.forwardY, now.forwardX), kHeadingSeen);
        const double wanted = std::clamp(-kHeadingPerMetre * shownOffset, -0.05, 0.05);
        const double turn = wanted - shownHeading;
        const double length = std::min(kLongestTap, std::fabs(turn) * kTapPerRadian);
        if (length < kShortestTap) continue;
        tapKey = turn > 0 ? platform::kVkLeft : platform::kVkRight;
        tapLeft = length;
        driver.keyDown(tapKey);
    }
    if (tapKey) driver.keyUp(tapKey);
    if (accelerating) driver.keyUp(platform::kVkUp);
    std::fprintf(stderr, "e2e: kept the lane for %.0f s at 60 km/h, at most %.2f m from its middle\n", kHeld,
                 worst);
    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
