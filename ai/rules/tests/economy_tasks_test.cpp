// The economy's periodic tasks: the rating and the decision by market
// share, companies, expiries, stray semitrailers, parked cars and petrol
// stations.
#include "ai/rules/economy_tasks.h"

#include <gtest/gtest.h>

#include "ai/rules/order_prices.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/world/ai_task.h"
#include "ai/world/game_config.h"
#include "ai/world/player_company.h"
#include "ai/world/player_messages.h"
#include "ai/world/tests/message_fixture.h"

namespace {

// Sets up a few players, present records or petrol stations, runs one economy function by hand and
// compares what it left behind. Results are read from the records themselves, from
// simulationState(), and from link.calls, where outgoing messages and banners are kept as text.
// Distances are measured from cycleTimes().livePlayer and ages from aiTime(), so a test places and
// backdates a record instead of letting the clock run. The tables, simulation state and
// configuration are reached through global functions, so what a test writes there is what the
// function under test sees.
class EconomyTest : public PlayersWorldTest {
protected:
    // The car carries 51 and the lorry 49, so a car is 0.51 of the two.
    void SetUp() override {
        PlayersWorldTest::SetUp();
        vehicleTech[kCar.value].cargoAndBodyPickLoad = 51.0f;
        vehicleTech[kLorry.value].cargoAndBodyPickLoad = 49.0f;
        useKeysAsMessages({"ORDER_EXPIRED", "EMPLOYEE_QUIT"});
    }
    // Undoes useKeysAsMessages before the base fixture takes down the rest.
    void TearDown() override {
        worldTables().messages.clear();
        PlayersWorldTest::TearDown();
    }
    // The reference is to the stored record, so a test can still change the truck or the money
    // between two runs. The truck model decides what capacity the player brings to the market.
    AI_Player& live(VehicleId truck) {
        AI_Player& p = livePlayer(0.0);
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = truck;
        sendPlayerMessage(p, kMessageAppeared);
        return p;
    }
    // Compares the whole last word of each recorded player call with the kind: "player 4 9" counts
    // for kind 9, but not for kind 4 or 99.
    int messagesOfKind(int kind) const {
        int n = 0;
        for (const std::string& call : link.calls)
            if (call.size() > 2 && call.rfind("player ", 0) == 0 &&
                call.substr(call.rfind(' ') + 1) == std::to_string(kind))
                ++n;
        return n;
    }
    // Backdates the record: an age of 1201 gives a since 1201 before the present aiTime(). The
    // list owns the record, so the reference must not be used once a task has removed it.
    PresentRecord& present(double x, double age, int flags) {
        PresentList& list = presentList();
        PresentId id = list.append(std::make_unique<PresentRecord>());
        PresentRecord& p = *list.find(id);
        p.position = dvector3(x, 0, 0);
        p.since = aiTime() - age;
        p.flags = flags;
        return p;
    }
};

TEST_F(EconomyTest, TheGameIsDecidedOnceByMarketShare) {
    // Without capacity nothing is decided.
    AI_Player& driverRecord = live(kTrailer);
    updateRating();
    EXPECT_EQ(driverRecord.gameDecided, 0);
    // Now 51 of the 100 units of capacity are the driver's, which gives the share of 0.51 that
    // decides the game.
    driverRecord.truck->model = kCar;
    AI_Player& rival = driver("rival", kLorry);
    driverRecord.periodIncome = 300.0;
    updateRating();
    EXPECT_DOUBLE_EQ(driverRecord.marketShare, 0.51);
    EXPECT_DOUBLE_EQ(rival.marketShare, 0.49);
    EXPECT_EQ(driverRecord.gameDecided, 1);
    EXPECT_TRUE(simulationState().topRatingReached);
    // The threshold is raised out of reach once the game is decided; this is what keeps a later
    // run from deciding it again.
    EXPECT_EQ(simulationState().winThreshold, kUnreachableShare);
    // The period's income is used up by the rating, so the next run starts from zero.
    EXPECT_EQ(driverRecord.periodIncome, 0.0);
    EXPECT_GT(driverRecord.rating.value, 0.0);
    EXPECT_EQ(messagesOfKind(kMessageDecided), 1);
    // 73.5 / (73.5 + 49) = 0.6, a larger share than the one that won, and still no second message
    // may follow.
    vehicleTech[kCar.value].cargoAndBodyPickLoad = 73.5f;  // 0.6
    updateRating();
    EXPECT_EQ(messagesOfKind(kMessageDecided), 1);
}

TEST_F(EconomyTest, AnEmployeesCapacityCountsForItsEmployer) {
    AI_Player& boss = driver("boss", kCar);
    AI_Player& hired = driver("hired", kLorry);
    hire(boss, hired);
    updateRating();
    EXPECT_EQ(hired.marketShare, 0.0);
    // Both lorry and car count for the boss: (51 + 49) / 100 = 1, with nothing left under the
    // employee's own name.
    EXPECT_DOUBLE_EQ(boss.marketShare, 1.0);
}

TEST_F(EconomyTest, ACompanyDissolvesWhenFewerThanTwoDriversAreFree) {
    AI_Player& boss = driver("boss", kLorry);
    AI_Player& hired = driver("hired", kLorry);
    hire(boss, hired);
    driver("free 1", kLorry);
    driver("free 2", kLorry);
    updateCompanies();
    EXPECT_EQ(boss.staff.size(), 1u);
    EXPECT_EQ(simulationState().companyLimit, 7);
    // Leaves one free driver where there were two, which is below what a company needs to go on.
    playerList().erase(
        findPlayerIf(firstPlayer(), noPlayer(), [](const AI_Player& p) { return p.name() == "free 2"; }));
    // Kept to show that dissolving the company neither costs the boss money nor pays any out.
    const double cash = boss.money;
    updateCompanies();
    EXPECT_TRUE(boss.staff.empty());
    EXPECT_EQ(boss.money, cash);
    EXPECT_EQ(simulationState().companyLimit, 6);
}

TEST_F(EconomyTest, CompaniesHireFreeDriversAsTheGameGoesOn) {
    // Four drivers of six may work for companies once the ramp is over.
    simulationState().playerCounts[kKindAI] = 6;
    keptConfiguration().carsForHire = 2;
    // Each hire takes one of the boss's licences.
    AI_Player& boss = driver("boss", kLorry);
    // Licences are held as expiry times, so 1e9 keeps them valid however far the test moves the
    // clock.
    boss.licences = {1e9, 1e9};
    boss.money = 1e6;
    // Richer, but without licences nobody founds a company.
    AI_Player& rival = driver("rival", kLorry);
    rival.money = 2e6;
    for (const char* name : {"w1", "w2", "w3"}) driver(name, kLorry);
    // A single update need not hire anyone, so updates are repeated, up to 50 times. Stopping at
    // the wanted size keeps the loop from hiring further by itself.
    auto hireUntil = [&](size_t staff) {
        for (int i = 0; i < 50 && boss.staff.size() < staff; ++i) updateCompanies();
    };

    // At the start of the ramp no members are wanted, so even a rich boss with licences hires
    // nobody.
    cycleTimes().sinceGameStart = 0.0;
    updateCompanies();
    EXPECT_TRUE(boss.staff.empty());
    // Half-way up the ramp two members are wanted: the richest licensed
    // trucker founds a company and takes on a free driver.
    cycleTimes().sinceGameStart = 21000.0;
    hireUntil(1);
    ASSERT_EQ(boss.staff.size(), 1u);
    EXPECT_EQ(simulationState().companies, 1);
    // Boss and one employee already make the two members wanted, 4 * 21000 / 42000, so another
    // update must not hire.
    updateCompanies();
    EXPECT_EQ(boss.staff.size(), 1u);
    // With the company limit reached the company grows instead of a new
    // one being founded.
    cycleTimes().sinceGameStart = 42000.0;
    // The rival is now both richer and licensed, so the company limit of 1 is what keeps it from
    // founding its own.
    rival.licences = {1e9};
    simulationState().companyLimit = 1;
    hireUntil(2);
    EXPECT_EQ(boss.staff.size(), 2u);
    EXPECT_TRUE(rival.staff.empty());
    EXPECT_FALSE(rival.flags & kPlayerEmployed);
    // Puts the defaults back so that carsForHire does not carry over into other tests.
    keptConfiguration() = KeptConfiguration();
}

TEST_F(EconomyTest, ExpiredOrdersCostTheDriverTheirValueOnceASecond) {
    AI_Player& p = live(kLorry);
    AI_Order order;
    order.merchandise = kCoal;
    order.quantity = 3.0;
    order.deadline = aiTime() - 1.0;
    const double value = orderFullValue(order);
    // The cargo ends up as expired, valid, expired, so removal has to work on both sides of the
    // order that stays.
    p.truck->cargo = {order, order};
    p.truck->cargo[1].deadline = aiTime() + 100.0;
    p.truck->cargo.push_back(order);
    const double money = p.money;
    expirePlayerOrders();
    EXPECT_DOUBLE_EQ(money - p.money, 2.0 * value);
    ASSERT_EQ(p.truck->cargo.size(), 1u);
    EXPECT_EQ(p.truck->cargo[0].deadline, aiTime() + 100.0);
    // Two orders expired, but the driver hears of them in one message and one banner with the
    // summed loss.
    EXPECT_EQ(messagesOfKind(kMessageTimeout), 1);
    EXPECT_NE(std::find(link.calls.begin(), link.calls.end(),
                        "banner " + std::to_string(kBannerOrderExpired) + " " + std::to_string(2.0 * value) +
                            " null"),
              link.calls.end());
    // Nothing more expired: nothing more is said; a driver in debt is
    // looked at later.
    p.money = -1.0;
    expirePlayerOrders();
    EXPECT_EQ(messagesOfKind(kMessageTimeout), 1);
    EXPECT_NE(aiTaskList().find("SeeIfBankrupted"), nullptr);
}

TEST_F(EconomyTest, StraySemitrailersAndParkedCarsFarFromTheDriverGo) {
    live(kLorry);
    // With the driver at the origin, the x of a record is its distance. The semitrailer cases lie
    // just on either side of 5000 in distance and 1200 in age; a record has to be past both to go.
    cycleTimes().livePlayer = dvector3(0, 0, 0);
    PresentRecord& near = present(4999.0, 1201.0, kPresentClassSemitrailer);
    PresentRecord& far = present(5001.0, 1201.0, kPresentClassSemitrailer);
    PresentRecord& young = present(5001.0, 1199.0, kPresentClassSemitrailer);
    for (PresentRecord* p : {&near, &far, &young}) {
        p->dropped = 1;
        p->vehicle = std::make_unique<VehicleInstance>();
    }
    // The look of a parked car is an index into entityKinds, so look 0 means this entry. Its use
    // count must fall when the car goes, here from 1 to 0.
    auto kind = std::make_unique<EntityKind>();
    kind->useCount = 1;
    worldTables().entityKinds.push_back(std::move(kind));
    PresentRecord& parked = present(2001.0, 901.0, kPresentClassParked);
    parked.look = 0;
    // As far and as old as the other parked car; the obstacle flag alone keeps it.
    PresentRecord& atObstacle = present(2001.0, 901.0, kPresentClassParked | kPresentAtObstacle);
    atObstacle.look = 0;
    destroyStraySemitrailers();
    EXPECT_EQ(presentList().size(), 4u);
    expireParkedCars();
    EXPECT_EQ(presentList().size(), 3u);
    EXPECT_EQ(worldTables().entityKinds[0]->useCount, 0);
    worldTables().entityKinds.clear();
}

TEST_F(EconomyTest, AMissionWhoseCargoExpiredBecomesASemitrailer) {
    PresentRecord& mission = present(0.0, 0.0, kPresentClassMission);
    mission.dropped = 1;
    mission.vehicle = std::make_unique<VehicleInstance>();
    AI_Order order;
    order.merchandise = kGrain;
    order.deadline = aiTime() - 1.0;
    mission.vehicle->cargo = {order};
    // Set by hand so that the change of class shows in the counters: missions go from 1 to 0,
    // semitrailers from 0 to 1.
    simulationState().presentCounts[kPresentMissions] = 1;
    expirePresentOrders();
    EXPECT_EQ(mission.flags & kPresentClassMask, kPresentClassSemitrailer);
    EXPECT_EQ(mission.since, aiTime());
    EXPECT_EQ(simulationState().presentCounts[kPresentMissions], 0);
    EXPECT_EQ(simulationState().presentCounts[kPresentSemitrailers], 1);
}

TEST_F(EconomyTest, PetrolStationsFarFromTheDriverAreReset) {
    cycleTimes().livePlayer = dvector3(0, 0, 0);
    // One station at 500 and one at 1500 from the driver: a single reset is expected, so the other
    // must be passed over.
    for (double x : {500.0, 1500.0}) {
        auto service = std::make_unique<ServiceRecord>();
        service->position = dvector3(x, 0, 0);
        service->objectNumbers = {static_cast<int32_t>(x) + 3000};
        worldTables().services.push_back(std::move(service));
    }
    recoverServices();
    EXPECT_EQ(link.resetServices, std::vector<int>{500});
}

TEST_F(EconomyTest, DestroyedCargoIsRemovedWithItsLoss) {
    std::vector<AI_Order> cargo(3);
    for (AI_Order& o : cargo) {
        o.merchandise = kCoal;
        o.quantity = 2.0;
    }
    cargo[1].integrity = 0.005;
    double total = 0.0;
    // Worked out before the call, because afterwards cargo[1] is the former third order.
    const double loss = orderDamageLoss(cargo[1]);
    EXPECT_TRUE(removeDestroyedCargo(cargo, total));
    EXPECT_EQ(cargo.size(), 2u);
    EXPECT_DOUBLE_EQ(total, loss);
    EXPECT_FALSE(removeDestroyedCargo(cargo, total));
}

using EconomyDeathTest = EconomyTest;

TEST_F(EconomyDeathTest, AParkedCarWithoutALookIsAnInternalError) {
    live(kLorry);
    cycleTimes().livePlayer = dvector3(0, 0, 0);
    // Far and old enough to be removed, so the task gets as far as releasing the look, and -1 is
    // no valid index.
    present(2001.0, 901.0, kPresentClassParked).look = -1;
    // The call runs in a child process, which ends with code 1. The empty pattern accepts any
    // error output, so the error number is looked up in the log file, which outlives the child.
    EXPECT_EXIT(expireParkedCars(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 09768"), std::string::npos);
}

}  // namespace
