// Whole games of the sample world with no window: the population, the
// players' driving and two runs that must agree to the last bit.
#include "testkit/sim_run.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ai/rules/player_creation.h"
#include "ai/world/ai_player.h"
#include "ai/world/module_section_records.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"
#include "ai/world/world_walkers.h"
#include "scheme/scheme_kernel.h"
#include "testkit/sim_world.h"

namespace {

struct RunResult {
    uint64_t digest = 0;
    size_t players = 0;
    double distance = 0.0;  // driven by the computer players
};

// The sample parking place has two slots for new vehicles, one for used
// ones and a delivery point. A dealer of new vehicles stands in the last
// slot (the farthest from the others when none is taken), one of used
// vehicles in the second, both waiting for buyers.
void expectDealersInTheirSlots() {
    const AI_Parking& parking = *worldTables().parkings.at(0);
    for (size_t slot : {size_t(3), size_t(1)}) {
        SCOPED_TRACE(slot);
        const ParkingSlot& s = parking.slots[slot];
        const AI_Player* dealer = findPlayerRecord(s.occupant);
        ASSERT_NE(dealer, nullptr);
        EXPECT_EQ(dealer->kind, kKindDealer);
        EXPECT_EQ(dealer->state, kStateForSale);
        EXPECT_TRUE(dealer->flags & kPlayerWaiting);
        EXPECT_EQ(s.flags & kSlotDealerHere, kSlotDealerHere);
        EXPECT_LT(distance(dealer->coordinates, nodeAt(s.node).position), 1e-6);
        EXPECT_EQ(dealer->truck->flags & kVehicleUsed, slot == 1 ? kVehicleUsed : 0);
    }
}

// The game's one place for hire is taken by a trucker sent there at the
// start, who waits in the first slot to be hired.
void expectAHirelingInTheFirstSlot() {
    const AI_Parking& parking = *worldTables().parkings.at(0);
    const ParkingSlot& s = parking.slots[0];
    const AI_Player* hireling = findPlayerRecord(s.occupant);
    ASSERT_NE(hireling, nullptr);
    EXPECT_EQ(hireling->kind, kKindAI);
    EXPECT_EQ(hireling->state, kStateForHire);
    EXPECT_EQ(s.flags & kSlotTruckerForHireHere, kSlotTruckerForHireHere);
    EXPECT_EQ(simulationState().hiredCount, 1);
    EXPECT_EQ(parking.occupiedSlots, 3);
}

RunResult run(double seconds) {
    testkit::SimRun sim;
    EXPECT_TRUE(sim.started());
    std::vector<dvector3> start;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        start.push_back(playerRecord(id).coordinates);
    sim.runFor(seconds);
    RunResult r;
    r.digest = testkit::simStateDigest();
    size_t i = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id), ++i) {
        const AI_Player& p = playerRecord(id);
        if (p.kind != kKindLive && i < start.size()) r.distance += distance(p.coordinates, start[i]);
    }
    r.players = playerList().size();
    return r;
}

TEST(SimRun, TheSampleWorldIsPopulatedAndItsPlayersDrive) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    // One driver, eight truckers, one police car, one racketeer and the
    // dealers of new and of used vehicles.
    EXPECT_EQ(createdPlayers(kKindLive), 1);
    EXPECT_EQ(createdPlayers(kKindAI), 8);
    EXPECT_EQ(createdPlayers(kKindPolice), 1);
    EXPECT_EQ(createdPlayers(kKindMafia), 1);
    EXPECT_EQ(createdPlayers(kKindDealer), 2);
    EXPECT_EQ(playerList().size(), 13u);
    expectDealersInTheirSlots();
    expectAHirelingInTheFirstSlot();
    EXPECT_FALSE(simulationState().drivingStartPending);
    const AI_Player& live = playerRecord(getLivePlayer());
    EXPECT_TRUE(live.flags & kPlayerDrivenByGame);
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.kind != kKindLive && p.kind != kKindDealer) {
            EXPECT_FALSE(p.route.empty()) << p.name();
        }
    }
    const uint64_t before = testkit::simStateDigest();
    sim.runFor(5.0);
    EXPECT_NE(testkit::simStateDigest(), before);
    EXPECT_GT(sim.link().playerMessages, 5);
}

