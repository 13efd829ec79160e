// Arming, switching and leaving ambushes.
#include "ai/rules/ambushes.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/law_fixture.h"
#include "ai/world/module_section_records.h"

namespace {

// Builds ambushes straight in the world's table and puts the live player at a chosen distance from
// them, so each test controls the approach exactly. The effects are read from the ambush, the
// players and the calls recorded in law.
class AmbushesTest : public LawTest {
protected:
    // An ambush at x = 400 (node t8) facing `direction`, its place on the
    // road from t7 just before t8.
    AI_Ambush& ambush(int32_t type, dvector3 direction = dvector3(1.0, 0.0, 0.0), const char* at = "t8",
                      const char* from = "t7") {
        auto a = std::make_unique<AI_Ambush>();
        a->type = type;
        a->node = node(at);
        a->position = nodeAt(a->node).position;
        a->direction = direction;
        a->objectNumbers = {1003, 5};
        // The offset is a fraction near the road's end, which suits a road that runs into the
        // ambush node. For a road found the other way round, the node is at its start and 0.02 is
        // used instead. Testing isNone first keeps roadAt from being asked for a road that does
        // not exist.
        a->place = roadPlace(findRoadConnecting(node(from), node(at)), 0.98);
        if (a->place.road.isNone() || roadAt(a->place.road).endNode->index != node(at))
            a->place.offset = 0.02;
        a->facingPlace = a->place;
        // The table owns the ambush through a pointer, so the returned reference stays valid while
        // further ambushes are added, but not after the table is cleared.
        return *worldTables().ambushes.emplace_back(std::move(a));
    }
    // The live player with its coordinates `d` metres west of the point.
    AI_Player& liveWestOf(const dvector3& point, double d, const char* at) {
        // The node sets the player's place on the road, while the coordinates are overwritten to
        // give the exact distance; the two need not agree.
        AI_Player& live = liveAt(at);
        live.coordinates = point - dvector3(d, 0.0, 0.0);
        return live;
    }
};

// The near limit of 250 is inside the window and 249 is outside, while 601 is too far. The player
// stands west of the ambush, so a direction of +x counts as approached and -x does not, even at a
// good distance.
TEST_F(AmbushesTest, TheLivePlayerApproachesWithinTheWindowFromTheSideItFaces) {
    struct Case {
        const char* what;
        double d;
        dvector3 facing;
        bool approaches;
    };
    const Case cases[] = {
        {"at 300 towards it", 300.0, dvector3(1.0, 0.0, 0.0), true},
        {"at 250 towards it", 250.0, dvector3(1.0, 0.0, 0.0), true},
        {"at 249", 249.0, dvector3(1.0, 0.0, 0.0), false},
        {"at 601", 601.0, dvector3(1.0, 0.0, 0.0), false},
        {"at 300 from behind", 300.0, dvector3(-1.0, 0.0, 0.0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayers();
        worldTables().ambushes.clear();
        AI_Ambush& a = ambush(kAmbushPolice, c.facing);
        liveWestOf(a.position, c.d, "t2");
        EXPECT_EQ(livePlayerApproaches(a), c.approaches);
    }
    // With no live player left, the last ambush must report no approach.
    clearPlayers();
    EXPECT_FALSE(livePlayerApproaches(*worldTables().ambushes.front()));
}

TEST_F(AmbushesTest, AnArmedAmbushPostsTheNearestFreeCarAndLetsItGoWhenFar) {
    AI_Ambush& a = ambush(kAmbushPolice);
    a.marked = 1;
    a.speedLimit = 22.0;
    AI_Player& live = liveWestOf(a.position, 300.0, "t2");
    cycleTimes().livePlayer = live.coordinates;
    AI_Player& far = car("far", kKindPolice, "t11");
    AI_Player& shown = car("shown", kKindPolice, "t3");
    // This car's object is among the loaded ones, so it must be passed over even though it is of
    // the right kind.
    shown.qvId = 40;
    law.loadedObjects = {40};
    AI_Player& near = car("near", kKindPolice, "t5");
    updateAmbushes();
    EXPECT_EQ(a.moduleSwitch.on, 1);
    ASSERT_EQ(a.attachedPlayer, near.selfId);
    EXPECT_TRUE(near.flags & kPlayerAmbushed);
    EXPECT_EQ(near.wakeTime, kNever);
    EXPECT_EQ(near.position.road, a.facingPlace.road);
    // The ambush holds the object numbers 1003 and 5, and they appear in the recorded calls as 3
    // and 5.
    EXPECT_TRUE(law.saw("pin 3 0"));
    EXPECT_TRUE(law.saw("pin 5 0"));
    // The ambush's limit applies to the car posted there, and neither to a police car left free
    // nor to the live player.
    EXPECT_EQ(querySpeedLimit(near.selfId), 22.0);
    EXPECT_EQ(querySpeedLimit(far.selfId), kNoSpeedLimit);
    EXPECT_EQ(querySpeedLimit(live.selfId), kNoSpeedLimit);
    // A posted car is never sent anywhere else.
    updateAmbushes();
    EXPECT_EQ(a.attachedPlayer, near.selfId);

    // One metre beyond the window is enough to switch the ambush off, detach the car and clear
    // both its flags.
    live.coordinates = a.position - dvector3(601.0, 0.0, 0.0);
    updateAmbushes();
    EXPECT_EQ(a.moduleSwitch.on, 0);
    EXPECT_EQ(a.attachedPlayer, noPlayer());
    EXPECT_FALSE(near.flags & (kPlayerAmbushed | kPlayerWaiting));
}

// A police car cannot be posted at a racketeers' ambush, so none is attached, yet the switch goes
// on and the objects are set as mines instead of pins.
TEST_F(AmbushesTest, AnAmbushWithoutAFreeCarStillSwitchesOn) {
    AI_Ambush& a = ambush(kAmbushMafia);
    a.marked = 1;
    liveWestOf(a.position, 300.0, "t2");
    car("police only", kKindPolice, "t5");
    updateAmbushes();
    EXPECT_EQ(a.moduleSwitch.on, 1);
    EXPECT_EQ(a.attachedPlayer, noPlayer());
    EXPECT_TRUE(law.saw("mine 3 0"));
    // Unarmed ambushes stay off.
    clearPlayers();
    worldTables().ambushes.clear();
    AI_Ambush& unarmed = ambush(kAmbushPolice);
    liveWestOf(unarmed.position, 300.0, "t2");
    updateAmbushes();
    EXPECT_EQ(unarmed.moduleSwitch.on, 0);
}

TEST_F(AmbushesTest, SwitchingOnAnAmbushSwitchesOffALinkedOneNotApproached) {
    AI_Ambush& behind = ambush(kAmbushPolice, dvector3(-1.0, 0.0, 0.0), "t4", "t3");
    AI_Ambush& ahead = ambush(kAmbushPolice);
    ahead.marked = 1;
    ahead.linked = {&behind};
    // Starts switched on, so the zero expected at the end shows that it was really switched off.
    // It faces away from the approaching player, who therefore does not count as approaching it.
    behind.moduleSwitch.on = 1;
    liveWestOf(ahead.position, 300.0, "t2");
    updateAmbushes();
    EXPECT_EQ(ahead.moduleSwitch.on, 1);
    EXPECT_EQ(behind.moduleSwitch.on, 0);
}

TEST_F(AmbushesTest, ACarLeavingItsPostChasesTheLivePlayer) {
    AI_Ambush& a = ambush(kAmbushPolice);
    a.marked = 1;
    AI_Player& live = liveWestOf(a.position, 300.0, "t2");
    AI_Player& posted = car("posted", kKindPolice, "t5");
    AI_Player& other = car("other", kKindPolice, "t10");
    AI_Player& racketeer = car("racketeer", kKindMafia, "t9");
    // Releasing a car that holds no post must not start a chase.
    releaseAmbushPlayer(racketeer.selfId);
    EXPECT_EQ(racketeer.chaseTarget, noPlayer());
    updateAmbushes();
    ASSERT_EQ(a.attachedPlayer, posted.selfId);
    // Forgets the calls made while the ambush was set up, so the pin call expected below must come
    // from the release.
    law.calls.clear();
    releaseAmbushPlayer(posted.selfId);
    EXPECT_EQ(a.attachedPlayer, noPlayer());
    EXPECT_FALSE(posted.flags & kPlayerAmbushed);
    EXPECT_TRUE(law.saw("pin 3 1"));
    EXPECT_EQ(posted.chaseTarget, live.selfId);
    EXPECT_TRUE(hasWayPoint(posted, kWayPointTarget));
    // The chase spreads to a police car that was never posted, while the racketeer stays out of
    // it.
    EXPECT_EQ(other.chaseTarget, live.selfId);
    EXPECT_EQ(racketeer.chaseTarget, noPlayer());
}

TEST_F(AmbushesTest, PoliceAmbushesAreArmedAtRandomRacketeersOnlyForADebtor) {
    for (int i = 0; i < 100; ++i) ambush(kAmbushPolice);
    markAmbushes();
    int armed = 0;
    for (const auto& a : worldTables().ambushes) armed += a->marked;
    // About three in ten.
    EXPECT_GT(armed, 15);
    EXPECT_LT(armed, 45);

    struct Case {
        const char* what;
        bool live;
        double claim;
        uint8_t mark;
        double share;
        bool some;
    };
    // Either a claim or a mark makes a debtor, but a large market share is needed as well: 0.3 is
    // enough and 0.2 is not.
    const Case cases[] = {
        {"a debtor with a large share", true, 100.0, 0, 0.3, true},
        {"a marked driver with a large share", true, 0.0, 1, 0.3, true},
        {"a debtor with a small share", true, 100.0, 0, 0.2, false},
        {"an honest driver", true, 0.0, 0, 0.3, false},
        {"no live player", false, 0.0, 0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayers();
        worldTables().ambushes.clear();
        // All 30 start out marked, so a count of zero shows that old marks are cleared, and a
        // count below 30 shows that they are drawn anew for a debtor.
        for (int i = 0; i < 30; ++i) ambush(kAmbushMafia).marked = 1;
        if (c.live) {
            AI_Player& live = liveAt("t0");
            live.violations.racketeerClaim.amount = c.claim;
            live.violations.racketeerMark = c.mark;
            live.marketShare = c.share;
        }
        markAmbushes();
        int marked = 0;
        for (const auto& a : worldTables().ambushes) marked += a->marked;
        EXPECT_EQ(marked > 0, c.some) << marked;
        EXPECT_LT(marked, 30);
    }
}

TEST_F(AmbushesTest, SwitchingOffByKindLeavesTheAmbushes) {
    AI_Ambush& police = ambush(kAmbushPolice);
    AI_Ambush& racketeers = ambush(kAmbushMafia);
    police.moduleSwitch.on = 1;
    racketeers.moduleSwitch.on = 1;
    switchOffPoliceAmbushes();
    EXPECT_TRUE(law.saw("pin 3 0"));
    // Checked between the two calls, so it shows that switching off the police leaves the
    // racketeers' objects alone.
    EXPECT_FALSE(law.saw("mine 3 0"));
    switchOffRacketeerAmbushes();
    EXPECT_TRUE(law.saw("mine 5 0"));
    // Both functions act on the objects alone; the ambushes themselves remain switched on.
    EXPECT_EQ(police.moduleSwitch.on, 1);
    EXPECT_EQ(racketeers.moduleSwitch.on, 1);
}

}  // namespace
