// Node passes: the driver's node events, the finish line of the races and
// the trial's check point and finish line; the trial's advancement.
#include "ai/rules/race_progress.h"

#include <gtest/gtest.h>

#include <memory>

#include "ai/rules/competition.h"
#include "ai/rules/races.h"
#include "ai/rules/tests/race_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/module_section_records.h"
#include "ai/world/road_network.h"

namespace {

TEST_F(RaceTest, TheDriverSeesANodeEventGoingItsWayAtMostEveryEightSeconds) {
    AI_Player& live = liveDriver();
    const NodeId at = node("check_point2");
    auto event = std::make_unique<NodeEvent>();
    event->directionCode = kEast;
    event->direction = dvector3(1, 0, 0);
    event->text = "Bridge ahead";
    nodeAt(at).event = std::move(event);
    struct Step {
        double dt;
        dvector3 direction;
        bool shown;
    } steps[] = {
        {0.0, dvector3(1, 0, 0), true},
        {8.0, dvector3(1, 0, 0), false},   // exactly 8 s later
        {0.5, dvector3(-1, 0, 0), false},  // the other way
        {0.0, dvector3(1, 0, 0), true},
    };
    int expected = 0;
    for (const Step& s : steps) {
        setAiTime(aiTime() + s.dt);
        onNodePass(live.selfId, at, s.direction);
        // The count of shown messages is cumulative, so each step that shows the event raises the
        // expected total by one.
        expected += s.shown;
        EXPECT_EQ(countShown("pager Bridge ahead"), expected);
    }
    // Nobody else sees it, and no node is nothing.
    onNodePass(rival("other").selfId, at, dvector3(1, 0, 0));
    onNodePass(live.selfId, NodeId(), dvector3(1, 0, 0));
    EXPECT_EQ(countShown("pager Bridge ahead"), expected);
}

// Two conditions must meet: enough check points and the right node. With 8 passed the common line
// finish1_all does nothing; with 10 passed the racer's own finish1_2 does nothing either; only 10
// passed together with finish1_all ends the race.
TEST_F(RaceTest, AComputerRacerFinishesAtTheFinishLineAfterNineCheckPoints) {
    aiStartState().gameMode = 1;
    AI_Player& p = racerAt("racer", at({0, -80, 0}), 1);
    addToRace(p.selfId);
    addToCompetition(p.selfId);
    p.raceStartTime = aiTime() - 100.0;
    p.checkPointsPassed = 8;
    onNodePass(p.selfId, node("finish1_all"), dvector3());
    EXPECT_NE(p.flags & kPlayerRacing, 0u);
    p.checkPointsPassed = 10;
    onNodePass(p.selfId, node("finish1_2"), dvector3());
    EXPECT_NE(p.flags & kPlayerRacing, 0u);
    onNodePass(p.selfId, node("finish1_all"), dvector3());
    EXPECT_EQ(p.flags & kPlayerRacing, 0u);
    // The race time is the clock at the finish less the start time set 100 s back.
    EXPECT_EQ(p.raceTime, 100.0);
    EXPECT_EQ(simulationState().finishers, 1);
    EXPECT_TRUE(simulationState().competitors.empty());
}

class TrialTest : public RaceTest {
protected:
    // Replaces the race track with the trial course while keeping the rest of the race fixture.
    testkit::RoadNetworkBuilder network() const override { return testkit::trialCourse(); }
    void SetUp() override {
        RaceTest::SetUp();
        aiStartState().gameMode = 2;
    }
};

TEST_F(TrialTest, TheTrialCountsItsCheckPointAndFinishLine) {
    AI_Player& p = racerAt("racer", dvector3(100, 0, 0));
    addToRace(p.selfId);
    // Before the check point: the way to it and on to the finish.
    const double check = nodeAt(node("check1_1")).position.x, finish = nodeAt(node("finish1_1")).position.x;
    checkTrialCheckPoints(p.selfId);
    // Advancement is minus the distance still to go, so it rises towards zero as the racer nears
    // the finish. The racer stays at x = 100 throughout, and since the check point lies on the
    // way, both expected values come to -(finish - 100).
    EXPECT_DOUBLE_EQ(p.advancement, -((check - 100.0) + (finish - check)));
    // The node pass does the counting; checkTrialCheckPoints() afterwards only measures the way
    // that is left, now straight to the finish.
    onNodePass(p.selfId, node("check1_1"), dvector3());
    EXPECT_EQ(p.checkPointsPassed, 1);
    checkTrialCheckPoints(p.selfId);
    EXPECT_DOUBLE_EQ(p.advancement, -(finish - 100.0));
    onNodePass(p.selfId, node("fline1_1"), dvector3());
    EXPECT_EQ(p.flags & kPlayerRacing, 0u);
    // The driver's own passes are the game's to tell.
    AI_Player& live = liveDriver();
    live.setPosition(PositionId(node("start1_1")));
    addToRace(live.selfId);
    // The same pass that counted for the computer racer leaves the driver's count at 0, although
    // he has joined the race too.
    onNodePass(live.selfId, node("check1_1"), dvector3());
    EXPECT_EQ(live.checkPointsPassed, 0);
}

}  // namespace
