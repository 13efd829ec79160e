// The lanes traffic is told to take before its next junction.
#include "ai/rules/lane_changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/rules/tests/players_fixture.h"
#include "ai/world/player_messages.h"
#include "ai/world/road_curve.h"

namespace {

// A crossroads at t1 (200, 0): the road from t0 (0, 0) arrives from the
// west and goes on east to t2 (400, 0); side roads lead north to t3 and,
// built towards the crossroads, from the south end t4.
class LaneChangesTest : public PlayersWorldTest {
protected:
    testkit::RoadNetworkBuilder network() const override {
        testkit::RoadNetworkBuilder net;
        const int west = net.node("t0", {0, 0, 0});
        const int cross = net.node("t1", {200, 0, 0});
        const int east = net.node("t2", {400, 0, 0});
        const int north = net.node("t3", {200, 200, 0});
        const int south = net.node("t4", {200, -200, 0});
        net.road(west, cross).road(cross, east).road(cross, north).road(south, cross);
        return net;
    }
    void SetUp() override {
        PlayersWorldTest::SetUp();
        AI_Player& live = addPlayer("driver");
        live.kind = kKindLive;
        live.setPosition(PositionId(node("t0")));
        // This point is set separately from the driver's own place at t0. A car 100 m along the
        // western road is 10 m from it; the far car of the last test is 110 m away.
        cycleTimes().livePlayer = dvector3(100.0, 10.0, 0.0);
    }
    // The road to t4 was built from t4 to t1 but is asked for as t1 to t4, so the right turn
    // relies on a lookup that accepts either order.
    RoadId between(const char* a, const char* b) { return findRoadConnecting(node(a), node(b)); }
    // A loaded car `x` metres along the western road, bound for `to`
    // across the crossroads.
    AI_Player& car(double x, const char* to) {
        AI_Player& p = driver("car", kCar);
        p.kind = kKindDumb;
        // Each hop pairs a node with the road taken from it; the last has no road, which ends the
        // route.
        p.setRoute({Hop(node("t0"), between("t0", "t1")), Hop(node("t1"), between("t1", to)),
                    Hop(node(to), RoadId())});
        // The place is a fraction of the 200 m road: x = 100 gives 0.5, while x = 40 gives 0.2,
        // still 160 m short of the crossroads.
        p.setPosition(roadPlace(between("t0", "t1"), x / 200.0));
        // Each car gets its own object number, so a test can unload one without touching the
        // others.
        p.setQvId(nextObject++);
        link.loadedObjects.push_back(p.qvId);
        sendPlayerMessage(p, kMessageAppeared);
        return p;
    }
    // The side roads marked as roads not driven on.
    void markSideRoads() {
        for (const char* side : {"t3", "t4"})
            for (auto& c : roadAt(between("t1", side)).curves) c->flags |= kCurveNoDrivenMark;
    }
    // The lane messages the game received for the player.
    std::vector<int> laneMessages(const AI_Player& p) {
        std::vector<int> out;
        // The closing space keeps slot 1 from matching the calls for slot 12.
        const std::string prefix = "player " + std::to_string(p.selfId.slot) + " ";
        for (const std::string& call : link.calls)
            if (call.rfind(prefix, 0) == 0) {
                const int kind = std::stoi(call.substr(prefix.size()));
                // The range test needs the lane messages to be numbered in one run, from outermost
                // to any.
                if (kind >= kMessageLaneOutermost && kind <= kMessageLaneAny) out.push_back(kind);
            }
        return out;
    }
    int nextObject = 100;
};

TEST_F(LaneChangesTest, TheTurnAtTheNextJunctionChoosesTheLane) {
    struct Case {
        const char* what;
        double x;
        const char* to;
        bool marked;
        int lane;
    };
    // The marked cases must come last, because the marks stay on the roads once set. They also
    // change the answer for the same route: straight on keeps the lane at an unmarked crossroads,
    // but leaves it open when only the western and eastern roads are plain.
    const Case cases[] = {
        {"right turn: the outermost lane", 100.0, "t4", false, kMessageLaneOutermost},
        {"left turn: lane 0", 100.0, "t3", false, kMessageLaneInnermost},
        {"straight on: keep the lane", 100.0, "t2", false, kMessageLaneKept},
        {"junction beyond reach", 40.0, "t3", false, kMessageLaneAny},
        {"two plain roads, straight on", 100.0, "t2", true, kMessageLaneAny},
        {"two plain roads, into a marked one", 100.0, "t3", true, kMessageLaneInnermost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.marked) markSideRoads();
        EXPECT_EQ(laneChoice(car(c.x, c.to)), c.lane);
    }
}

// The car is 100 m from t1, near enough for a turn to count in the cases above; only the route
// ending there makes the difference.
TEST_F(LaneChangesTest, NoJunctionAheadLeavesTheLaneToChance) {
    AI_Player& p = car(100.0, "t2");
    p.setRoute({Hop(node("t0"), between("t0", "t1")), Hop(node("t1"), RoadId())});
    EXPECT_EQ(laneChoice(p), kMessageLaneAny);
}

// The choice last sent is kept in the player's lane, so the second call of changeLanes has nothing
// new to say. The free choice is sent and remembered like the others.
TEST_F(LaneChangesTest, TrafficNearTheDriverIsToldOnceAndAgainOnlyOnAChange) {
    markSideRoads();
    AI_Player& p = car(100.0, "t2");
    changeLanes();
    changeLanes();
    EXPECT_EQ(laneMessages(p), std::vector<int>{kMessageLaneAny});
    EXPECT_EQ(p.lane, kMessageLaneAny);
    // A new route into the side road changes the choice.
    p.setRoute({Hop(node("t0"), between("t0", "t1")), Hop(node("t1"), between("t1", "t3")),
                Hop(node("t3"), RoadId())});
    changeLanes();
    EXPECT_EQ(laneMessages(p), (std::vector<int>{kMessageLaneAny, kMessageLaneInnermost}));
}

// Each car would be told the innermost lane for its left turn, but fails one condition: distance
// from the driver, a loaded object, or a route.
TEST_F(LaneChangesTest, OnlyLoadedTravellingTrafficWithinReachIsTold) {
    AI_Player& far = car(100.0, "t3");
    // Only the coordinates move; the car's place on the road still puts it 100 m before the
    // junction.
    far.coordinates = dvector3(100.0, 120.0, 0.0);
    AI_Player& unloaded = car(100.0, "t3");
    std::erase(link.loadedObjects, unloaded.qvId);
    AI_Player& arrived = car(100.0, "t3");
    arrived.route.clear();
    changeLanes();
    for (const AI_Player* p : {&far, &unloaded, &arrived}) EXPECT_TRUE(laneMessages(*p).empty()) << p->name();
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        if (playerRecord(id).kind == kKindLive) {
            EXPECT_TRUE(laneMessages(playerRecord(id)).empty());
        }
    }
}

}  // namespace