// The first order a new game offers at Town AA's loading point (its entry,
// where the truck starts). The road works are on from the first step (a
// world has them), but not on the order's way: the best route from the
// loading point to the destination's unloading point is the same whether
// closures weigh or not, and no present (a semitrailer waiting for a
// tractor, road works' barrels) stands on a node it passes.
TEST(SimRun, TheFirstOrdersWayIsOpen) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    sim.runFor(5.0);
    int on = 0;
    for (const auto& obstacle : worldTables().obstacles) on += obstacle->moduleSwitch.on != 0 ? 1 : 0;
    EXPECT_EQ(on, 1);
    const NodeId from = findNodeByName("aa_entry");
    ASSERT_FALSE(from.isNone());
    NodeId to;
    for (const auto& town : worldTables().towns)
        for (const TownNode& n : town->nodes)
            if (n.node == from && n.order && !n.order->destinationTown.isNone())
                to = worldTables().towns.at(static_cast<size_t>(n.order->destinationTown.value))->unloadNode;
    ASSERT_FALSE(to.isNone()) << "no order at Town AA's loading point";
    double weighed = 0, ignored = 0;
    nodeDistance(0, from, to, weighed);
    nodeDistance(1, from, to, ignored);
    EXPECT_NEAR(weighed, ignored, 1e-6) << getNodeName(to);
    Route route;
    double cost = 0;
    traceRoute(route, 0, from, to, cost);
    ASSERT_GT(route.size(), 1u);
    for (const Hop& hop : route) {
        EXPECT_FALSE(nodeAt(hop.node).flags & kNodeHasPresent) << getNodeName(hop.node);
        for (const auto& obstacle : worldTables().obstacles)
            if (obstacle->moduleSwitch.on) EXPECT_FALSE(hop.road == obstacle->road) << getNodeName(hop.node);
    }
}

TEST(SimRun, TwoRunsAgree) {
    const RunResult a = run(600.0);
    const RunResult b = run(600.0);
    EXPECT_EQ(a.digest, b.digest);
    EXPECT_EQ(a.players, b.players);
    EXPECT_GT(a.distance, 1000.0);
}

}  // namespace

namespace {

// A ten-minute game of the sample world with the driver left standing: one
// trucker waits in its slot to be hired; once the rest after the last race
// is over, four truckers with tractors are gathered at the race ground's
// starts and wait there for the announced race; the others fetch loads and
// deliver them, paying for their fuel on the way; the police car and the
// racketeer drive from destination to destination; the dealers wait in
// their slots; ghosts come and go around the driver.
// Its outcome is pinned so that any change of it is seen; refresh the
// figures (the failure prints the new ones) when a rule changes on purpose.
TEST(SimRun, ATenMinuteGame) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    sim.runFor(600.0);
    double truckerMoney = 0.0;
    int truckers = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        EXPECT_FALSE(p.flags & kPlayerInDebt) << p.name();
        if (p.kind == kKindAI) {
            truckerMoney += p.money;
            ++truckers;
        }
    }
    // Ghosts come and go; the others are all still there.
    size_t ghosts = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        ghosts += playerRecord(id).kind == kKindGhost ? 1 : 0;
    EXPECT_EQ(playerList().size() - ghosts, 13u);
    // The dealers still stand in their slots, and the hireling still waits
    // in its own for somebody to hire it.
    expectDealersInTheirSlots();
    expectAHirelingInTheFirstSlot();
    // The race is announced and has not started yet.
    EXPECT_EQ(simulationState().raceState, 2);
    EXPECT_EQ(simulationState().racers.size(), 4u);
    // The other truckers delivered loads; what they were paid less the fuel
    // the truckers burnt is what they gained. With the main road to Town BB
    // open and the road works on the loop from Town CC, four loads are
    // delivered in the ten minutes, and they paid more than the fuel of all
    // eight truckers so far costs. The roads from Town AA to Town BB and
    // from the junction to Town CC are country roads, which routes weigh
    // twice their length: a load's pay follows the route's weighted
    // kilometres, so the loads carried along them pay more.
    EXPECT_EQ(sim.link().results, 4);
    EXPECT_NEAR(sim.link().paid, 8778.77, 0.01) << sim.link().paid;
    const double gained = truckerMoney - truckers * simulationState().startMoney;
    EXPECT_LT(gained, sim.link().paid);
    EXPECT_NEAR(gained, 4800.75, 0.01) << gained;
    EXPECT_EQ(testkit::simStateDigest(), 0xd08145e001c9e082ull) << std::hex << testkit::simStateDigest();
}

