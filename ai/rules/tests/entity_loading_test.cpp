// The loading pass: which objects the world loads and unloads.
#include "ai/rules/entity_loading.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ai/rules/cycle_steps.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/world/road_network.h"
#include "ai/world/route_requests.h"

namespace {

class EntityLoadingTest : public PlayersWorldTest {
protected:
    void SetUp() override {
        PlayersWorldTest::SetUp();
        AI_Player& viewer = livePlayer(0.0);
        viewer.setPosition(PositionId(node("t0")));
        const dvector3 at = viewer.coordinates;
        viewer.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1, at.x, at.y, at.z};
    }
    // A player standing (as the game reports it) at the node.
    AI_Player& standing(const char* name, const char* nodeName, int object) {
        AI_Player& p = driver(name, kLorry);
        p.setPosition(PositionId(node(nodeName)));
        const dvector3 at = p.coordinates;
        p.orientation[9] = at.x, p.orientation[10] = at.y, p.orientation[11] = at.z;
        p.flags |= kPlayerDrivenByGame;
        p.setQvId(object);
        return p;
    }
    bool called(const std::string& call) const {
        return std::find(link.calls.begin(), link.calls.end(), call) != link.calls.end();
    }
};

TEST_F(EntityLoadingTest, ThePassRunsOnEveryNinthCallOrAtOnceAfterARestart) {
    SimulationState& s = simulationState();
    for (int i = 0; i < kLoadingPeriod; ++i) xLoadEntities();
    EXPECT_FALSE(s.entitiesLoaded);
    xLoadEntities();
    EXPECT_TRUE(s.entitiesLoaded);
    EXPECT_EQ(s.loadingDistanceLimit, kSteadyDistance);
    s.jam = true;
    restartEntityLoading();
    EXPECT_EQ(s.loadingDistanceLimit, 0.0);
    EXPECT_FALSE(s.jam);
    xLoadEntities();
    EXPECT_TRUE(s.entitiesLoaded);
}

TEST_F(EntityLoadingTest, AnObjectWithoutWeightIsUnloaded) {
    // The viewer looks from 400 m behind t0: t3 lies beyond the jam's reach.
    playerRecord(getLivePlayer()).orientation[9] -= 400.0;
    standing("far", "t3", 5);
    link.loadedObjects = {5};
    restartEntityLoading();
    simulationState().jam = true;
    xLoadEntities();
    EXPECT_TRUE(called("unload 5"));
    EXPECT_FALSE(link.anmObjHasPhys(5));
}

TEST_F(EntityLoadingTest, CloseObjectsStayOnceTheFirstPassHasRun) {
    // A stands 100 m away; B is 300 m away but coming fast, so it weighs
    // more. The budget holds one object.
    standing("near", "t1", 1);
    AI_Player& coming = driver("coming", kLorry);
    coming.setPosition(PositionId(node("t3")));
    addRouteRequest(coming.selfId, PositionId(node("t0")), 1);
    coming.smoothedSpeed2 = 1000.0;
    coming.setQvId(2);
    link.budget = 1;

    // After the first pass, the limit of 150 m keeps A.
    link.loadedObjects = {1};
    simulationState().loadingDistanceLimit = kSteadyDistance;
    simulationState().loadingCalls = kLoadingAtOnce;
    xLoadEntities();
    EXPECT_FALSE(called("unload 1"));
    EXPECT_FALSE(called("load 2"));
    // The first pass after a restart considers everything.
    restartEntityLoading();
    xLoadEntities();
    EXPECT_TRUE(called("unload 1"));
    EXPECT_TRUE(called("load 2"));
}

TEST(VisibilityWeight, TheNearerOffsetCountsCloseOnesAreCappedAndFarOnesFade) {
    EXPECT_DOUBLE_EQ(visibilityWeight(dvector3(0.5, 0, 0), dvector3(100, 0, 0)), 1.0);
    EXPECT_DOUBLE_EQ(visibilityWeight(dvector3(200, 0, 0), dvector3(100, 0, 0)), 0.01);
    EXPECT_DOUBLE_EQ(visibilityWeight(dvector3(500, 0, 0), dvector3(0, 500, 0)), 1.0 / 1500.0);
}

PositionId atT2(PlayerId) {
    return PositionId(findNodeByName("t2"));
}

TEST_F(EntityLoadingTest, APlayerIsMovedWhereItOverlapsNobodyBeforeItsObjectIsLoaded) {
    AI_Player& p = standing("placed", "t1", 7);
    p.flags &= ~kPlayerDrivenByGame;
    RuleCycleSteps steps;
    steps.getNoncontradictoryPositionLong = atT2;
    installRuleCycleSteps(steps);
    restartEntityLoading();
    xLoadEntities();
    installRuleCycleSteps(RuleCycleSteps());
    EXPECT_TRUE(called("load 7"));
    EXPECT_EQ(p.position.node, node("t2"));
}

}  // namespace
