// The computer drivers' view of the road on a loaded road network.
#include "vehicles/traffic/road_probe.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/road_geometry.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

class RoadProbe : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        // A single straight road climbs 10 over a run of 100, so it has an incline to measure but
        // no bend, and it ends about 100.5 from its start.
        testkit::RoadNetworkBuilder b;
        const int a = b.node("a", {0, 0, 0});
        const int c = b.node("c", {100, 0, 10});
        b.road(a, c, 4);
        load(b);
    }
    PositionId at(double offset) { return roadPlace(RoadId(0), offset); }
};

TEST_F(RoadProbe, OffsetIsPositiveLeftOfTheDirectionOfTravel) {
    RoadSides sides;
    const qvVector c = getCoordinates(at(0.3));
    const double left = roadOffsetAt(at(0.3), translationMatrix(c.x, c.y + 1.5f, 7), 0, sides);
    const qvVector t = getTangent(at(0.3));
    // Left of travel is +y when the tangent points to +x and -y when it points to -x, so the point
    // at y + 1.5 gives +1.5 or -1.5.
    const double sign = t.x > 0 ? 1 : -1;  // the road may run either way
    EXPECT_NEAR(left, 1.5 * sign, 1e-3);
    // Passing 1 reverses the direction of travel, so the same point changes sides and its sign
    // flips.
    EXPECT_NEAR(roadOffsetAt(at(0.3), translationMatrix(c.x, c.y + 1.5f, 7), 1, sides), -1.5 * sign, 1e-3);
    EXPECT_GT(sides.halfWidth, 0);
    // Height does not count.
    EXPECT_NEAR(roadOffsetAt(at(0.3), translationMatrix(c.x, c.y, 50), 0, sides), 0, 1e-3);
}

TEST_F(RoadProbe, HeadingIsHorizontalWithItsIncline) {
    double incline = 0;
    const qvVector h = roadHeading(at(0.5), 0, &incline);
    EXPECT_NEAR(length(h), 1, 1e-5);
    EXPECT_NEAR(h.z, 0, 1e-6);
    EXPECT_NEAR(std::fabs(h.x), 1, 1e-4);
    // The sine is the rise over the sloping length, 10 / 100.5, which gives about 0.0997 radians.
    const double slope = std::asin(10 / std::sqrt(100.0 * 100 + 10 * 10));
    EXPECT_NEAR(std::fabs(incline), slope, 1e-3);
    double back = 0;
    const qvVector r = roadHeading(at(0.5), 1, &back);
    EXPECT_NEAR(r.x, -h.x, 1e-6);
    EXPECT_NEAR(back, -incline, 1e-6);
}

TEST_F(RoadProbe, AStraightRoadHasNoBendUntilItsEnd) {
    // Curvature starts at 1 so that the near-zero check fails if the call leaves it unwritten.
    double curvature = 1, covered = 0;
    EXPECT_EQ(roadBendFlags(at(0.0), noPlayer(), curvature, covered, 40, 0) & kBendAhead, 0);
    EXPECT_NEAR(curvature, 0, 1e-4);
    EXPECT_NEAR(roadCurvatureAhead(at(0.0), noPlayer(), 15, 0), 0, 1e-4);
    // Without a player there is no route: the stretch ahead ends at once.
    const int flags = roadBendFlags(at(0.0), noPlayer(), curvature, covered, 300, 0);
    EXPECT_TRUE(flags & kRouteEndsAhead);
    // The limit of 150 lies between the road's length and the 300 asked for, so covered must stop
    // near the road's end.
    EXPECT_LT(covered, 150);
}

}  // namespace
