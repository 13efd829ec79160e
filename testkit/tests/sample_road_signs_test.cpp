// The warning boards before the sample world's crossings: every crossing a
// long road leads to is warned of on it, 150 m out, on the right of the
// traffic coming toward it, and no board stands on the asphalt or its verge.
#include "testkit/sample_road_signs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "testkit/sample_land.h"
#include "testkit/sim_world.h"

namespace {

TEST(SampleRoadSigns, EveryCrossingIsWarnedOfFromTheRightOfItsLongRoads) {
    const testkit::RoadNetworkBuilder& net = testkit::sampleRoads();
    std::set<std::string> warned;
    for (const testkit::SampleRoadSign& s : testkit::sampleCrossingWarnings()) {
        warned.insert(s.crossing);
        const testkit::RoadPoint* crossing = nullptr;
        for (const auto& n : net.nodes())
            if (n.name == s.crossing) crossing = &n.position;
        ASSERT_NE(crossing, nullptr) << s.crossing;
        // 150 m out along the road, beside it.
        const double ax = s.x - crossing->x, ay = s.y - crossing->y;
        EXPECT_NEAR(ax * s.facingX + ay * s.facingY, testkit::kCrossingWarningAhead, 1e-6) << s.crossing;
        // The traffic toward the crossing drives against the board's facing:
        // the board stands on its right.
        const double towardX = -s.facingX, towardY = -s.facingY;
        EXPECT_LT(towardX * ay - towardY * ax, 0) << s.crossing << " at (" << s.x << ", " << s.y << ")";
        // Its inner edge stands off the asphalt and its verge.
        const double innerEdge = testkit::distanceToSampleRoad(s.x, s.y) - testkit::kCrossingWarningWidth / 2;
        EXPECT_GT(innerEdge, testkit::kSimWorldRoadWidth / 2 + 1.0)
            << s.crossing << " at (" << s.x << ", " << s.y << ")";
    }
    // The towns' crossings and the junction between them.
    for (const char* crossing : {"aa_entry", "junction", "bb_entry", "cc_entry"})
        EXPECT_EQ(warned.count(crossing), 1u) << crossing;
}

}  // namespace
