// The loaded vehicle's cargo, competitor lists, waits and assignments.
#include "ai/world/player_cargo.h"

#include <gtest/gtest.h>

#include "ai/rules/competition.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/simulation_state.h"
#include "ai/world/vehicle_records.h"
#include "testkit/recording_game_link.h"
#include "testkit/temp_dir.h"

namespace {

// Each test starts and ends with resetAI, and the game link is installed around both resets. The
// error and report texts the tests look for are read back from aimsg.log through dir.
class CargoTest : public ::testing::Test {
protected:
    CargoTest() : dir(testkit::TempDir::Enter::Yes) {}
    void SetUp() override {
        installGameLink(&link);
        resetAI();
    }
    void TearDown() override {
        resetAI();
        // WaitsAndAssignments moves the clock to 100.0; putting it back to zero keeps that out of
        // the next test.
        setAiTime(0.0);
        installGameLink(nullptr);
    }
    // A player whose truck carries one load of the merchandise to the town.
    AI_Player& carrier(const char* name, int merchandise, int town) {
        AI_Player& p = addPlayer(name);
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        // A negative merchandise leaves the truck without any cargo entry, and the town is then
        // ignored.
        if (merchandise >= 0) {
            p.truck->cargo.emplace_back();
            p.truck->cargo.back().merchandise = MerchandiseId(merchandise);
            p.truck->cargo.back().destinationTown = TownId(town);
        }
        return p;
    }
    testkit::TempDir dir;
    testkit::RecordingGameLink link;
};

TEST_F(CargoTest, TheLoadedVehicleCarriesTheCargo) {
    AI_Player& p = carrier("p", 3, 1);
    EXPECT_EQ(p.getCargo(), &p.truck->cargo.front());
    EXPECT_EQ(getPlayerCargo(p.selfId)->merchandise, MerchandiseId(3));
    // A semitrailer of a model carries instead, even empty.
    p.semitrailer = std::make_unique<VehicleInstance>();
    // The semitrailer exists but has no model yet, so the truck's load still counts.
    EXPECT_EQ(p.getCargo(), &p.truck->cargo.front());
    p.semitrailer->model = VehicleId(1);
    // Once the semitrailer has a model, its empty cargo gives null; there is no falling back to
    // the truck's load.
    EXPECT_EQ(p.getCargo(), nullptr);
    p.semitrailer->cargo.emplace_back();
    EXPECT_EQ(p.getCargo(), &p.semitrailer->cargo.front());
    p.clearCargoSlots();
    EXPECT_TRUE(p.truck->cargo.empty());
    EXPECT_TRUE(p.semitrailer->cargo.empty());
}

TEST_F(CargoTest, CompetitorsWhoStillCarryTheSameLoadStay) {
    AI_Player& live = carrier("live", 3, 1);
    AI_Player& same = carrier("same", 3, 1);
    AI_Player& otherGoods = carrier("otherGoods", 4, 1);
    AI_Player& otherTown = carrier("otherTown", 3, 2);
    AI_Player& empty = carrier("empty", -1, 0);
    AI_Player& gone = carrier("gone", 3, 1);
    // The id is copied first because the reference gone must not be used after the erase.
    const PlayerId goneId = gone.selfId;
    erasePlayer(goneId);
    AI_Order& load = live.truck->cargo.front();
    // Starting from 2 shows that handOverCargo adds to the count: 2 + 3 dropped = 5.
    load.competitorCount = 2;
    for (PlayerId p : {same.selfId, goneId, otherGoods.selfId, otherTown.selfId, empty.selfId})
        load.competitors.push_back(PlayerRef{p, ""});
    handOverCargo(live.selfId);
    // otherGoods differs in merchandise, otherTown in town, and empty has no cargo at all; gone no
    // longer has a record.
    ASSERT_EQ(load.competitors.size(), 1u);
    EXPECT_EQ(load.competitors[0].player, same.selfId);
    // Three dropped for their loads (a removed player is not counted).
    EXPECT_EQ(load.competitorCount, 5);
    EXPECT_EQ(simulationState().finishers, 5);
    // Everybody left the competition; only the one still carrying the load
    // came back.
    EXPECT_EQ(simulationState().competitors, (std::vector<PlayerId>{same.selfId}));
    EXPECT_EQ(same.competing, 1);
    for (const AI_Player* p : {&live, &otherGoods, &otherTown, &empty})
        EXPECT_EQ(p->competing, 0) << p->name();

    // The list starts again from the competitors list.
    simulationState().competitors = {otherTown.selfId, same.selfId};
    simulationState().finishers = 1;
    dropCargoEntries(live.selfId);
    // The count is overwritten with finishers, so 5 becomes 1.
    EXPECT_EQ(load.competitorCount, 1);
    ASSERT_EQ(load.competitors.size(), 2u);
    // The order of the competitors list is kept, and otherTown is taken although it carries a
    // different load: no loads are compared here.
    EXPECT_EQ(load.competitors[0].player, otherTown.selfId);
    EXPECT_EQ(load.competitors[1].name, "");
}

TEST_F(CargoTest, WaitsAndAssignments) {
    setAiTime(100.0);
    AI_Player& p = carrier("p", -1, 0);
    setPlayerTimeout(p.selfId, 30.0);
    // The timeout is relative and the wake time absolute: 100 + 30 = 130.
    EXPECT_EQ(p.wakeTime, 130.0);
    EXPECT_NE(p.flags & kPlayerWaiting, 0u);
    p.setTimeout(kNever);
    EXPECT_EQ(p.wakeTime, kNever);
    // Zeroed so that the next check cannot pass on the kNever left by setTimeout.
    p.wakeTime = 0.0;
    setPlayerTimeoutNever(p.selfId);
    EXPECT_EQ(p.wakeTime, kNever);

    // A seller's wait held a count of its sale category; a hireling's the
    // hirelings' count.
    ParkingData& used = simulationState().saleCategories[kSaleUsed];
    used.waiting = 2;
    p.state = kStateForSale;
    p.saleCategory = &used;
    // The waiting flag is still set from the timeouts above, and that is what makes this release
    // take one off the count, 2 to 1.
    releasePlayerAssignment(p.selfId);
    EXPECT_EQ(used.waiting, 1);
    EXPECT_EQ(p.flags & kPlayerWaiting, 0u);
    EXPECT_EQ(p.wakeTime, 0.0);
    // Released again without a wait: nothing more is counted.
    releasePlayerAssignment(p.selfId);
    EXPECT_EQ(used.waiting, 1);
    simulationState().hiredWaitingCount = 3;
    p.state = kStateForHire;
    // The earlier release cleared the waiting flag; it has to be set again for the hirelings'
    // count to drop from 3 to 2.
    p.setTimeoutNever();
    p.releaseAssignment();
    EXPECT_EQ(simulationState().hiredWaitingCount, 2);

    // A dealer is never released.
    AI_Player& dealer = carrier("dealer", -1, 0);
    dealer.kind = kKindDealer;
    dealer.setTimeoutNever();
    dealer.releaseAssignment();
    EXPECT_NE(dealer.flags & kPlayerWaiting, 0u);
    EXPECT_NE(dir.read("aimsg.log").find("Dealer released dealer"), std::string::npos);
}

using CargoDeathTest = CargoTest;

TEST_F(CargoDeathTest, NoVehicleToCarry) {
    AI_Player& p = addPlayer("walker");
    // EXPECT_EXIT runs the call in a child process, so this test goes on afterwards and finds the
    // child's report in the log file on disk.
    EXPECT_EXIT(p.getCargo(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 9012"), std::string::npos);
}

}  // namespace