// The metres of road between two named nodes of the sample world, the
// shortest way along the roads it was written with.
double metresOfRoad(const std::string& from, const std::string& to) {
    const testkit::RoadNetworkBuilder net = testkit::simWorldRoads();
    const size_t n = net.nodes().size();
    std::vector<double> best(n, std::numeric_limits<double>::infinity());
    std::vector<bool> done(n, false);
    size_t start = n, goal = n;
    for (size_t i = 0; i < n; ++i) {
        if (net.nodes()[i].name == from) start = i;
        if (net.nodes()[i].name == to) goal = i;
    }
    if (start == n || goal == n) return -1;
    best[start] = 0;
    for (;;) {
        size_t at = n;
        for (size_t i = 0; i < n; ++i)
            if (!done[i] && best[i] < std::numeric_limits<double>::infinity() &&
                (at == n || best[i] < best[at]))
                at = i;
        if (at == n || at == goal) break;
        done[at] = true;
        for (const auto& road : net.roads()) {
            const auto a = static_cast<size_t>(road.from), b = static_cast<size_t>(road.to);
            if (a == at) best[b] = std::min(best[b], best[at] + road.length());
            if (b == at) best[a] = std::min(best[a], best[at] + road.length());
        }
    }
    return best[goal];
}

// The first order a new game offers at Town AA's loading point (grain, for
// Town BB or Town CC) must let a driver new to the lorry get there with
// room for a slip: at least twice the drive along the roads from the
// loading point at Town AA's crossing to the destination's unloading point
// at 40 km/h.
TEST(SimRun, TheFirstOrderAllowsTwiceTheDriveAtFortyKilometresAnHour) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    sim.runFor(20.0);
    constexpr double kNewcomerSpeed = 40.0 / 3.6;
    const AI_Town* aa = nullptr;
    for (const auto& town : worldTables().towns)
        if (town->name() == "TOWN_AA") aa = town.get();
    ASSERT_NE(aa, nullptr);
    const TownOrder* offer = nullptr;
    for (const TownNode& n : aa->nodes)
        if (!n.node.isNone() && std::string(getNodeName(n.node)) == "aa_entry") offer = n.order.get();
    ASSERT_NE(offer, nullptr) << "no offer at Town AA's loading point";
    ASSERT_FALSE(offer->destinationTown.isNone());
    const std::string destination =
        worldTables().towns.at(static_cast<size_t>(offer->destinationTown.value))->name();
    std::string unloadNode;
    for (const testkit::SimTown& t : testkit::simWorldTowns())
        if (t.name == destination) unloadNode = t.unloadNode;
    ASSERT_FALSE(unloadNode.empty()) << destination;
    const double drive = metresOfRoad("aa_entry", unloadNode);
    ASSERT_GT(drive, 0) << unloadNode;
    EXPECT_GE(offer->deliveryTime, 2.0 * drive / kNewcomerSpeed)
        << "the order for " << destination << " allows " << offer->deliveryTime << " s for " << drive << " m";
}

// A game's tables hold values of the interpreter (the descriptions, the
// messages, the identities); the program lets go of them all at its end, so
// that the interpreter, which goes at the exit, finds none of its values
// still held ("Memory leak!").
TEST(SimRun, ReleasingTheWorldLetsGoOfEveryValueOfTheInterpreter) {
    // What the suite's earlier runs left in the tables goes first.
    releaseAIWorld();
    const size_t before = schemeKernel().liveValues().size();
    {
        testkit::SimRun sim;
        ASSERT_TRUE(sim.started());
    }
    EXPECT_GT(schemeKernel().liveValues().size(), before) << "the loaded world holds no value";
    releaseAIWorld();
    EXPECT_EQ(schemeKernel().liveValues().size(), before);
}

}  // namespace
