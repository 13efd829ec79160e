// Autopilot; see autopilot.h.
#include "e2e/driver/autopilot.h"

#include <algorithm>
#include <cmath>

#include "platform/window_messages.h"

namespace e2e {

namespace {

// Below this speed (metres a second) the truck counts as standing.
constexpr double kStanding = 0.3;
// The heading error (radians) the autopilot lets pass before it steers.
constexpr double kHeadingSlack = 0.04;
// The frame step every run uses (seconds).
constexpr double kFrameStep = 0.04;

// The driving keys, held or released once per frame.
class Keys {
public:
    explicit Keys(GameDriver& driver) : driver_(driver) {}
    ~Keys() { release(); }
    void set(uint32_t key, bool down) {
        bool& held = heldOf(key);
        if (held == down) return;
        held = down;
        if (down)
            driver_.keyDown(key);
        else
            driver_.keyUp(key);
    }
    void release() {
        for (uint32_t key : {platform::kVkUp, platform::kVkDown, platform::kVkLeft, platform::kVkRight})
            set(key, false);
    }

private:
    bool& heldOf(uint32_t key) {
        return held_[key - platform::kVkLeft];  // Left, Up, Right, Down are adjacent
    }
    GameDriver& driver_;
    bool held_[4] = {};
};

double wrapAngle(double a) {
    while (a > M_PI) a -= 2 * M_PI;
    while (a < -M_PI) a += 2 * M_PI;
    return a;
}

double speedBetween(const GameState& before, const GameState& after) {
    return std::hypot(after.x - before.x, after.y - before.y) / kFrameStep;
}

}  // namespace

GameState stopTruck(GameDriver& driver, int frameLimit) {
    Keys keys(driver);
    GameState last = driver.state();
    for (int k = 0; k < frameLimit; ++k) {
        keys.set(platform::kVkDown, true);
        driver.frames(1);
        GameState now = driver.state();
        const double speed = speedBetween(last, now);
        last = now;
        if (speed < kStanding) {
            keys.release();
            driver.frames(1);
            return driver.state();
        }
    }
    driver.fail("the truck did not stop within " + std::to_string(frameLimit) + " frames");
}

GameState driveTo(GameDriver& driver, const DriveTarget& target, int frameLimit,
                  const FrameObserver& onFrame) {
    Keys keys(driver);
    GameState last = driver.state();
    if (!last.hasTruck) driver.fail(std::string("no truck to drive to ") + target.name);
    for (int k = 0; k < frameLimit; ++k) {
        const double dx = target.x - last.x, dy = target.y - last.y;
        const double distance = std::hypot(dx, dy);
        if (distance < target.stopRadius) {
            if (!target.stop) return last;
            keys.release();
            return stopTruck(driver, frameLimit - k);
        }
        const double heading = std::atan2(last.forwardY, last.forwardX);
        const double error = wrapAngle(std::atan2(dy, dx) - heading);
        // A counter-clockwise turn (seen from above) is a left turn.
        keys.set(platform::kVkLeft, error > kHeadingSlack);
        keys.set(platform::kVkRight, error < -kHeadingSlack);
        // Slower near the point and in sharp turns, so the stop falls
        // inside the radius.
        const double approach = target.stop ? std::max(2.0, distance / 4) : target.cruise;
        const double wanted = std::min(target.cruise, approach) * (std::fabs(error) > 0.5 ? 0.5 : 1.0);
        driver.frames(1);
        GameState now = driver.state();
        if (onFrame) onFrame(last, now);
        const double speed = speedBetween(last, now);
        keys.set(platform::kVkUp, speed < wanted);
        keys.set(platform::kVkDown, speed > wanted * 1.3);
        last = now;
    }
    driver.fail(std::string("the truck did not reach ") + target.name + " within " +
                std::to_string(frameLimit) + " frames");
}

}  // namespace e2e
