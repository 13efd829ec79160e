// Autopilot; see autopilot.h.
#include "e2e/driver/autopilot.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/window_messages.h"

namespace e2e {

namespace {

// Below this speed (metres a second) the truck counts as standing.
constexpr double kStanding = 0.3;
// The heading error (radians) the autopilot lets pass before it steers.
constexpr double kHeadingSlack = 0.04;
// The frame step assumed before the game reports one (seconds).
constexpr double kDefaultFrameStep = 0.04;
// A route's corner: the speed it is taken at, the turn (radians) from which
// a corner is one, and how far from the node a waypoint counts as reached.
constexpr double kCornerSpeed = 5.0;
constexpr double kCornerTurn = 0.3;
constexpr double kWaypointRadius = 12.0;
// How much faster than the corner's speed the truck may be per metre before
// it: a gentle braking curve.
constexpr double kApproachPerMetre = 0.2;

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
    const double step = after.frameStep > 0 ? after.frameStep : kDefaultFrameStep;
    return std::hypot(after.x - before.x, after.y - before.y) / step;
}

// One frame toward (x, y) at about `wanted` metres a second: steering and
// the pedals set, the frame run; the state after it.
GameState stepToward(GameDriver& driver, Keys& keys, const GameState& last, double x, double y, double wanted,
                     const FrameObserver& onFrame) {
    const double heading = std::atan2(last.forwardY, last.forwardX);
    const double error = wrapAngle(std::atan2(y - last.y, x - last.x) - heading);
    // A counter-clockwise turn (seen from above) is a left turn.
    keys.set(platform::kVkLeft, error > kHeadingSlack);
    keys.set(platform::kVkRight, error < -kHeadingSlack);
    if (std::fabs(error) > 0.5) wanted *= 0.5;
    driver.frames(1);
    GameState now = driver.state();
    if (onFrame) onFrame(last, now);
    const double speed = speedBetween(last, now);
    keys.set(platform::kVkUp, speed < wanted);
    keys.set(platform::kVkDown, speed > wanted * 1.3);
    return now;
}

// The turn (radians) at route point i between the legs in and out of it.
double turnAt(const std::vector<RoutePoint>& route, size_t i) {
    if (i == 0 || i + 1 >= route.size()) return 0;
    const double in = std::atan2(route[i].y - route[i - 1].y, route[i].x - route[i - 1].x);
    const double out = std::atan2(route[i + 1].y - route[i].y, route[i + 1].x - route[i].x);
    return std::fabs(wrapAngle(out - in));
}

}  // namespace

GameState stopTruck(GameDriver& driver, int frameLimit, const FrameObserver& onFrame) {
    Keys keys(driver);
    GameState last = driver.state();
    std::optional<GameDriver::UnseenFrames> unseen(std::in_place, driver);
    for (int k = 0; k < frameLimit; ++k) {
        keys.set(platform::kVkDown, true);
        driver.frames(1);
        GameState now = driver.state();
        if (onFrame) onFrame(last, now);
        const double speed = speedBetween(last, now);
        last = now;
        if (speed < kStanding) {
            keys.release();
            // The frame the truck ends standing in is drawn, for a picture.
            unseen.reset();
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
    std::optional<GameDriver::UnseenFrames> unseen(std::in_place, driver);
    for (int k = 0; k < frameLimit; ++k) {
        const double distance = std::hypot(target.x - last.x, target.y - last.y);
        if (distance < target.stopRadius) {
            if (!target.stop) return last;
            keys.release();
            unseen.reset();
            return stopTruck(driver, frameLimit - k, onFrame);
        }
        // Slower near the point, so the stop falls inside the radius.
        const double approach = target.stop ? std::max(2.0, distance / 4) : target.cruise;
        last = stepToward(driver, keys, last, target.x, target.y, std::min(target.cruise, approach), onFrame);
    }
    driver.fail(std::string("the truck did not reach ") + target.name + " within " +
                std::to_string(frameLimit) + " frames");
}

bool driveUntil(GameDriver& driver, const DriveTarget& target, int frameLimit,
                const std::function<bool(const GameState&)>& done, const FrameObserver& onFrame) {
    Keys keys(driver);
    GameState last = driver.state();
    if (!last.hasTruck) driver.fail(std::string("no truck to drive to ") + target.name);
    const GameDriver::UnseenFrames unseen(driver);
    for (int k = 0; k < frameLimit; ++k) {
        last = stepToward(driver, keys, last, target.x, target.y, target.cruise, onFrame);
        if (done(last)) return true;
    }
    return false;
}

namespace {

// Along the route's nodes: with `forFrames` set, for that many frames (the
// route must last them) and still at speed at the end; else to a stop
// within `stopRadius` of its last node.
GameState alongRoute(GameDriver& driver, const std::vector<RoutePoint>& route, double cruise,
                     double stopRadius, int frameLimit, const FrameObserver& onFrame, int forFrames) {
    if (route.empty()) driver.fail("no route to drive");
    Keys keys(driver);
    GameState last = driver.state();
    if (!last.hasTruck) driver.fail("no truck to drive to " + route.back().node);
    // A truck already on the road from the first node to the second goes
    // on to the second rather than turning back.
    size_t at = 0;
    while (at + 1 < route.size() &&
           std::hypot(route[at + 1].x - last.x, route[at + 1].y - last.y) <
               std::hypot(route[at + 1].x - route[at].x, route[at + 1].y - route[at].y))
        ++at;
    int driven = 0;
    std::optional<GameDriver::UnseenFrames> unseen(std::in_place, driver);
    for (int k = 0; k < frameLimit; ++k) {
        if (forFrames > 0 && driven == forFrames) return last;
        // The drive's last frame is drawn, for a picture of the truck at speed.
        if (forFrames > 0 && driven == forFrames - 1) unseen.reset();
        const bool final = at + 1 == route.size();
        const RoutePoint& point = route[at];
        const double distance = std::hypot(point.x - last.x, point.y - last.y);
        if (!final && distance < kWaypointRadius) {
            ++at;
            continue;
        }
        if (final && distance < stopRadius) {
            if (forFrames > 0) driver.fail("the route to " + route.back().node + " ended before its frames");
            keys.release();
            unseen.reset();
            return stopTruck(driver, frameLimit - k, onFrame);
        }
        // The speed the truck should have at the point, and a braking curve
        // toward it.
        const double atPoint = final ? 0.0 : turnAt(route, at) > kCornerTurn ? kCornerSpeed : cruise;
        const double wanted = std::clamp(atPoint + kApproachPerMetre * distance, 2.0, cruise);
        last = stepToward(driver, keys, last, point.x, point.y, wanted, onFrame);
        ++driven;
    }
    driver.fail("the truck did not reach " + route.back().node + " within " + std::to_string(frameLimit) +
                " frames");
}

}  // namespace

GameState driveRoute(GameDriver& driver, const std::vector<RoutePoint>& route, double cruise,
                     double stopRadius, int frameLimit, const FrameObserver& onFrame) {
    return alongRoute(driver, route, cruise, stopRadius, frameLimit, onFrame, 0);
}

GameState driveRouteFor(GameDriver& driver, const std::vector<RoutePoint>& route, double cruise, int frames,
                        const FrameObserver& onFrame) {
    return alongRoute(driver, route, cruise, 0, 2 * frames + static_cast<int>(route.size()), onFrame, frames);
}

}  // namespace e2e
