// Removing players: nothing keeps their handles, delayed removals run in
// list order, and chasers give up.
#include "ai/rules/player_removal.h"

#include <gtest/gtest.h>

#include "ai/rules/competition.h"
#include "ai/rules/races.h"
#include "ai/rules/tests/contest_fixture.h"
#include "ai/world/module_section_records.h"
#include "ai/world/present_record.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/world_registries.h"

namespace {

// Checks what the world still holds after players are removed, either at once with killPlayer or
// by marking them with killPlayerLater and then running killDelayedPlayers. The tests look the
// handle up again and also inspect the places that had stored it: loads, contest lists, an ambush,
// a chase, company ties and the cached live player. A removed player's record is gone, so a test
// that needs the handle afterwards copies it into a PlayerId first.
class RemovalTest : public ContestTest {
protected:
    void TearDown() override {
        // Ambushes sit in the global world tables, so one added by a test has to be dropped here
        // or it could reach the next test.
        worldTables().ambushes.clear();
        ContestTest::TearDown();
    }
    static AI_Order loadWith(std::vector<PlayerId> refs) {
        AI_Order o;
        o.merchandise = kCoal;
        // Order and duplicates are kept, so a test can see which of several references to one
        // player a removal takes out.
        for (PlayerId p : refs) o.competitors.push_back(PlayerRef{p, ""});
        return o;
    }
    static std::vector<PlayerId> refs(const AI_Order& o) {
        std::vector<PlayerId> out;
        for (const PlayerRef& r : o.competitors) out.push_back(r.player);
        return out;
    }
};

TEST_F(RemovalTest, ARemovedPlayerLeavesNoHandleBehind) {
    AI_Player& gone = rival("gone");
    AI_Player& other = rival("other");
    AI_Player& chaser = rival("chaser");
    gone.setPosition(PositionId(node("t1")));
    chaser.kind = kKindPolice;
    chaser.setPosition(PositionId(node("t0")));
    chaser.chaseTarget = gone.selfId;
    addRouteRequest(chaser.selfId, PositionId(node("t2")), kWayPointDestination);
    // The stop for the target is requested second and lies at the back of the route, behind t2.
    // Once the target is removed this stop must go, which brings t2 to the back again.
    addRouteRequest(chaser.selfId, gone.position, kWayPointTarget);
    ASSERT_EQ(chaser.route.back().node, node("t1"));
    // The id is copied because gone refers to a record that killPlayer destroys.
    const PlayerId id = gone.selfId;
    addToCompetition(id);
    addToRace(id);
    // The player is both a competitor and a racer, yet the removal must lower this number just
    // once, from 5 to 4.
    simulationState().wantedCompetitors = 5;
    other.truck->cargo = {loadWith({other.selfId, id, other.selfId, id})};
    auto ambush = std::make_unique<AI_Ambush>();
    ambush->attachedPlayer = id;
    worldTables().ambushes.push_back(std::move(ambush));

    killPlayer(id);
    EXPECT_EQ(findPlayerRecord(id), nullptr);
    EXPECT_TRUE(shown("player " + std::to_string(id.slot) + " 7"));
    EXPECT_TRUE(simulationState().competitors.empty());
    EXPECT_TRUE(simulationState().racers.empty());
    EXPECT_EQ(simulationState().wantedCompetitors, 4);
    // Only the first reference of each load goes.
    EXPECT_EQ(refs(other.truck->cargo[0]), (std::vector<PlayerId>{other.selfId, other.selfId, id}));
    EXPECT_EQ(worldTables().ambushes[0]->attachedPlayer, noPlayer());
    // The chaser gives up and drives on where it was going.
    EXPECT_EQ(chaser.chaseTarget, noPlayer());
    ASSERT_FALSE(chaser.route.empty());
    EXPECT_EQ(chaser.route.back().node, node("t2"));
}

TEST_F(RemovalTest, DelayedRemovalsRunInListOrder) {
    AI_Player& a = rival("a");
    AI_Player& keep = rival("keep");
    AI_Player& b = rival("b");
    const PlayerId first = a.selfId, second = b.selfId;
    // Marked in the reverse of their list order, so that the reports at the end show which order
    // the removal follows: a was added first and must be reported first.
    killPlayerLater(second);
    killPlayerLater(first);
    // A marked player stays findable until killDelayedPlayers runs.
    EXPECT_NE(findPlayerRecord(first), nullptr);
    killDelayedPlayers();
    EXPECT_EQ(findPlayerRecord(first), nullptr);
    EXPECT_EQ(findPlayerRecord(second), nullptr);
    EXPECT_NE(findPlayerRecord(keep.selfId), nullptr);
    std::vector<std::string> removed;
    // Keeps just the reports with the ending of a removal. The size test comes first because
    // size() - 2 is unsigned and would wrap round for a shorter string.
    for (const std::string& c : reporting.calls)
        if (c.size() > 2 && c.compare(c.size() - 2, 2, " 7") == 0) removed.push_back(c);
    EXPECT_EQ(removed, (std::vector<std::string>{"player " + std::to_string(first.slot) + " 7",
                                                 "player " + std::to_string(second.slot) + " 7"}));
    // Nothing marked: nothing happens.
    killDelayedPlayers();
    EXPECT_NE(findPlayerRecord(keep.selfId), nullptr);
}

TEST_F(RemovalTest, CompanyTiesAreUndone) {
    AI_Player& boss = rival("boss");
    AI_Player& first = rival("first");
    AI_Player& second = rival("second");
    hire(boss, first);
    hire(boss, second);
    killPlayer(boss.selfId);
    // The employee's record outlives the boss, so its employer handle must no longer lead to a
    // player.
    EXPECT_EQ(findPlayerRecord(first.employer.player), nullptr);
    EXPECT_EQ(first.flags & kPlayerEmployed, 0u);
    EXPECT_EQ(second.flags & kPlayerEmployed, 0u);

    // The same tie from the other side: removing the employee must take it off the owner's staff.
    AI_Player& owner = rival("owner");
    AI_Player& hired = rival("hired");
    hire(owner, hired);
    killPlayer(hired.selfId);
    EXPECT_TRUE(owner.staff.empty());
}

TEST_F(RemovalTest, TheLiveDriverRemovedIsNoLongerTheLivePlayer) {
    AI_Player& live = liveDriver();
    ASSERT_EQ(getLivePlayer(), live.selfId);
    killPlayer(live.selfId);
    // The cached handle is read before getLivePlayer is called, so that the lookup has no chance
    // to change it first.
    EXPECT_EQ(cachedLivePlayer(), noPlayer());
    EXPECT_EQ(getLivePlayer(), noPlayer());
}

TEST_F(RemovalTest, ClearingAPlayerFromAVehicleKeepsTheOthersInOrder) {
    AI_Player& a = rival("a");
    AI_Player& b = rival("b");
    VehicleInstance v;
    // Clearing a from {a, b, a} takes out the first a and leaves {b, a}; the second load never
    // named a and stays as it is.
    v.cargo = {loadWith({a.selfId, b.selfId, a.selfId}), loadWith({b.selfId})};
    clearPlayerId(&v, a.selfId);
    EXPECT_EQ(refs(v.cargo[0]), (std::vector<PlayerId>{b.selfId, a.selfId}));
    EXPECT_EQ(refs(v.cargo[1]), (std::vector<PlayerId>{b.selfId}));
    // A null vehicle has to be accepted; the check is that the call returns.
    clearPlayerId(nullptr, a.selfId);
}

}  // namespace
