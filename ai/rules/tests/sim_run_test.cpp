// Whole games of the sample world with no window: the population, the
// players' driving and two runs that must agree to the last bit.
#include "testkit/sim_run.h"

#include <gtest/gtest.h>

#include "ai/rules/parking_places.h"
#include "ai/rules/player_creation.h"
#include "ai/world/ai_player.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"

namespace {

struct RunResult {
    uint64_t digest = 0;
    size_t players = 0;
    double distance = 0.0;  // driven by the computer players
};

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
    // One driver, two truckers, one police car and one racketeer.
    EXPECT_EQ(createdPlayers(kKindLive), 1);
    EXPECT_EQ(createdPlayers(kKindAI), 2);
    EXPECT_EQ(createdPlayers(kKindPolice), 1);
    EXPECT_EQ(createdPlayers(kKindMafia), 1);
    EXPECT_EQ(playerList().size(), 5u);
    EXPECT_FALSE(simulationState().drivingStartPending);
    const AI_Player& live = playerRecord(getLivePlayer());
    EXPECT_TRUE(live.flags & kPlayerDrivenByGame);
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.kind != kKindLive) {
            EXPECT_FALSE(p.route.empty()) << p.name();
        }
    }
    const uint64_t before = testkit::simStateDigest();
    sim.runFor(5.0);
    EXPECT_NE(testkit::simStateDigest(), before);
    EXPECT_GT(sim.link().playerMessages, 5);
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
// trucker parks at the parking place to wait for hire, the other fetches
// loads and delivers them, paying for its fuel on the way; the police car
// and the racketeer drive from destination to destination.
// Its outcome is pinned so that any change of it is seen; refresh the
// figures (the failure prints the new ones) when a rule changes on purpose.
TEST(SimRun, ATenMinuteGame) {
    testkit::SimRun sim;
    ASSERT_TRUE(sim.started());
    sim.runFor(600.0);
    double truckerMoney = 0.0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        EXPECT_FALSE(p.flags & kPlayerInDebt) << p.name();
        if (p.kind == kKindAI) truckerMoney += p.money;
    }
    EXPECT_EQ(playerList().size(), 5u);
    int forHire = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.state != kStateForHire) continue;
        ++forHire;
        const ParkingSlot* slot = findParkingSlot(p.parkingId, p.parkingSlot);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->occupant, id);
        EXPECT_TRUE(slot->flags & kSlotTruckerForHireHere);
    }
    EXPECT_EQ(forHire, 1);
    EXPECT_EQ(simulationState().hiredCount, 1);
    // One trucker delivered a load; what it was paid less the fuel the
    // truckers burnt is what they gained.
    EXPECT_EQ(sim.link().results, 1);
    EXPECT_NEAR(sim.link().paid, 1114.44, 0.01) << sim.link().paid;
    const double gained = truckerMoney - 2.0 * simulationState().startMoney;
    EXPECT_GT(gained, 0.0);
    EXPECT_LT(gained, sim.link().paid);
    EXPECT_NEAR(gained, 571.47, 0.01) << gained;
    EXPECT_EQ(testkit::simStateDigest(), 0xd54dceaf8daaf133ull) << std::hex << testkit::simStateDigest();
}

}  // namespace
