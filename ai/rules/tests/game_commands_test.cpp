// Directions at a place, cruise control and numbered commands.
#include "ai/rules/game_commands.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/contest_fixture.h"
#include "ai/world/ai_clock.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_network.h"

namespace {

// Calls the direction, cruise control and numbered commands directly on a small road network and
// checks the place or player they leave. A direction is the kPositionAgainstRoad flag of a place:
// lane flags decide it, unless the player carries cargo, whose destination then counts.
class GameCommandsTest : public ContestTest {};

TEST_F(GameCommandsTest, TheLaneFlagsChooseTheDirection) {
    const RoadId r = findRoadConnecting(node("t0"), node("t1"));
    struct Case {
        uint32_t curveFlags;
        int flagsBefore;
        int flagsAfter;
    } cases[] = {
        {0, 0, 0},
        {0, kPositionAgainstRoad, kPositionAgainstRoad},
        {kCurveClosedAlong, 0, kPositionAgainstRoad},
        {kCurveClosedAgainst, kPositionAgainstRoad, 0},
    };
    for (const Case& c : cases) {
        // Closing a direction matters just to a place that faces it: the flag flips then, and
        // otherwise stays as it was.
        for (auto& curve : roadAt(r).curves) curve->flags = c.curveFlags;
        const PositionId before = roadPlace(r, 0.5, 0, 0, c.flagsBefore);
        const PositionId after = getRightDirection(before);
        EXPECT_EQ(after.flags, c.flagsAfter) << c.curveFlags;
        EXPECT_EQ(after.offset, before.offset);
        EXPECT_EQ(getRightDirection(noPlayer(), before).flags, c.flagsAfter);
    }
}

TEST_F(GameCommandsTest, APlayerWithCargoIsTurnedTowardsItsDestination) {
    // Town C stands at t2; from the middle of t0 - t1 the way leads on
    // towards t1, whichever way the road runs.
    const RoadId r = findRoadConnecting(node("t0"), node("t1"));
    AI_Player& p = rival("carrier");
    AI_Order o;
    o.merchandise = kCoal;
    o.destinationTown = TownId(2);
    p.truck->cargo = {o};
    // The road may be stored from either end, so the expected flag is worked out from its end
    // node.
    const bool roadRunsToT1 = roadAt(r).endNode->index == node("t1");
    for (int flags : {0, kPositionAgainstRoad}) {
        const PositionId dir = getRightDirection(p.selfId, roadPlace(r, 0.5, 0, 0, flags));
        EXPECT_EQ(dir.flags & kPositionAgainstRoad, roadRunsToT1 ? 0 : kPositionAgainstRoad) << flags;
    }
    // Without cargo the lane rule alone.
    p.truck->cargo.clear();
    EXPECT_EQ(getRightDirection(p.selfId, roadPlace(r, 0.5, 0, 0, kPositionAgainstRoad)).flags,
              kPositionAgainstRoad);
}

TEST_F(GameCommandsTest, CruiseControlKeepsTheSwitchsLowByte) {
    AI_Player& p = rival("cruiser");
    // 0x1200 is not zero, but its low byte is, so cruise control stays off while the speed is
    // stored all the same. 0x301 has low byte 1 and turns it on.
    setPlayerCruiseSpeed(p.selfId, 0x1200, 22.5);
    EXPECT_EQ(p.cruiseOn, 0);
    EXPECT_EQ(p.cruiseSpeed, 22.5);
    setPlayerCruiseSpeed(p.selfId, 0x301, 10.0);
    EXPECT_EQ(p.cruiseOn, 1);
}

TEST_F(GameCommandsTest, TheMoneyCommandNeedsALivePlayer) {
    AI_Player& trucker = rival("trucker");
    // No live player exists yet, and the commands must not fall back on another driver.
    for (int code : {1, 3}) aiCheatCode(code);
    EXPECT_EQ(trucker.money, 0.0);
    EXPECT_TRUE(trucker.licences.empty());

    AI_Player& live = liveDriver();
    // Code 1 pays nothing even now; code 3 gives 50000 and one licence that runs out 720 after the
    // present aiTime().
    aiCheatCode(1);
    EXPECT_EQ(live.money, 0.0);
    aiCheatCode(3);
    EXPECT_EQ(live.money, 50000.0);
    ASSERT_EQ(live.licences.size(), 1u);
    EXPECT_EQ(live.licences[0], aiTime() + 720.0);
}

}  // namespace
