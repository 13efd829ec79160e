// The navigator hint on a grid of roads 100 m apart.
#include "ai/rules/navigator.h"

#include <gtest/gtest.h>

#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/route_requests.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/vehicle_records.h"

namespace {

class NavigatorTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        load(testkit::RoadNetworkBuilder::grid(3, 3, 100.0));
    }
    // A driver at g0_0 heading east (+x), reported where it stands, with a
    // route to `to`.
    AI_Player& driverTo(const char* to) {
        AI_Player& p = addPlayer("driver");
        p.kind = kKindLive;
        p.flags = kPlayerDrivenByGame | kPlayerNavigable;
        p.truck = std::make_unique<VehicleInstance>();
        p.setPosition(PositionId(node("g0_0")));
        addRouteRequest(p.selfId, PositionId(node(to)), 1);
        p.navigatorPosition = p.position;
        const dvector3 at = p.coordinates;
        p.orientation = {0, -1, 0, 1, 0, 0, 0, 0, 1, at.x, at.y, at.z};
        return p;
    }
    // The hint once the filter has settled.
    int settledHint(AI_Player& p) {
        int hint = 0;
        for (int i = 0; i < 400; ++i) hint = updateNavigator(p.selfId);
        return hint;
    }
};

TEST_F(NavigatorTest, StraightOnAndAroundTheCorner) {
    AI_Player& straight = driverTo("g2_0");
    EXPECT_EQ(settledHint(straight), kHintStraight);
    EXPECT_EQ(straight.navigatorHint, kHintStraight);
    playerList().clear();
    AI_Player& turning = driverTo("g1_1");
    // Heading east, g1_1 lies to the north-east: either way round the
    // block the route turns left, which the hint gives as its negative side.
    EXPECT_EQ(settledHint(turning), kHintNegativeSide);
}

TEST_F(NavigatorTest, SilentWhenRacingOffTheRoadOrNotNavigable) {
    AI_Player& p = driverTo("g2_0");
    p.state = kStateRacing;
    EXPECT_EQ(updateNavigator(p.selfId), kHintNone);
    p.state = kStateFree;
    p.orientation[10] += kNavigatorReach + 1.0;
    EXPECT_EQ(updateNavigator(p.selfId), kHintNone);
    p.orientation[10] -= kNavigatorReach + 1.0;
    p.flags &= ~kPlayerNavigable;
    EXPECT_EQ(updateNavigator(p.selfId), kHintNone);
    p.flags |= kPlayerNavigable;
    EXPECT_EQ(updateNavigator(p.selfId), kHintStraight);
}

}  // namespace
