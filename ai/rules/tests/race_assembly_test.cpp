// Races assembled in the regular game: the distance from the gate, the
// announcement, the rest after a race, and the start gate's roads.
#include "ai/rules/race_assembly.h"

#include <gtest/gtest.h>

#include "ai/rules/races.h"
#include "ai/rules/road_closing.h"
#include "ai/rules/tests/race_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"

namespace {

// Puts five rival tractors at check_point2 with no race under way, leaving each test to place the
// driver and call provideRacesRegular().
class RaceAssemblyTest : public RaceTest {
protected:
    testkit::RaceTrackOptions trackOptions() const override { return options; }
    void SetUp() override {
        RaceTest::SetUp();
        // The tests below see this state go from 0 (nothing assembled) to 2 (announced), 1
        // (running), 3 (over) and back to 0.
        simulationState().raceState = 0;
        // One candidate more than the four starts, so a test can see that the surplus tractor is
        // left out.
        for (const char* name : {"t1", "t2", "t3", "t4", "t5"}) {
            AI_Player& p = rival(name, kTractor);
            p.setPosition(PositionId(node("check_point2")));
            tractors.push_back(&p);
        }
    }
    // The live player standing at the node, reported at the point.
    AI_Player& liveAt(const char* nodeName, dvector3 reported) {
        // Node and reported point are set apart on purpose: elements 9 to 11 of the orientation
        // carry the point, and moving that alone is enough to let a race be assembled.
        AI_Player& live = liveDriver();
        live.setPosition(PositionId(node(nodeName)));
        live.flags |= kPlayerDrivenByGame;
        live.orientation[9] = reported.x;
        live.orientation[10] = reported.y;
        live.orientation[11] = reported.z;
        return live;
    }
    testkit::RaceTrackOptions options;
    std::vector<AI_Player*> tractors;
};

TEST_F(RaceAssemblyTest, NoRaceIsAssembledWhileTheDriverIsNearTheGate) {
    // The third start stands at (-120, 0).
    AI_Player& live = liveAt("check_point2", dvector3(-120.0 - 699.0, 0, 0));
    // The reported x of -819 is 699 m from the start at -120, which is still too near; at 701 m
    // the same call assembles the race.
    provideRacesRegular();
    EXPECT_TRUE(simulationState().racers.empty());
    EXPECT_EQ(simulationState().raceState, 0);
    live.orientation[9] = -120.0 - 701.0;
    provideRacesRegular();
    // An assertion rather than an expectation, because the loop below indexes four racers.
    ASSERT_EQ(simulationState().racers.size(), 4u);
    EXPECT_EQ(simulationState().raceState, 2);
    EXPECT_TRUE(simulationState().raceAssembled);
    EXPECT_EQ(simulationState().raceAnnouncementTime, aiTime());
    // Each racer waits at its slot's start with its way to the first check
    // point.
    for (size_t slot = 0; slot < 4; ++slot) {
        // Slots count from 0 and the start nodes from 1, so the racer in slot 0 waits at start1_1.
        AI_Player& p = playerRecord(simulationState().racers[slot]);
        EXPECT_EQ(p.racerSlot, int(slot));
        EXPECT_EQ(p.position.node, node(("start1_" + std::to_string(slot + 1)).c_str()));
        EXPECT_EQ(routeEnd(p), node("check_point1"));
        EXPECT_EQ(p.state, kStateRacing);
        EXPECT_NE(p.flags & kPlayerRacing, 0u);
        // An assembled racer is already in the racing state; the waiting flag is what holds it
        // until the start clears it.
        EXPECT_NE(p.flags & kPlayerWaiting, 0u);
    }
    // A fifth tractor stays out.
    int racing = 0;
    for (AI_Player* p : tractors) racing += p->state == kStateRacing;
    EXPECT_EQ(racing, 4);
}

// Each parameter pairs the length of the approach in metres with the minutes the announcement must
// give.
class AnnouncementTest : public RaceAssemblyTest,
                         public ::testing::WithParamInterface<std::pair<double, int>> {
protected:
    void SetUp() override {
        // Must come before the base SetUp, since the track is built from trackOptions(), which
        // returns this member.
        options.approach = GetParam().first;
        RaceAssemblyTest::SetUp();
    }
};

TEST_P(AnnouncementTest, TheRaceStartsMinutesAfterItsAnnouncementByTheDriversWay) {
    const int minutes = GetParam().second;
    // With an approach of 12000 the driver is reported at x = -12160, far beyond the distance at
    // which the gate holds races back.
    liveAt("approach", at({-160.0 - GetParam().first, 0, 0}));
    provideRacesRegular();
    ASSERT_EQ(simulationState().raceState, 2);
    // The delay is kept in seconds while the pager speaks of minutes: 20 minutes are 1200 s, 61
    // are 3660 s.
    EXPECT_EQ(simulationState().announcementDelay, 60.0 * minutes);
    EXPECT_TRUE(shown("pager RACE IN " + std::to_string(minutes)));
    // It starts by itself once the delay has passed.
    setAiTime(aiTime() + 60.0 * minutes);
    // At exactly the announced delay the race still waits; only a later call, here one second on,
    // starts it.
    provideRacesRegular();
    EXPECT_EQ(simulationState().raceState, 2);
    setAiTime(aiTime() + 1.0);
    provideRacesRegular();
    EXPECT_EQ(simulationState().raceState, 1);
    for (PlayerId id : simulationState().racers) {
        EXPECT_EQ(playerRecord(id).flags & kPlayerWaiting, 0u);
        EXPECT_EQ(playerRecord(id).raceStartTime, aiTime());
    }
}

INSTANTIATE_TEST_SUITE_P(ByRoad, AnnouncementTest,
                         ::testing::Values(std::make_pair(12000.0, 20), std::make_pair(40000.0, 61)));

TEST_F(RaceAssemblyTest, AFinishedRaceRestsBeforeTheNext) {
    liveAt("check_point2", dvector3(5000, 0, 0));
    simulationState().raceState = 3;
    simulationState().raceEndTime = aiTime() - 300.0;
    simulationState().raceNumber = 2;
    // A rest of exactly 300 s is not enough; half a second more ends it.
    provideRacesRegular();
    EXPECT_EQ(simulationState().raceState, 3);
    setAiTime(aiTime() + 0.5);
    provideRacesRegular();
    EXPECT_EQ(simulationState().raceState, 0);
    // The next race switches from number 2 to 1. The call that ends the rest assembles nothing
    // yet, so the racer list stays empty.
    EXPECT_EQ(simulationState().raceNumber, 1);
    EXPECT_TRUE(simulationState().racers.empty());
}

TEST_F(RaceAssemblyTest, WithoutCandidatesTheAssemblyWaits) {
    liveAt("check_point2", dvector3(5000, 0, 0));
    // The driver is far from the gate, so the tractors' state alone keeps the race from being
    // assembled.
    for (AI_Player* p : tractors) p->state = kStateForHire;
    provideRacesRegular();
    EXPECT_TRUE(simulationState().racers.empty());
    EXPECT_EQ(simulationState().raceState, 0);
}

class GateTest : public RaceTest {
protected:
    testkit::RaceTrackOptions trackOptions() const override { return {0.0, true}; }
    // Looks up the road at x = -2878 and the given y; a single curve without the closed flag makes
    // the whole road count as open.
    bool closed(double y) {
        const PositionId place = getPositionId(dvector3(-2878, y, 0));
        for (const auto& curve : roadAt(place.road).curves)
            if (!(curve->flags & kCurveClosedBothWays)) return false;
        return true;
    }
};

TEST_F(GateTest, TheGateClosesTheOtherRaceRoadAndSwitchesTheKey) {
    setRaceStartGate(2);
    EXPECT_EQ(simulationState().raceNumber, 2);
    EXPECT_FALSE(closed(-2722));
    EXPECT_TRUE(closed(-2776));
    // Going back to gate 1 must also reopen the road that gate 2 closed, not just close its own.
    setRaceStartGate(1);
    EXPECT_TRUE(closed(-2722));
    EXPECT_FALSE(closed(-2776));
    // Routes avoid the closed road: its weighted cost is that of a closed road.
    double open = 0.0, shut = 0.0;
    nodeDistance(0, node("gate_w2776"), node("gate_e2776"), open);
    nodeDistance(0, node("gate_w2722"), node("gate_e2722"), shut);
    EXPECT_GT(shut, open);
}

TEST_F(RaceTest, AWorldWithoutGateRoadsClosesNothing) {
    setRaceStartGate(2);
    for (const auto& road : roadNetwork().roads)
        for (const auto& curve : road->curves) EXPECT_EQ(curve->flags & kCurveClosedBothWays, 0u);
    // The race number switches even where there is no gate road to close.
    EXPECT_EQ(simulationState().raceNumber, 2);
}

}  // namespace
