// The computer drivers' demo: the player's vehicle and fifty computer cars
// on the traffic loop for one simulated minute at 40 ms a frame. No car
// leaves the road, the cars on a straight end on their lane's line, and the
// cars that meet the red light stop before its line.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/world/road_geometry.h"
#include "vehicles/tests/traffic_loop_world.h"
#include "vehicles/traffic/road_probe.h"

namespace {

using testkit::TrafficLoop;

constexpr int kCars = 50;
constexpr double kMinute = 60.0;
// How far from a bend a straight counts as one.
constexpr float kClearOfBends = 15.0f;
// A car that has kept its lane this long (s) has settled on its line.
constexpr double kSettled = 5.0;
// A car this far before the line when the light turns red can stop.
constexpr float kCanStop = 30.0f;

bool onStraight(const qvVector& p) {
    const float r = TrafficLoop::kRadius + kClearOfBends;
    const float nearSide = TrafficLoop::kRoadWidth / 2 + 2;
    const bool upright = std::fabs(std::fabs(p.x) - TrafficLoop::kHalfX) < nearSide &&
                         p.y > TrafficLoop::kBottom + r && p.y < TrafficLoop::kTop - r;
    const bool across =
        (std::fabs(p.y - TrafficLoop::kBottom) < nearSide || std::fabs(p.y - TrafficLoop::kTop) < nearSide) &&
        std::fabs(p.x) < TrafficLoop::kHalfX - r;
    return upright || across;
}

// On the light's straight, before the line: the distance to it.
bool beforeTheLine(const qvVector& p, float& distance) {
    if (std::fabs(p.x - TrafficLoop::kHalfX) > TrafficLoop::kRoadWidth / 2) return false;
    distance = TrafficLoop::kStopLineY - p.y;
    return distance > 0 && p.y > TrafficLoop::kBottom + TrafficLoop::kRadius;
}

// Fifty cars make dense traffic on the loop: the queue at the red light
// clears slowly (a standing car waits until the vehicle ahead has gone
// some 60 m), and a car whose lane and every way round are taken stands
// where its change stopped. The cars that end the minute on a straight,
// having kept their lane for the last seconds, are on its line.
TEST(TrafficLoopDemo, FiftyCarsKeepTheirLanesAndStopAtTheRedLight) {
    vehicletest::TrafficLoopWorld w(kCars);
    ASSERT_NE(w.lights, nullptr);
    const int frames = static_cast<int>(kMinute / vehicletest::TrafficLoopWorld::kFrame + 0.5);
    // Where each car stood before the line when the light last turned red
    // (negative: past it or elsewhere).
    std::vector<float> atRed(kCars, -1);
    int wasGo = w.lights->goFlag();
    // Since when each car has kept its lane: no change wanted, not blocked,
    // the same target half-lane.
    std::vector<double> keptSince(kCars, 0);
    std::vector<int> lastTarget(kCars, 0);
    int stoppedAtLine = 0;
    for (int f = 0; f < frames; ++f) {
        w.frame();
        const int go = w.lights->goFlag();
        for (int i = 0; i < kCars; ++i) {
            _Vehicle& v = *w.cars[static_cast<size_t>(i)];
            const _SecondCar& c = *secondCarOf(v);
            if ((c.laneFlags & (kLaneChangeWanted | kLaneBlocked)) ||
                c.targetHalfLane != lastTarget[static_cast<size_t>(i)])
                keptSince[static_cast<size_t>(i)] = (f + 1) * vehicletest::TrafficLoopWorld::kFrame;
            lastTarget[static_cast<size_t>(i)] = c.targetHalfLane;
            const qvVector p = v.getM().row[3];
            RoadSides sides;
            const double offset = roadOffsetAt(getPositionId(v.player), v.getM(), 0, sides);
            // Beyond its half width and margin a car would be off the road.
            ASSERT_LE(std::fabs(offset), sides.halfWidth + sides.margin)
                << "car " << i << " left the road at " << f * 0.04 << " s";
            float d = 0;
            const bool before = beforeTheLine(p, d);
            if (go == 0 && wasGo != 0) atRed[static_cast<size_t>(i)] = before ? d : -1;
            if (go == 0 && atRed[static_cast<size_t>(i)] >= kCanStop) {
                EXPECT_TRUE(before) << "car " << i << " ran the red light at " << f * 0.04 << " s";
            }
            if (go == 0 && before && d < 20 && length(v.V) < 0.5f) ++stoppedAtLine;
        }
        if (go != 0) std::fill(atRed.begin(), atRed.end(), -1.0f);
        wasGo = go;
    }
    EXPECT_GT(stoppedAtLine, 0) << "no car waited at the red light";

    int keepingLane = 0;
    for (int i = 0; i < kCars; ++i) {
        _Vehicle& v = *w.cars[static_cast<size_t>(i)];
        const _SecondCar& c = *secondCarOf(v);
        if (!onStraight(v.getM().row[3]) || kMinute - keptSince[static_cast<size_t>(i)] < kSettled) continue;
        ++keepingLane;
        RoadSides sides;
        const double offset = roadOffsetAt(getPositionId(v.player), v.getM(), 0, sides);
        const double fromLine = (c.targetHalfLane + 1) * c.laneWidth * 0.5 + offset;
        EXPECT_LE(std::fabs(fromLine), 1.0) << "car " << i << " half-lane " << c.targetHalfLane;
    }
    EXPECT_GE(keepingLane, kCars / 10);
}

// The loop along the track, as the bench lays it for traffic that grows
// with the loop: narrow, with tight bends and the straights 26 m apart.
// For half a minute every car keeps to its road and to the track's height,
// and goes on round: none stands still for good behind the others.
TEST(TrafficLoopDemo, CarsOnTheLoopAlongTheTrackKeepTheRoadAndGoRound) {
    constexpr int kTrackCars = 20;
    constexpr double kHalfMinute = 30.0;
    const testkit::TrafficLoopLayout loop = TrafficLoop::onTrack(32.0 * kTrackCars);
    vehicletest::TrafficLoopWorld w(kTrackCars, loop);
    const int frames = static_cast<int>(kHalfMinute / vehicletest::TrafficLoopWorld::kFrame + 0.5);
    std::vector<double> travelled(kTrackCars, 0);
    for (int f = 0; f < frames; ++f) {
        std::vector<qvVector> before;
        for (_Vehicle* v : w.cars) before.push_back(v->getM().row[3]);
        w.frame();
        for (int i = 0; i < kTrackCars; ++i) {
            _Vehicle& v = *w.cars[static_cast<size_t>(i)];
            const qvVector p = v.getM().row[3];
            travelled[static_cast<size_t>(i)] += length(p - before[static_cast<size_t>(i)]);
            RoadSides sides;
            const double offset = roadOffsetAt(getPositionId(v.player), v.getM(), 0, sides);
            ASSERT_LE(std::fabs(offset), sides.halfWidth + sides.margin)
                << "car " << i << " left the road at " << f * 0.04 << " s";
            ASSERT_LT(std::fabs(p.z), 3.0f) << "car " << i << " left the track at " << f * 0.04 << " s";
        }
    }
    // At least a tenth of the loop in half a minute: a car queued at the
    // red light or slowed for the bends still gets going.
    for (int i = 0; i < kTrackCars; ++i)
        EXPECT_GT(travelled[static_cast<size_t>(i)], TrafficLoop::length(loop) / 10) << "car " << i;
}

}  // namespace
