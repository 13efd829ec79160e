// Orientations smoothed along a player's route: the window at the route's
// ends, straight and bent roads, and headings either side of half a turn.
#include "ai/world/smoothed_orientation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/world/player_list.h"
#include "ai/world/road_moves.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

void expectSameMatrix(const dmatrix& a, const dmatrix& b) {
    for (size_t r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_NEAR(a.row[r].x, b.row[r].x, 1e-9);
        EXPECT_NEAR(a.row[r].y, b.row[r].y, 1e-9);
        EXPECT_NEAR(a.row[r].z, b.row[r].z, 1e-9);
    }
}

// A straight route c0 - c1 - c2 - c3 of three 10 m roads along x.
class SmoothedOrientationTest : public ChainWorldTest {
protected:
    AI_Player& onChain(const PositionId& at) {
        AI_Player& p = addPlayer("p");
        p.kind = kKindAI;
        p.route = chainRoute();
        p.setPosition(at);
        return p;
    }
    // The place `metres` from c0 along the route.
    PositionId along(double metres) {
        const int i = std::min(static_cast<int>(metres / 10.0), 2);
        return roadPlace(r[i], (metres - 10.0 * i) / 10.0);
    }
};

TEST_F(SmoothedOrientationTest, TheWindowShrinksAtTheRouteEnds) {
    AI_Player& p = onChain(along(5.0));
    struct Case {
        double metres;
        int window;
    } cases[] = {
        {15.0, 14},  // 15 m either way: the 15.1 m probes stop short
        {26.3, 3},   // 3.7 m before the end: 11.4 m left over ahead
        {3.7, 3},    // the same behind
        {0.5, 0},    // too near the start for a whole metre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metres);
        EXPECT_EQ(smoothingWindow(p.selfId, along(c.metres)), c.window);
    }
}

TEST_F(SmoothedOrientationTest, AStraightRouteGivesThePlainOrientation) {
    AI_Player& p = onChain(along(5.0));
    for (double m : {0.0, 3.7, 15.0, 26.3, 30.0}) {
        SCOPED_TRACE(m);
        expectSameMatrix(orientationSmoothed(p.selfId, along(m)), orientationAt(along(m)));
    }
    const qvMatrix q = getOrientationSmoothed(p.selfId, along(15.0));
    EXPECT_FLOAT_EQ(q.row[1].x, 1.0f);
    EXPECT_FLOAT_EQ(q.row[3].x, 15.0f);
}

TEST_F(SmoothedOrientationTest, HeadingsEitherSideOfHalfATurn) {
    const double across[] = {3.13, -3.13};
    EXPECT_NEAR(std::abs(meanHeading(across, 2)), M_PI, 0.01);
    const double reversed[] = {-3.13, 3.13};
    EXPECT_NEAR(std::abs(meanHeading(reversed, 2)), M_PI, 0.01);
    const double spread[] = {0.1, 0.2, 0.3};
    EXPECT_NEAR(meanHeading(spread, 3), 0.2, 1e-12);
    // A full turn apart is the same heading.
    const double wrapped[] = {0.5, 0.5 + 2.0 * M_PI, 0.5 - 2.0 * M_PI};
    EXPECT_NEAR(meanHeading(wrapped, 3), 0.5, 1e-12);
}

TEST_F(SmoothedOrientationTest, PlainWhereThereIsNothingToSmoothOver) {
    AI_Player& p = onChain(along(5.0));
    // No player: no player is validated.
    expectSameMatrix(orientationSmoothed(noPlayer(), along(12.0)), orientationAt(along(12.0)));
    // Waiting, or without a route.
    p.flags |= kPlayerWaiting;
    expectSameMatrix(orientationSmoothed(p.selfId, along(12.0)), orientationAt(along(12.0)));
    p.flags &= ~kPlayerWaiting;
    p.route.clear();
    expectSameMatrix(orientationSmoothed(p.selfId, along(12.0)), orientationAt(along(12.0)));

    const PlayerId gone = p.selfId;
    erasePlayer(gone);
    EXPECT_EXIT(orientationSmoothed(gone, along(12.0)), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(orientationSmoothed(noPlayer(), roadPlace(r[0], 2.0)), ::testing::ExitedWithCode(1), "");
}

// A route that turns left by a right angle at the corner of a grid.
class SmoothedTurnTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        load(testkit::RoadNetworkBuilder::grid(2, 2, 20.0));
    }
};

TEST_F(SmoothedTurnTest, ACornerIsTakenRound) {
    const NodeId a = node("g0_0"), corner = node("g1_0"), b = node("g1_1");
    AI_Player& p = addPlayer("p");
    p.kind = kKindAI;
    p.route = {Hop(a, findRoadConnecting(a, corner)), Hop(corner, findRoadConnecting(corner, b)),
               Hop(b, RoadId())};
    p.setPosition(PositionId(a));
    // 2 m before the corner.
    double d = 18.0;
    const PositionId place = advancePosition(p.selfId, &p, p.position, d, false);
    ASSERT_EQ(d, 0.0);
    const dmatrix plain = orientationAt(place);
    const dmatrix smooth = orientationSmoothed(p.selfId, place);
    EXPECT_NEAR(plain.row[1].y, 0.0, 1e-9);
    // Turned part of the way towards the next road, still heading along x.
    EXPECT_GT(smooth.row[1].y, 0.05);
    EXPECT_GT(smooth.row[1].x, smooth.row[1].y);
    EXPECT_NEAR(length(smooth.row[1]), 1.0, 1e-9);
    EXPECT_EQ(smooth.row[3], plain.row[3]);
}

}  // namespace
