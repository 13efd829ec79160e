// Speeds, advances and fuel after every cycle; capital, company counts and
// the bankruptcy check.
#include "ai/rules/speeds_and_fares.h"

#include <gtest/gtest.h>

#include "ai/rules/capital.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/world/ai_task.h"
#include "ai/world/player_company.h"
#include "ai/world/player_messages.h"
#include "ai/world/player_values.h"
#include "ai/world/road_geometry.h"

namespace {

// Places drivers on road nodes 100 m apart, steps the clock and runs the speed and fare
// calculation, then reads the changed speeds, money and employment. A cycle's distance is the gap
// between a player's previous and present place, so a test moves only the player whose costs it
// measures. The later tests set money directly to check capital, company counts and the debt
// check.
class SpeedsTest : public PlayersWorldTest {
protected:
    AI_Player& at(AI_Player& p, const char* nodeName) {
        p.setPosition(PositionId(node(nodeName)));
        // Previous and present place are made equal, so that the placing itself does not count as
        // distance driven in the next cycle.
        p.previousCoordinates = p.coordinates;
        return p;
    }
    // Moves the player `metres` along x from its place in a cycle of dt.
    void drive(AI_Player& p, const char* nodeName, double dt) {
        // The clock goes first: the calculation divides the distance by the time passed since the
        // last cycle.
        stepClock(dt);
        p.setPosition(PositionId(node(nodeName)));
        calculatePlayerSpeedsAndFares();
    }
};

TEST_F(SpeedsTest, SpeedsFollowTheDistanceAndJumpsLeaveTheFilters) {
    AI_Player& live = at(livePlayer(0.0), "t0");
    AI_Player& trucker = at(driver("t", kLorry), "t0");
    // No live player moving: the base speed keeps its value.
    stepClock(1.0);
    calculatePlayerSpeedsAndFares();
    EXPECT_EQ(simulationState().baseSpeed, live.smoothedSpeed);
    const double before = live.smoothedSpeed;
    drive(live, "t1", 10.0);  // 100 m in 10 s
    EXPECT_NE(live.smoothedSpeed, before);
    // 100 m over 10 s gives 10 m/s at once, while the smoothed speed is only known to have moved.
    EXPECT_DOUBLE_EQ(live.velocity.x, 10.0);
    EXPECT_EQ(simulationState().baseSpeed, live.smoothedSpeed);
    // 200 m in 1 s is a jump: filters and velocity stay, the distance
    // still costs fuel.
    const double speed = live.smoothedSpeed;
    const double money = trucker.money;
    stepClock(1.0);
    live.setPosition(PositionId(node("t3")));
    // The trucker also covers 200 m, from t0 to t2, so the fuel of a jump shows in its money.
    trucker.setPosition(PositionId(node("t2")));
    calculatePlayerSpeedsAndFares();
    EXPECT_EQ(live.smoothedSpeed, speed);
    EXPECT_DOUBLE_EQ(live.velocity.x, 10.0);
    EXPECT_LT(trucker.money, money);
}

TEST_F(SpeedsTest, FreeTruckersPayTheirFuelAndEmployersAFractionOfTheirDrivers) {
    AI_Player& boss = at(driver("boss", kLorry), "t0");
    AI_Player& hired = at(driver("hired", kLorry), "t0");
    hire(boss, hired);
    boss.setPosition(PositionId(node("t0")));
    const double rate = vehicleTech[kLorry.value].fuelConsumption;
    const double bossMoney = boss.money;
    hired.advanceBalance = 1e9;  // no advance due
    // Only the employer moves here, so its loss is its own share of 100 m of fuel; the hired
    // driver's turn comes in the next cycle.
    drive(boss, "t1", 10.0);
    EXPECT_NEAR(bossMoney - boss.money, kOwnFuelShare * rate * 100.0, 1e-9);
    const double bossAfterOwn = boss.money;
    const double hiredMoney = hired.money;
    stepClock(10.0);
    hired.setPosition(PositionId(node("t1")));
    calculatePlayerSpeedsAndFares();
    EXPECT_NEAR(bossAfterOwn - boss.money, kEmployerFuelShare * rate * 100.0, 1e-9);
    EXPECT_EQ(hired.money, hiredMoney);
}

TEST_F(SpeedsTest, AnAdvanceTheEmployerCannotPayReleasesTheDriver) {
    AI_Player& boss = at(driver("boss", kLorry), "t0");
    AI_Player& hired = at(driver("hired", kLorry), "t0");
    hire(boss, hired);
    aiStartState().gameMode = 0;
    // Paid: ten fees move from the employer to the driver.
    hired.advanceBalance = 0.0;
    boss.setPosition(PositionId(node("t0")));
    const double fee = hired.hireFee();
    const double bossMoney = boss.money;
    drive(hired, "t1", 10.0);
    // The advance adds ten fees of 10 and this drive uses up a tenth of a fee: 100 - 1 = 99.
    EXPECT_NEAR(hired.advanceBalance, 10.0 * fee - fee * 0.1, 1e-6);
    const double fuel = kEmployerFuelShare * vehicleTech[kLorry.value].fuelConsumption * 100.0;
    EXPECT_EQ(fee, 10.0);
    EXPECT_NEAR(bossMoney - boss.money, 10.0 * fee + fuel, 1e-6);
    // Unpaid: the driver leaves and keeps what it has; the employer gets
    // nothing back. Once free, the driver pays its own share of the fuel.
    hired.advanceBalance = 0.0;
    // One short of the 100 due: the advance fails although the employer still has money.
    boss.money = 10.0 * fee - 1.0;
    hired.money = 250.0;
    ASSERT_GT(virtualCapitalOf(hired.selfId), 0.0);
    drive(hired, "t2", 10.0);
    EXPECT_FALSE(hired.flags & kPlayerEmployed);
    EXPECT_TRUE(boss.staff.empty());
    // The 99 is untouched because the release comes before the fuel is charged, which then falls
    // on the freed driver.
    EXPECT_DOUBLE_EQ(boss.money, 10.0 * fee - 1.0);
    EXPECT_NEAR(hired.money, 250.0 - kOwnFuelShare * vehicleTech[kLorry.value].fuelConsumption * 100.0, 1e-6);
    EXPECT_TRUE(holdsModel(hired.truck.get()));
}

TEST_F(SpeedsTest, AnEmployerInDebtThroughFuelLosesTheDriverWhoKeepsWhatItHas) {
    AI_Player& boss = at(driver("boss", kLorry), "t0");
    AI_Player& hired = at(driver("hired", kLorry), "t0");
    hire(boss, hired);
    hired.advanceBalance = 1e9;  // no advance due
    boss.money = 0.0;
    hired.money = 300.0;
    boss.setPosition(PositionId(node("t0")));
    drive(hired, "t1", 10.0);
    EXPECT_FALSE(hired.flags & kPlayerEmployed);
    EXPECT_DOUBLE_EQ(hired.money, 300.0);
    // Here the fuel comes first: the employer bears the charge that puts it in debt, and the
    // driver, released afterwards, does not pay for the same 100 m again.
    EXPECT_NEAR(boss.money, -kEmployerFuelShare * vehicleTech[kLorry.value].fuelConsumption * 100.0, 1e-6);
}

TEST_F(SpeedsTest, CapitalCountsTheStaffAndThePoorestOwnerIsTheFirstOnATie) {
    AI_Player& a = driver("a", kLorry);
    AI_Player& b = driver("b", kLorry);
    AI_Player& c = driver("c", kLorry);
    AI_Player& d = driver("d", kLorry);
    hire(a, c);
    hire(b, d);
    // Equal money and equal lorries give both companies the same capital, which makes the tie.
    a.money = b.money = 500.0;
    c.money = d.money = 100.0;
    // An employed driver counts only its money; its lorry is counted in the employer's capital,
    // along with that same money.
    EXPECT_DOUBLE_EQ(getPlayerCapital(c.selfId), 100.0);
    EXPECT_DOUBLE_EQ(getPlayerCapital(a.selfId), 500.0 + capitalOf(a.selfId) + 100.0 + capitalOf(c.selfId));
    EXPECT_EQ(poorestCompanyOwner(), a.selfId);
    EXPECT_EQ(countCompanyTruckers(), 4);
}

TEST_F(SpeedsTest, APlayerInDebtIsLookedAtEightSecondsLater) {
    AI_Player& live = livePlayer(0.0);
    live.money = 10.0;
    scheduleBankruptcyCheck(live.selfId);
    EXPECT_EQ(aiTaskList().find("SeeIfBankrupted"), nullptr);
    live.money = -1.0;
    sendPlayerMessage(live, kMessageAppeared);
    scheduleBankruptcyCheck(live.selfId);
    AiTask* check = aiTaskList().find("SeeIfBankrupted");
    ASSERT_NE(check, nullptr);
    EXPECT_DOUBLE_EQ(check->nextRun(), aiTime() + kBankruptcyDelay);
    // Forgets the earlier messages, so that the last call can only come from the check, which is
    // run directly without waiting out the delay.
    link.calls.clear();
    check->run();
    EXPECT_TRUE(live.flags & kPlayerInDebt);
    ASSERT_FALSE(link.calls.empty());
    EXPECT_EQ(link.calls.back(), "player " + std::to_string(live.selfId.slot) + " 12");
}

}  // namespace
