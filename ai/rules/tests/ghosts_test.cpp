// Ghosts coming and going around the driver, and the jam flag.
#include "ai/rules/ghosts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/rules/player_creation.h"
#include "ai/rules/player_removal.h"
#include "ai/rules/reported_places.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/world/periodic_tasks.h"
#include "ai/world/player_placement.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/route_checks.h"
#include "testkit/sim_run.h"

namespace {

// A road this worth brings a ghost at every accepted place.
constexpr double kFullValueForTest = 14.0;

// The road file's node flag of the places traffic is sent to.
constexpr uint32_t kDestinationNode = 0x2;

// A kilometre of road along x, nodes t0..t10 100 m apart, traffic sent to
// either end; the driver stands at t0, the loading pass has run, ghosts
// drive the car.
class GhostsTest : public PlayersWorldTest {
protected:
    testkit::RoadNetworkBuilder network() const override {
        testkit::RoadNetworkBuilder net;
        for (int i = 0; i <= 10; ++i)
            net.node("t" + std::to_string(i), {100.0 * i, 0, 0}, i == 0 || i == 10 ? kDestinationNode : 0);
        for (int i = 0; i < 10; ++i) net.road(i, i + 1);
        return net;
    }
    void SetUp() override {
        PlayersWorldTest::SetUp();
        SimulationState& s = simulationState();
        s.vehiclePools[kKindGhost] = {kCar};
        s.entitiesLoaded = true;
        s.playerCounts[kKindGhost] = 50;
        AI_Player& live = addPlayer("driver");
        live.kind = kKindLive;
        live.setPosition(PositionId(node("t0")));
        driverId = live.selfId;
    }
    // A counted ghost with its vehicle (loaded or not) `at` metres from the
    // driver along x, created `age` seconds ago.
    PlayerId ghost(double at, double age, bool loaded) {
        AI_Player& g = addPlayer("ghost");
        g.kind = kKindGhost;
        countNewPlayer(g.selfId);
        g.coordinates = dvector3(at, 0.0, 0.0);
        g.creationTime = aiTime() - age;
        g.setQvId(nextObject++);
        if (loaded) link.loadedObjects.push_back(g.qvId);
        return g.selfId;
    }
    std::vector<AI_Player*> ghosts() {
        std::vector<AI_Player*> out;
        for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
            if (playerRecord(id).kind == kKindGhost) out.push_back(&playerRecord(id));
        return out;
    }
    // Every curve of the network given the worth, class and flags.
    void markRoads(double value, int segmentClass, uint32_t flags = 0) {
        for (auto& r : roadNetwork().roads)
            for (auto& c : r->curves) {
                c->value = value;
                c->curveClass = segmentClass;
                c->flags |= flags;
            }
    }
    // Runs the task until a ghost appears, at most `runs` times; how many
    // runs it took (runs + 1 when none appeared).
    int runsUntilAGhost(int runs) {
        for (int i = 1; i <= runs; ++i) {
            updateGhosts();
            if (!ghosts().empty()) return i;
        }
        return runs + 1;
    }

    PlayerId driverId;
    int nextObject = 100;
};

TEST_F(GhostsTest, GhostsGoWhenFarOldOrUnseenNearby) {
    struct Case {
        const char* what;
        double at, age;
        bool loaded, jam, stays;
    };
    const Case cases[] = {
        {"loaded near, however old", 300.0, 1000.0, true, false, true},
        {"loaded at 340 m, young", 340.0, 71.0, true, false, true},
        {"loaded at 340 m, after 72 s", 340.0, 73.0, true, false, false},
        {"loaded beyond 700 m, young", 710.0, 1.0, true, false, false},
        {"unloaded at 50 m, new", 50.0, 0.0, false, false, false},
        {"unloaded at 200 m, young", 200.0, 10.0, false, false, true},
        {"unloaded at 200 m, after 72 s", 200.0, 73.0, false, false, false},
        {"unloaded in a jam", 200.0, 10.0, false, true, false},
        {"loaded near in a jam", 300.0, 10.0, true, true, true},
    };
    simulationState().playerCounts[kKindGhost] = 0;  // none made anew
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simulationState().jam = c.jam;
        const PlayerId g = ghost(c.at, c.age, c.loaded);
        updateGhosts();
        EXPECT_EQ(findPlayerRecord(g) != nullptr, c.stays);
        if (findPlayerRecord(g)) killPlayer(g);
    }
    EXPECT_EQ(createdPlayers(kKindGhost), 0);
}

TEST_F(GhostsTest, PlayersMarkedForRemovalGoWithTheGhosts) {
    simulationState().playerCounts[kKindGhost] = 0;
    AI_Player& other = driver("trucker", kLorry);
    const PlayerId id = other.selfId;
    killPlayerLater(id);
    updateGhosts();
    EXPECT_EQ(findPlayerRecord(id), nullptr);
}

