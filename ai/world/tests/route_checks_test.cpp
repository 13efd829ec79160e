// Orienting and checking routes, their turn factor, retracing players and
// drawing destination nodes.
#include "ai/world/route_checks.h"

#include <gtest/gtest.h>

#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_dump.h"
#include "ai/world/tests/memory_network.h"
#include "ai/world/tests/road_world_fixture.h"

namespace {

using testkit::RoadNetworkBuilder;

// o (0, 0) -> e (10, 0) -> n (10, 10): a right-angle turn at e.
class RouteChecksTest : public RoadWorldTest {
protected:
    // The base SetUp has to run first, as it installs the game link and clears the tasks before
    // the world is loaded. Road ids exist only after loading, so they are looked up last.
    void SetUp() override {
        RoadWorldTest::SetUp();
        RoadNetworkBuilder b;
        const int o = b.node("o", {0, 0, 0}), e = b.node("e", {10, 0, 0}), n = b.node("n", {10, 10, 0});
        b.road(o, e).road(e, n);
        load(b);
        oe = findRoadConnecting(node("o"), node("e"));
        en = findRoadConnecting(node("e"), node("n"));
    }
    RoadId oe, en;
};

TEST_F(RouteChecksTest, HopsGetTheirDirections) {
    // The first hop is given the wrong flag on purpose: orienting must clear flags as well as set
    // them.
    Route forwards{Hop(node("o"), oe, kHopAgainstRoad), Hop(node("e"), en), Hop(node("n"), RoadId())};
    orientHops(forwards);
    EXPECT_EQ(forwards[0].flags, 0);
    EXPECT_EQ(forwards[1].flags, 0);
    // Both roads are entered at their ends, so both hops must be marked.
    Route backwards{Hop(node("n"), en), Hop(node("e"), oe), Hop(node("o"), RoadId())};
    orientHops(backwards);
    EXPECT_EQ(backwards[0].flags, kHopAgainstRoad);
    EXPECT_EQ(backwards[1].flags, kHopAgainstRoad);
    // Stops at the first hop without a road.
    Route cut{Hop(node("o"), RoadId()), Hop(node("e"), en, kHopAgainstRoad)};
    orientHops(cut);
    // The hop behind the cut keeps its wrong flag, which shows that it was not visited.
    EXPECT_EQ(cut[1].flags, kHopAgainstRoad);
    EXPECT_EQ(dir.read(kRepeatedRoadsDump), "");

    // A road repeated by the next hop is dumped without a report.
    Route repeated{Hop(node("o"), oe), Hop(node("e"), oe), Hop(node("o"), RoadId())};
    // Taken before orienting, which changes the flags: the dump must show the route as it was
    // handed in.
    const std::string asGiven = routeDumpText(repeated);
    orientHops(repeated);
    // The second hop leaves e by the road that ends there, so it gets the flag despite the
    // repetition.
    EXPECT_EQ(repeated[1].flags, kHopAgainstRoad);
    EXPECT_EQ(dir.read(kRepeatedRoadsDump), asGiven);
    EXPECT_EQ(dir.read("aimsg.log"), "");
}

// The factor behaves like the cosine of the turn: 1 for no turn, 0 for a right angle, -1 for
// turning back. An empty route and a single road have no turn and give 1.
TEST_F(RouteChecksTest, TurnFactor) {
    const Route straight{Hop(node("o"), oe), Hop(node("e"), RoadId())};
    const Route turn{Hop(node("o"), oe), Hop(node("e"), en), Hop(node("n"), RoadId())};
    // The flags give the travel directions: +x on the way out and -x on the way back, hence -1.
    const Route uTurn{Hop(node("o"), oe), Hop(node("e"), oe, kHopAgainstRoad), Hop(node("o"), RoadId())};
    const Route back{Hop(node("n"), en, kHopAgainstRoad), Hop(node("e"), oe, kHopAgainstRoad),
                     Hop(node("o"), RoadId())};
    EXPECT_EQ(routeTurnFactor(Route()), 1.0);
    EXPECT_EQ(routeTurnFactor(straight), 1.0);
    EXPECT_NEAR(routeTurnFactor(turn), 0.0, 1e-12);
    EXPECT_NEAR(routeTurnFactor(uTurn), -1.0, 1e-12);
    EXPECT_NEAR(routeTurnFactor(back), 0.0, 1e-12);
}

TEST_F(RouteChecksTest, RetracingAPlayer) {
    AI_Player& player = addPlayer("p");
    player.setPosition(roadPlace(oe, 0.5));
    // Cleared so that the 1 expected after retracing can only come from the retracing.
    player.syncPending = 0;
    retracePlayerToNode(player.selfId, node("n"));
    // The route starts at o, the node behind the player on his road, and not at the spot where he
    // stands.
    EXPECT_EQ(player.route, (Route{Hop(node("o"), oe), Hop(node("e"), en, 0, 0), Hop(node("n"), RoadId())}));
    EXPECT_EQ(player.syncPending, 1);
    // Placed on the new route where it stood.
    EXPECT_EQ(player.position.road, oe);
    EXPECT_NEAR(player.position.offset, 0.5, 1e-12);

    retracePlayerToPosition(player.selfId, roadPlace(en, 0.5));
    // A target inside a road gives a route up to the node at that road's far end.
    EXPECT_EQ(player.route.back(), Hop(node("n"), RoadId()));
    retracePlayerFromGame(player.selfId, node("o"));
    EXPECT_EQ(player.route.back().node, node("o"));
    // The player still stands in the middle of oe, so going to o means turning round on it.
    EXPECT_EQ(player.route.front().flags, kHopAgainstRoad);

    placePlayerAtNodeAndRetrace(player.selfId, node("n"), node("o"));
    // Now placed at n, he leaves by en, which ends there, so the first hop runs against the road.
    EXPECT_EQ(player.route.front(), Hop(node("n"), en, kHopAgainstRoad, kRouteArrivingList));
    EXPECT_EQ(player.position.node, node("n"));
}

using RouteChecksDeathTest = RouteChecksTest;

TEST_F(RouteChecksDeathTest, BrokenRoutesAndBadPlaces) {
    // oe leads from o to e, but the next hop names n. The three routes differ in which end fails
    // to fit, and each has its own number in the log.
    Route broken{Hop(node("o"), oe), Hop(node("n"), RoadId())};
    EXPECT_EXIT(orientHops(broken), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Incorrect hops sequence 10"), std::string::npos);
    // The call ran in the child process, so the route here is still as given and can be compared
    // with the dump.
    EXPECT_EQ(dir.read(kIllegalHopsDump), routeDumpText(broken));
    // oe does lead to o, but it cannot be entered from n.
    Route wrongEnd{Hop(node("n"), oe), Hop(node("o"), RoadId())};
    EXPECT_EXIT(orientHops(wrongEnd), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Incorrect hops sequence 11"), std::string::npos);
    // oe does not touch n here either, though its other end matches the next hop.
    Route elsewhere{Hop(node("n"), oe), Hop(node("e"), RoadId())};
    EXPECT_EXIT(orientHops(elsewhere), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Incorrect hops sequence 12"), std::string::npos);

    AI_Player& player = addPlayer("p");
    // A proper starting place, so that the target is the one thing wrong: its road has no curve 3.
    player.setPosition(roadPlace(oe, 0.5));
    EXPECT_EXIT(retracePlayerToPosition(player.selfId, roadPlace(oe, 0.5, 0, 3)),
                ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Invalid Position Id"), std::string::npos);
}

// Nodes of two towns: town 0 has entry t0e and unloading node t0u, town 1
// the same; d1 and d2 are destination nodes; iso an isolated destination.
class DestinationsTest : public RoadWorldTest {
protected:
    // Builds the network in memory, without road files. The order of creation matters, as the
    // expected candidates are listed in it; the isolated node stands between d1 and d2, so
    // skipping it must not end the search.
    void SetUp() override {
        RoadWorldTest::SetUp();
        t0e = town(net.node("t0e", {}, kNodeTownEntry), 0);
        t0u = town(net.node("t0u", {}, kNodeUnloadEntry), 0);
        t1e = town(net.node("t1e", {}, kNodeTownEntry), 1);
        t1u = town(net.node("t1u", {}, kNodeUnloadEntry), 1);
        d1 = net.node("d1", {}, kNodeDestination);
        net.node("iso", {}, kNodeDestination | kNodeIsolated);
        d2 = net.node("d2", {}, kNodeDestination);
        net.finish();
        trucker.kind = kKindAI;
        police.kind = kKindPolice;
    }
    // Writes the town's index into the node's first link and hands the node back, so the call can
    // wrap its creation.
    NodeId town(NodeId n, int32_t index) {
        nodeAt(n).townLink[0] = index;
        return n;
    }
    MemoryNetwork net;
    NodeId t0e, t0u, t1e, t1u, d1, d2;
    // Made directly and not by addPlayer, since the drawing functions take the player himself and
    // not an id.
    AI_Player trucker{"trucker"};
    AI_Player police{"police"};
};

TEST_F(DestinationsTest, CandidatesFollowThePlayersKindAndTown) {
    EXPECT_EQ(destinationCandidates(0, police), (std::vector<NodeId>{d1, d2}));
    // The third argument is the node the player is at, which is left out of his own candidates.
    EXPECT_EQ(destinationCandidates(0, police, d1), (std::vector<NodeId>{d2}));
    // The first argument holds the flags of the current node. A trucker gets town entries, unless
    // he is at an entry; then he gets unloading nodes.
    EXPECT_EQ(destinationCandidates(0, trucker), (std::vector<NodeId>{t0e, t1e}));
    EXPECT_EQ(destinationCandidates(kNodeTownEntry, trucker), (std::vector<NodeId>{t0u, t1u}));
    // From a town's entry: unloading nodes of other towns only.
    EXPECT_EQ(destinationCandidates(nodeAt(t0e).flags, trucker, t0e), (std::vector<NodeId>{t1u}));
    // The other way round: from an unloading node to the entries of other towns.
    EXPECT_EQ(destinationCandidates(nodeAt(t0u).flags, trucker, t0u), (std::vector<NodeId>{t1e}));

    // One draw, taken modulo the number of candidates.
    SubtractiveRandom random, copy;
    const NodeId drawn = findNodeIndex(d1, police, random);
    EXPECT_EQ(drawn, d2);
    // A draw is made even with a single candidate, so the generator moves on.
    EXPECT_NE(random.words(), copy.words());
    copy(1);
    EXPECT_EQ(random.words(), copy.words());
    // Two candidates, so the second generator, now in step, is asked for a number below 2 to index
    // the same list.
    EXPECT_EQ(findNodeIndexIf(0, trucker, random), (std::vector<NodeId>{t0e, t1e})[copy(2)]);
}

TEST_F(DestinationsTest, NoCandidateDrawsNothing) {
    // Taking the flag from the nodes leaves the police without candidates.
    for (auto& node : roadNetwork().nodes) node->flags &= ~kNodeDestination;
    SubtractiveRandom random, untouched;
    EXPECT_EQ(findNodeIndexIf(0, police, random), NodeId());
    EXPECT_EQ(findNodeIndex(t0e, police, random), NodeId());
    // With nothing to choose from the generator is untouched, so later draws are not shifted.
    EXPECT_EQ(random.words(), untouched.words());
}

}  // namespace
