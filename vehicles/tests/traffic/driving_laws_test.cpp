// The computer drivers' laws as tables.
#include "vehicles/traffic/driving_laws.h"

#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/traffic/race_lanes.h"

namespace {

TEST(DrivingLaws, PickLaneFillsTheHalfWithLanes) {
    struct Case {
        double half;
        int preferred;
        bool side;
        int lane;
        double width;
    };
    const Case cases[] = {
        {5.25, 3, false, 1, 2.625},                             // two lanes of 2.625: the outermost
        {5.25, 0, false, 0, 2.625}, {5.25, 3, true, 2, 2.625},  // keeping to the side: one further out
        {1.0, 2, false, 0, 1.0},                                // no lane fits: the half itself
        {7.0, 3, false, 1, 3.5},    {0.0, 3, false, 0, 1.75},   // no road under the car
        {0.49, 1, true, 0, 1.75},
    };
    for (const Case& c : cases) {
        const LaneChoice l = pickLaneFor(c.half, c.preferred, c.side);
        EXPECT_EQ(l.lane, c.lane) << c.half;
        EXPECT_DOUBLE_EQ(l.laneWidth, c.width) << c.half;
    }
}

TEST(DrivingLaws, StripsOfAVehicleAcrossTheRoad) {
    // A car 2 wide at the middle of lane 0 (1.75 right), lanes 3.5: strips
    // 4 and 5 (s = 5, extent 2 / 1.75).
    EXPECT_EQ(occupiedStrips(1.75, 2 / 1.75, 3.5), (1 << 4) | (1 << 5));
    EXPECT_EQ(occupiedStrips(100, 1, 3.5), 0);  // beyond the last strip
    EXPECT_EQ(occupiedStrips(-100, 1, 3.5), 0);
    EXPECT_EQ(occupiedStrips(-7, 20, 3.5), 0x1ff);  // across every strip
    EXPECT_TRUE(stripsFree(0, 8));
    EXPECT_FALSE(stripsFree(1 << 7, 6));
    EXPECT_FALSE(stripsFree(1 << 7, 7));
}

TEST(DrivingLaws, FollowSpeedByDistance) {
    EXPECT_DOUBLE_EQ(followSpeedFor(50, 15, -1), 5);
    EXPECT_DOUBLE_EQ(followSpeedFor(90, 15, -1), 15);
    EXPECT_DOUBLE_EQ(followSpeedFor(120, 15, -1), 5);
    EXPECT_DOUBLE_EQ(followSpeedFor(120, 15, 12), 12);
    EXPECT_DOUBLE_EQ(followSpeedFor(30, 8, -1), 5);  // 8 - 10 is no speed
}

LaneChooser laneTwo() {
    LaneChooser c;
    c.target = 2;  // lane 1 of 3.5
    c.halfWidth = 10.5;
    c.laneWidth = 3.5;
    c.margin = 3;
    return c;
}

TEST(DrivingLaws, ChooseLaneInwardsFirstThenOutwards) {
    // Strip 7 taken: the own strips 6-7 are not free; 5-6 are.
    LaneChooser c = laneTwo();
    chooseLane(1 << 7, c);
    EXPECT_EQ(c.target, 1);
    EXPECT_TRUE(c.laneFlags & kLaneChangeWanted);

    // Only strips 7 and 8 free on this side: out to half-lane 3.
    c = laneTwo();
    chooseLane((1 << 6) | (1 << 5) | (1 << 4) | (1 << 3) | (1 << 2) | (1 << 1) | 1, c);
    EXPECT_EQ(c.target, 3);

    // Once the own strips are free again the change is over.
    chooseLane(0, c);
    EXPECT_FALSE(c.laneFlags & kLaneChangeWanted);
    EXPECT_EQ(c.target, 3);
}

TEST(DrivingLaws, ChooseLaneKeepsToWhatTheRoadAndTheStopAllow) {
    // Own strips and everything outwards taken; the other half (strips 0-3)
    // is free.
    const int takenRight = 0x1f0;
    LaneChooser c = laneTwo();
    c.target = 0;
    chooseLane(takenRight, c);
    EXPECT_EQ(c.target, -2);  // onto the other half: strips 2 and 3

    c = laneTwo();
    c.target = 0;
    c.roadFlags = 0x4;
    chooseLane(takenRight, c);
    EXPECT_EQ(c.target, 0);
    EXPECT_TRUE(c.laneFlags & kLaneBlocked);

    c = laneTwo();
    c.target = 0;
    c.stop = 12;
    chooseLane(takenRight, c);
    EXPECT_TRUE(c.laneFlags & kLaneBlocked);

    // Following fast traffic or a fixed lane: blocked without a move.
    c = laneTwo();
    c.traffic = true;
    c.follow = 12;
    chooseLane(1 << 7, c);
    EXPECT_EQ(c.target, 2);
    EXPECT_TRUE(c.laneFlags & kLaneBlocked);
    c = laneTwo();
    c.laneFlags = kLaneFixed;
    chooseLane(1 << 7, c);
    EXPECT_EQ(c.target, 2);
    EXPECT_TRUE(c.laneFlags & kLaneBlocked);

    // Blocked holds for one step: once the traffic clears, the car is free
    // (and steers) again, whether its strips cleared or it found a way out.
    chooseLane(0, c);
    EXPECT_EQ(c.laneFlags, kLaneFixed);
    c = laneTwo();
    c.roadFlags = 0x4;
    c.target = 0;
    chooseLane(takenRight, c);
    ASSERT_TRUE(c.laneFlags & kLaneBlocked);
    chooseLane(0x1c0, c);  // strips 4 and 5 free again
    EXPECT_EQ(c.laneFlags, 0);
    EXPECT_EQ(c.target, 0);
    chooseLane(takenRight, c);
    ASSERT_TRUE(c.laneFlags & kLaneBlocked);
    chooseLane(0x0f0, c);  // strip 8 clears: out into the margin
    EXPECT_EQ(c.target, 4);
    EXPECT_EQ(c.laneFlags, kLaneChangeWanted);
}

TEST(DrivingLaws, ChooseLaneHoldsTheHalfLaneAChangeMovedTo) {
    // A two-lane half of 7 with a margin of 2; the car's own lane 0
    // (half-lane 0, strips 4-5) is taken and it changes lanes. Chosen afresh
    // each step, the first free place in order could send it from one edge
    // of the road to the other; the place it moved to is kept while free
    // and allowed.
    struct Case {
        const char* what;
        int occupancy;
        int current;
        int roadFlags;
        double stop;
        int expected;
    };
    const Case cases[] = {
        {"held while free", 0x030, 2, 0, -1, 2},
        {"taken: the next free place in order", 0x0fc, 2, 0, -1, -4},
        {"held in the margin", 0x030, 3, 0, -1, 3},
        {"a stop ahead ends a hold in the margin", 0x030, 3, 0, 12, 0},
        {"held on the other half", 0x030, -4, 0, -1, -4},
        {"not where crossing is forbidden", 0x030, -4, 0x8, -1, 2},
    };
    for (const Case& k : cases) {
        LaneChooser c;
        c.target = 0;
        c.current = k.current;
        c.laneFlags = kLaneChangeWanted;
        c.halfWidth = 7;
        c.margin = 2;
        c.roadFlags = k.roadFlags;
        c.stop = k.stop;
        chooseLane(k.occupancy, c);
        EXPECT_EQ(c.target, k.expected) << k.what;
    }
}

BendAhead straight(const void*, double) {
    return {};
}
BendAhead bend005(const void*, double) {
    return {0x1, 0.05, 100};
}

TEST(DrivingLaws, AdvisedSpeed) {
    struct Case {
        const char* what;
        bool traffic;
        double upright, stop;
        BendProbe bend;
        double speed;
    };
    const Case cases[] = {
        {"cruise", false, 1, -1, straight, 40},
        {"traffic", true, 1, -1, straight, 20},
        {"stop 30", false, 1, 30, straight, std::sqrt(200.0)},
        {"stop 12", false, 1, 12, straight, 5},
        {"stop 8", false, 1, 8, straight, 0},
        {"bend 0.05", false, 1, -1, bend005, 5},
        {"upright 0.7", false, 0.7, -1, straight, 5},
    };
    for (const Case& c : cases) {
        SpeedQuery q;
        q.traffic = c.traffic;
        q.cruise = 40;
        q.upright = c.upright;
        q.stop = c.stop;
        EXPECT_NEAR(advisedSpeedLaw(q, c.bend, nullptr), c.speed, 1e-9) << c.what;
    }
    // A racing traffic car keeps its cap; a bribed one is held to 20.
    SpeedQuery q;
    q.traffic = true;
    q.playerFlags = 0x4000;
    EXPECT_DOUBLE_EQ(advisedSpeedLaw(q, straight, nullptr), 30);
    q.traffic = false;
    q.playerFlags = 0x1000000;
    q.cruise = 40;
    EXPECT_DOUBLE_EQ(advisedSpeedLaw(q, straight, nullptr), 20);
    // Off its line a fast car slows to 0.6 of its bend speed.
    q.playerFlags = 0;
    q.lateralError = 3;
    EXPECT_DOUBLE_EQ(advisedSpeedLaw(q, straight, nullptr), 30 * 0.6);
}

TEST(DrivingLaws, PaceFactorBetweenThreeQuartersAndOneAndAHalf) {
    EXPECT_DOUBLE_EQ(paceFactor(0, 0), 1);
    EXPECT_DOUBLE_EQ(paceFactor(0, 10000), 1.5);
    EXPECT_DOUBLE_EQ(paceFactor(10000, 0), 0.75);
    EXPECT_DOUBLE_EQ(paceFactor(0, 250), 1 + 0.25);
    EXPECT_DOUBLE_EQ(paceFactor(250, 0), 1 - 0.125);
}

TEST(DrivingLaws, Steering) {
    // One metre left of the line on a straight: -0.371, -0.473 as input.
    const double x = steeringAngleFor(2.6, 0, 1, 0, 3.5, false, 5);
    EXPECT_NEAR(x, -1.3 / 3.5, 1e-12);
    EXPECT_NEAR(steeringInputFor(x, 0, 5, 40, 5), -0.473, 1e-3);
    EXPECT_NEAR(steeringInputFor(x, 0, 5, 40, -5), 0.473, 1e-3);
    // At 20 m/s with best value 40: × 0.722, held within 0.4.
    EXPECT_NEAR(steeringInputFor(0.1, 0, 20, 40, 20), 0.1 * 4 / M_PI * (1 - 10 * 0.5 / 18), 1e-8);
    EXPECT_DOUBLE_EQ(steeringInputFor(1, 0, 20, 40, 20), 0.4);
    EXPECT_DOUBLE_EQ(steeringInputFor(1, 1, 20, 40, 20), 1);    // an upgraded steering keeps it
    EXPECT_DOUBLE_EQ(steeringInputFor(1, 0, 20, 20, 20), 0.4);  // 0.7 b below v: halved, held
    // Small errors are left alone; a lane change halves by the speed.
    EXPECT_DOUBLE_EQ(steeringAngleFor(2.6, 0, 0.1, 0, 3.5, false, 5), 0);
    EXPECT_NEAR(steeringAngleFor(2.6, 0, 1, 0, 3.5, true, 5), -(1.3 / 3.5) / 1.0, 1e-12);
}

// On a curve (H = 2.6 × 0.02) the heading term is left out, unless the car
// has turned a radian or more off the road: the lateral term is gone then,
// and the car steers back to the road's heading instead of running off.
TEST(DrivingLaws, ACarTurnedARadianOffTheRoadSteersBackOnACurve) {
    struct Case {
        const char* name;
        double alpha;
        bool laneChange;
        double want;
    };
    const double H = 2.6 * 0.02;
    const Case cases[] = {
        {"heading 0.9 off: the lateral term, damped", 0.9, false, H - 0.5 * (1 - 0.81)},
        {"heading 1.2 off: back to the road's heading", 1.2, false, H - 1.2},
        {"heading 1.2 the other way", -1.2, false, H + 1.2},
        {"heading 1.2 off while changing lanes: the lateral term", 1.2, true, H - 0.5 / (2 * 0.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(steeringAngleFor(2.6, 0.02, 3, c.alpha, 3.5, c.laneChange, 5), c.want, 1e-9);
    }
}

TEST(DrivingLaws, AStuckCarReversesAfterFiveSeconds) {
    StuckWatch w;
    double t = 0;
    bool reversing = false;
    while (!reversing && t < 10) {
        reversing = stuckStep(w, true, 0.04);
        t += 0.04;
    }
    EXPECT_TRUE(reversing);
    EXPECT_GT(t, 5.0);
    EXPECT_LT(t, 5.2);
    EXPECT_DOUBLE_EQ(w.timer, 3);
    // Moving again starts the count anew.
    stuckStep(w, true, 0.04);
    stuckStep(w, false, 0.04);
    EXPECT_EQ(w.counting, 0);
}

TEST(RaceLanes, SlotsAndRoadWidths) {
    EXPECT_EQ(raceLane(0), 0);
    EXPECT_EQ(raceLane(1), -1);
    EXPECT_EQ(raceLane(2), 0);
    EXPECT_EQ(raceLane(3), -1);
    EXPECT_EQ(raceLane(4), -1);
    EXPECT_EQ(raceLane(5), 0);
    EXPECT_EQ(outermostLane(14), 1);
    EXPECT_EQ(outermostLane(2), 0);
    EXPECT_EQ(outermostLane(0), 0);
    // Lane 1 of a 14-wide road stands 5.25 right of the centre; lane -1
    // 1.75 left of it.
    EXPECT_FLOAT_EQ(laneMatrix(1, 3.5, qvMatrix()).row[3].x, 5.25f);
    EXPECT_FLOAT_EQ(laneMatrix(raceLane(3), 3.5, qvMatrix()).row[3].x, -1.75f);
    EXPECT_FLOAT_EQ(laneMatrix(raceLane(2), 3.5, qvMatrix()).row[3].x, 1.75f);
}

}  // namespace
