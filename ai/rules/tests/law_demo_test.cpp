// The law in the sample world: a driver with open fines who passes a node
// has the police after him until he is stopped and pays; the road works
// close their road out of the driver's sight and the routes go round them.
#include <gtest/gtest.h>

#include <algorithm>

#include "ai/rules/fines.h"
#include "ai/rules/obstacles.h"
#include "ai/rules/reported_places.h"
#include "ai/world/ai_player.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/world_registries.h"
#include "testkit/sim_run.h"

namespace {

std::vector<PlayerId> playersOfKind(int32_t kind) {
    std::vector<PlayerId> out;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        if (playerRecord(id).kind == kind) out.push_back(id);
    return out;
}

TEST(LawDemo, ADriverWithOpenFinesIsChasedUntilHePays) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    sim.runFor(5.0);
    const PlayerId liveId = getLivePlayer();
    AI_Player& live = playerRecord(liveId);
    live.violations.speeding = 120.0;
    live.violations.redLight = 50.0;
    const double money = live.money;
    // From the road east of Town AA to the road west of it: he passes the
    // town's entry node.
    setPlayerPosition(liveId, dvector3(-150.0, 0.0, 0.0), false);
    const std::vector<PlayerId> police = playersOfKind(kKindPolice);
    ASSERT_FALSE(police.empty());
    const auto chasing = [&] {
        return std::count_if(police.begin(), police.end(),
                             [&](PlayerId id) { return playerRecord(id).chaseTarget == liveId; });
    };
    EXPECT_GT(chasing(), 0);
    sim.runFor(10.0);
    EXPECT_GT(chasing(), 0);

    cleanBeforeLaw(liveId);
    EXPECT_EQ(sim.link().lastBanner, kBannerSeveralFines);
    EXPECT_EQ(sim.link().lastBannerAmount, 170.0);
    EXPECT_EQ(sim.link().lastBannerText, "Speeding: 120\nRed light: 50\n");
    EXPECT_EQ(live.money, money - 170.0);
    EXPECT_EQ(chasing(), 0);
}

TEST(LawDemo, RoadWorksCloseTheirRoadOutOfSightAndRoutesGoRound) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    ASSERT_EQ(worldTables().obstacles.size(), 1u);
    ObstacleRecord& works = *worldTables().obstacles.front();
    // The driver starts far from the works: the first run of the task puts
    // them up.
    sim.runFor(60.0);
    ASSERT_EQ(works.moduleSwitch.on, 1);
    // A player waiting in a slot keeps the route it arrived by; only the
    // routes still ahead count.
    const auto crossesWorks = [&] {
        for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
            const AI_Player& p = playerRecord(id);
            if (p.flags & kPlayerWaiting) continue;
            if (std::any_of(p.route.begin(), p.route.end(),
                            [&](const Hop& h) { return h.road == works.road; }))
                return true;
        }
        return false;
    };
    sim.runFor(120.0);
    EXPECT_FALSE(crossesWorks());
    for (const auto& curve : roadAt(works.road).curves) EXPECT_TRUE(curve->flags & kCurveClosedBothWays);

    // Taken down, they are not put up again while the driver can see them.
    clearObstacles();
    const PlayerId liveId = getLivePlayer();
    // The game reports where it drives him.
    const auto driveTo = [&](const dvector3& at) {
        setPlayerPosition(liveId, toQvMatrix(orientationAt(at, dvector3(1.0, 0.0, 0.0))));
    };
    driveTo(works.position - dvector3(300.0, 0.0, 0.0));
    obstaclesTask();
    EXPECT_EQ(works.moduleSwitch.on, 0);
    driveTo(dvector3(50.0, 0.0, 0.0));
    obstaclesTask();
    EXPECT_EQ(works.moduleSwitch.on, 1);
}

}  // namespace