TEST_F(GhostsTest, AGhostAppearsOnTheRingAroundTheDriver) {
    markRoads(kFullValueForTest, 0);
    const int runs = runsUntilAGhost(20);
    ASSERT_LE(runs, 20);
    const std::vector<AI_Player*> made = ghosts();
    ASSERT_EQ(made.size(), 1u);
    const AI_Player& g = *made[0];
    // Not nearer than the inner radius; on this straight road through the
    // driver the nearest place to a ring point is its foot on the road.
    const double d = distance(g.coordinates, playerRecord(driverId).coordinates);
    EXPECT_GE(d, kGhostInnerRadius);
    EXPECT_LE(d, kGhostRingRadius);
    EXPECT_EQ(createdPlayers(kKindGhost), 1);
    EXPECT_EQ(g.truck->model, kCar);
    // The game heard of it: kinds 1 and 9.
    const std::string id = std::to_string(g.selfId.slot);
    const auto heard = [&](int kind) {
        return std::count(link.calls.begin(), link.calls.end(), "player " + id + " " + std::to_string(kind));
    };
    EXPECT_EQ(heard(1), 1);
    EXPECT_EQ(heard(9), 1);
}

TEST_F(GhostsTest, NoGhostAppearsWhereTheRulesForbidIt) {
    struct Case {
        const char* what;
        double value;
        uint32_t flags;
        bool jam, racing, loadingDone;
        int wanted;
    };
    const Case cases[] = {
        {"a worthless road", 0.0, 0, false, false, true, 50},
        {"roads that are not driven on", kFullValueForTest, kCurveNoDrivenMark, false, false, true, 50},
        {"roads closed both ways", kFullValueForTest, kCurveClosedBothWays, false, false, true, 50},
        {"a jam", kFullValueForTest, 0, true, false, true, 50},
        {"a racing driver", kFullValueForTest, 0, false, true, true, 50},
        {"before the loading pass", kFullValueForTest, 0, false, false, false, 50},
        {"enough ghosts", kFullValueForTest, 0, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        markRoads(c.value, 0, c.flags);
        SimulationState& s = simulationState();
        s.jam = c.jam;
        s.entitiesLoaded = c.loadingDone;
        s.playerCounts[kKindGhost] = c.wanted;
        playerRecord(driverId).state = c.racing ? kStateRacing : kStateFree;
        EXPECT_EQ(runsUntilAGhost(20), 21);
        for (auto& r : roadNetwork().roads)
            for (auto& curve : r->curves) curve->flags &= ~c.flags;
    }
}

TEST_F(GhostsTest, MinorRoadsBringFewerGhosts) {
    // With the full worth a ghost comes at the first accepted place; the
    // chance is halved on class 2 roads and quartered on class 3 ones.
    int total[4] = {};
    for (int segmentClass : {0, 2, 3}) {
        markRoads(kFullValueForTest, segmentClass);
        for (int i = 0; i < 200; ++i) {
            updateGhosts();
            for (AI_Player* g : ghosts()) {
                ++total[segmentClass];
                killPlayer(g->selfId);
            }
        }
    }
    EXPECT_GT(total[0], total[2]);
    EXPECT_GT(total[2], total[3]);
    EXPECT_GT(total[3], 0);
}

TEST_F(GhostsTest, ShortOfObjectMemoryOnlyEveryOtherRunTries) {
    markRoads(kFullValueForTest, 0);
    link.budget = 0;
    // The generator decides: an even draw ends the run before any place is
    // sought, an odd one goes on.
    SubtractiveRandom draws = worldRandom();
    const bool goesOn = draws(0) % 2 == 1;
    updateGhosts();
    EXPECT_EQ(worldRandom().firstIndex() != draws.firstIndex(), goesOn);
}

// A road t0 -> t1 along x and a road t1 -> t2 that runs back beside it;
// t2 is the only destination, so every way there turns back at t1.
class DoublingBackTest : public GhostsTest {
protected:
    testkit::RoadNetworkBuilder network() const override {
        testkit::RoadNetworkBuilder net;
        const int a = net.node("t0", {0, 0, 0});
        const int b = net.node("t1", {100, 0, 0});
        const int c = net.node("t2", {0, 10, 0}, kDestinationNode);
        net.road(a, b).road(b, c);
        return net;
    }
};

TEST_F(DoublingBackTest, AGhostWhoseRouteTurnsBackIsGoneNextCycle) {
    const PlayerId g = createGhostAt(roadPlace(findRoadConnecting(node("t0"), node("t1")), 0.5));
    AI_Player& made = playerRecord(g);
    ASSERT_FALSE(made.route.empty());
    EXPECT_LT(routeTurnFactor(made.route), -0.8);
    EXPECT_TRUE(made.flags & kPlayerToBeRemoved);
    killDelayedPlayers();
    EXPECT_EQ(findPlayerRecord(g), nullptr);
}

TEST_F(GhostsTest, AGhostOnAStraightRouteStays) {
    const PlayerId g = createGhostAt(roadPlace(findRoadConnecting(node("t1"), node("t2")), 0.5));
    EXPECT_FALSE(playerRecord(g).flags & kPlayerToBeRemoved);
    EXPECT_EQ(createdPlayers(kKindGhost), 1);
}

// Slow loaded vehicles standing together.
class JamsTest : public GhostsTest {
protected:
    AI_Player& vehicle(double x, double speed, bool loaded = true, bool waiting = false) {
        const PlayerId id = ghost(x, 0.0, loaded);
        AI_Player& p = playerRecord(id);
        p.smoothedSpeed = speed;
        if (waiting) p.flags |= kPlayerWaiting;
        return p;
    }
};

TEST_F(JamsTest, MoreThanTwoSlowVehiclesCloseTogetherAreAJam) {
    struct Case {
        const char* what;
        std::vector<double> at;
        bool jam;
    };
    const Case cases[] = {
        {"three in a row 15 m apart", {0.0, 15.0, 30.0}, true},
        {"two close, one far", {0.0, 15.0, 60.0}, false},
        {"two apart, 20 m exactly", {0.0, 20.0, 40.0}, false},
        {"two close pairs", {0.0, 15.0, 100.0, 110.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlayerId> made;
        for (double x : c.at) made.push_back(vehicle(x, 1.0).selfId);
        simulationState().jam = !c.jam;
        detectJams();
        EXPECT_EQ(simulationState().jam, c.jam);
        for (PlayerId id : made) killPlayer(id);
    }
}

TEST_F(JamsTest, OnlyLoadedMovingSlowVehiclesCount) {
    vehicle(0.0, 1.0);
    vehicle(15.0, 1.0);
    const AI_Player& fast = vehicle(30.0, 5.0);
    const AI_Player& unloaded = vehicle(31.0, 1.0, false);
    const AI_Player& waiting = vehicle(32.0, 1.0, true, true);
    const std::vector<AI_Player*> candidates = jamCandidates();
    EXPECT_EQ(candidates.size(), 2u);
    for (const AI_Player* p : {&fast, &unloaded, &waiting})
        EXPECT_EQ(std::find(candidates.begin(), candidates.end(), p), candidates.end());
    detectJams();
    EXPECT_FALSE(simulationState().jam);
}

}  // namespace

namespace {

// The sample world: ghosts appear on the roads around the driver standing
// at the start, and go once the driver has moved far away.
TEST(GhostsDemo, GhostsComeAroundTheDriverAndGoWhenItIsFarAway) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    const PlayerId live = getLivePlayer();
    // Every ghost as first seen: its id and distance to the driver.
    std::vector<std::pair<PlayerId, double>> seen;
    const auto look = [&] {
        const dvector3 driver = playerRecord(live).coordinates;
        for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
            const AI_Player& p = playerRecord(id);
            if (p.kind != kKindGhost) continue;
            if (std::none_of(seen.begin(), seen.end(), [&](const auto& s) { return s.first == id; }))
                seen.emplace_back(id, distance(p.coordinates, driver));
        }
    };
    for (int frame = 0; frame < 30 * 60 && seen.empty(); ++frame) {
        sim.runFor(1.0 / 30.0);
        look();
    }
    ASSERT_FALSE(seen.empty());
    for (const auto& [id, d] : seen) {
        EXPECT_GE(d, kGhostInnerRadius);
        EXPECT_LE(d, 2.0 * kGhostRingRadius);
    }
    // The driver moves 2 km away to TOWN_CC: within a period of the task
    // the young ghosts, now beyond 700 m, are gone.
    const dvector3 far = nodeAt(findNodeByName("cc_unload")).position;
    const qvMatrix at({1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                      {static_cast<float>(far.x), static_cast<float>(far.y), static_cast<float>(far.z)});
    setPlayerPosition(live, at);
    ASSERT_GT(distance(playerRecord(live).coordinates, dvector3(50.0, 0.0, 0.0)), 2000.0);
    sim.runFor(ghostUpdatePeriod(1.0) + 1.0);
    for (const auto& [id, d] : seen) EXPECT_EQ(findPlayerRecord(id), nullptr);
    EXPECT_LT(sim.clock(), kGhostLifetime);
}

}  // namespace
