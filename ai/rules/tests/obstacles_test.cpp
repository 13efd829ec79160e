// Road works: switching, moving out of sight, routes around them.
#include "ai/rules/obstacles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ai/rules/game_commands.h"
#include "ai/world/ai_player.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_curve.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/tests/road_world_fixture.h"
#include "ai/world/world_registries.h"

namespace {

// A grid of 4 x 3 nodes 400 m apart; road works on the road from g0_0 to
// g1_0 (A) and on the road from g2_2 to g3_2 (B).
class ObstaclesTest : public RoadWorldTest {
protected:
    void SetUp() override {
        RoadWorldTest::SetUp();
        load(testkit::RoadNetworkBuilder::grid(4, 3, 400.0));
    }
    // The obstacle table outlives a test, so it is emptied here, before the base class tears down
    // the world whose road and node ids the records hold.
    void TearDown() override {
        worldTables().obstacles.clear();
        RoadWorldTest::TearDown();
    }
    // Registers a record midway between two nodes without switching it on. The table owns each
    // record through a unique_ptr, so the returned reference survives later additions and ends
    // only when the table is cleared.
    ObstacleRecord& obstacle(const char* a, const char* b, const char* textOn = "closed",
                             const char* textOff = "open") {
        auto o = std::make_unique<ObstacleRecord>();
        o->name = std::string(a) + "-" + b;
        o->endA = node(a);
        o->endB = node(b);
        o->road = findRoadConnecting(o->endA, o->endB);
        o->position = (nodeAt(o->endA).position + nodeAt(o->endB).position) * 0.5;
        o->textOn = textOn;
        o->textOff = textOff;
        return *worldTables().obstacles.emplace_back(std::move(o));
    }
    // The coordinates are written after setPosition, so the driver counts as standing at the given
    // point although its road position stays at g0_2.
    AI_Player& liveAt(const dvector3& point) {
        AI_Player& live = addPlayer("live");
        live.kind = kKindLive;
        live.setPosition(PositionId(node("g0_2")));
        live.coordinates = point;
        return live;
    }
    // True only if every curve carries the flag, so a false result proves no more than one open
    // curve. A road with no curves would count as closed.
    static bool closed(RoadId road) {
        const auto& curves = roadAt(road).curves;
        return std::all_of(curves.begin(), curves.end(),
                           [](const auto& c) { return (c->flags & kCurveClosedBothWays) != 0; });
    }
    // Matches a whole log entry. The log keeps growing until a test clears it, so a hit may come
    // from an earlier step.
    bool pagerSaw(const std::string& text) const {
        return std::find(link.calls.begin(), link.calls.end(), "pager " + text) != link.calls.end();
    }
};

TEST_F(ObstaclesTest, SwitchingClosesAndOpensTheRoad) {
    ObstacleRecord& a = obstacle("g0_0", "g1_0");
    switchObstacle(a, true);
    EXPECT_TRUE(closed(a.road));
    EXPECT_TRUE(pagerSaw("closed"));
    switchObstacle(a, false);
    EXPECT_FALSE(closed(a.road));
    EXPECT_TRUE(pagerSaw("open"));
    // Off again: no text, but the road is opened whatever closed it,
    // except curves closed for good.
    link.calls.clear();
    // All curves are closed by hand while the obstacle is already off, and only the first also
    // gets the lasting mark. The second switch-off must therefore leave curve 0 closed and open
    // the rest.
    auto& curves = roadAt(a.road).curves;
    for (auto& c : curves) c->flags |= kCurveClosedBothWays;
    curves.front()->flags |= kCurveClosedBothWaysMark;
    switchObstacle(a, false);
    EXPECT_TRUE(link.calls.empty() || !pagerSaw("open"));
    EXPECT_TRUE(curves.front()->flags & kCurveClosedBothWays);
    for (size_t i = 1; i < curves.size(); ++i) EXPECT_FALSE(curves[i]->flags & kCurveClosedBothWays);
    // Empty texts are not shown.
    ObstacleRecord& quiet = obstacle("g2_2", "g3_2", "", "");
    link.calls.clear();
    switchObstacle(quiet, true);
    // A prefix test, so even a pager call with an empty text would be caught.
    EXPECT_FALSE(std::any_of(link.calls.begin(), link.calls.end(),
                             [](const std::string& c) { return c.rfind("pager", 0) == 0; }));
}

TEST_F(ObstaclesTest, RoadWorksMoveOnlyOutOfTheDriversSight) {
    struct Case {
        const char* what;
        bool single;
        double liveFromA;  // metres south of A
        bool bNearLive;
        bool aOn, bOn;
    };
    // The first two rows bracket the sight limit, one metre either side of 500 m.
    const Case cases[] = {
        {"A seen at 499", false, 499.0, false, true, false},
        {"A out of sight at 501", false, 501.0, false, false, true},
        {"B seen as well", false, 501.0, true, true, false},
        {"a single obstacle stays", true, 501.0, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty world. This ends the previous round's references, which
        // is why a and b are taken afresh.
        clearPlayers();
        worldTables().obstacles.clear();
        ObstacleRecord& a = obstacle("g0_0", "g1_0");
        if (!c.single) obstacle("g2_2", "g3_2");
        ObstacleRecord* b = c.single ? nullptr : worldTables().obstacles.back().get();
        // A has to be on before the loop below, whose condition would otherwise end it at once.
        placeObstacle(a);
        // South is negative y. B's road lies 800 m east and 800 m north of A, so from 501 m south
        // of A it is about 1527 m away and out of sight.
        dvector3 at = a.position - dvector3(0.0, c.liveFromA, 0.0);
        // Only B's position moves, to 400 m from the driver and so within sight; its road stays
        // the same. With B seen, A has nowhere to go and stays on.
        if (c.bNearLive) b->position = at + dvector3(0.0, -400.0, 0.0);
        liveAt(at);
        // Each run draws five times at most; once moved, the next run could
        // move it back.
        for (int i = 0; i < 10 && a.moduleSwitch.on; ++i) obstaclesTask();
        EXPECT_EQ(a.moduleSwitch.on, c.aOn);
        if (b) {
            EXPECT_EQ(b->moduleSwitch.on, c.bOn);
        }
    }
}

TEST_F(ObstaclesTest, ASingleObstacleOffIsSwitchedOnOutOfSight) {
    ObstacleRecord& a = obstacle("g0_0", "g1_0");
    // 600 m is beyond the sight limit, so a single run of the task is enough to switch it on.
    liveAt(a.position + dvector3(0.0, 600.0, 0.0));
    obstaclesTask();
    EXPECT_EQ(a.moduleSwitch.on, 1);
    EXPECT_TRUE(closed(a.road));
}

TEST_F(ObstaclesTest, RoutesGoRoundTheRoadWorks) {
    // This road lies on the straight 1200 m way from g0_0 to g3_0. The shortest way round it uses
    // the next row and takes five roads, 2000 m.
    ObstacleRecord& a = obstacle("g1_0", "g2_0");
    AI_Player& driver = addPlayer("driver");
    driver.kind = kKindAI;
    driver.setPosition(PositionId(node("g0_0")));
    addRouteRequest(driver.selfId, PositionId(node("g3_0")), kWayPointDestination);
    // Reads the driver's route anew at each call, so the same check serves before and after the
    // road works are placed.
    const auto usesA = [&] {
        return std::any_of(driver.route.begin(), driver.route.end(),
                           [&](const Hop& h) { return h.road == a.road; });
    };
    ASSERT_TRUE(usesA());
    placeObstacle(a);
    // Nothing asks for a new route in between: placing the obstacle must itself renew the routes
    // that cross it.
    EXPECT_FALSE(usesA());
    EXPECT_EQ(driver.route.back().node, node("g3_0"));
    // The cheat code of the road works opens every road again.
    aiCheatCode(kCheatClearObstacles);
    EXPECT_EQ(a.moduleSwitch.on, 0);
    EXPECT_FALSE(closed(a.road));
}

}  // namespace
