// Suspicion from the cargo: which loads draw, how many draws, and what the
// draws decide.
#include "ai/rules/cargo_guilt.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/ai_cycle.h"

namespace {

// Checks how accountForGuilt turns a driver's loads and vehicle into violation marks, by
// predicting the random draws it will make. Most tests peek at the next draw on a copy of the
// world generator, run the function and compare the mark with the threshold. Where the number of
// draws matters, a snapshot taken before the call is stepped forward and compared with the live
// generator. Peek and snapshot must come directly before their call, with no draw in between.
class CargoGuiltTest : public OrderWorldTest {
protected:
    void SetUp() override {
        OrderWorldTest::SetUp();
        addMerchandise("cigarettes", 1.0, 0.01, 100.0, 0.5, kMerchandiseForMafia);  // 4
        worldRandom().initialize(kWorldSeed);
    }
    // Must equal the id that SetUp's addMerchandise call hands out; goods added earlier in the
    // base fixture would shift it.
    static constexpr MerchandiseId kCigarettes{4};

    AI_Order load(MerchandiseId goods, MerchandiseId hidden = MerchandiseId(), double price = 100.0) {
        AI_Order o;
        o.merchandise = goods;
        o.hiddenMerchandise = hidden;
        o.quantity = 1.0;
        o.price = price;
        return o;
    }
    // The next n draws of the world generator, leaving it as it is.
    std::vector<uint32_t> nextDraws(int n) {
        SubtractiveRandom copy = worldRandom();
        std::vector<uint32_t> d;
        for (int i = 0; i < n; ++i) d.push_back(copy(1000000));
        return d;
    }
    // Whether exactly n draws were made since `before`.
    static bool advancedBy(SubtractiveRandom before, int n) {
        for (int i = 0; i < n; ++i) before(1000000);
        // Index and words are compared together, so a draw too many or too few shows up even when
        // the marks agree.
        return before.firstIndex() == worldRandom().firstIndex() && before.words() == worldRandom().words();
    }
};

TEST_F(CargoGuiltTest, NothingToHideDrawsNothing) {
    AI_Player& p = driver("clean", kLorry);
    p.truck->cargo.push_back(load(kCoal));
    p.truck->cargo.push_back(load(kCigarettes));  // no live player: nobody cares
    // Set to 1 beforehand, so the zeros below prove that the call clears old marks and does not
    // merely leave them alone.
    p.violations.illegalCargo = p.violations.racketeerMark = p.violations.stolenVehicle = 1;
    const SubtractiveRandom before = worldRandom();
    accountForGuilt(p.selfId);
    EXPECT_TRUE(advancedBy(before, 0));
    EXPECT_EQ(p.violations.illegalCargo, 0);
    EXPECT_EQ(p.violations.racketeerMark, 0);
    EXPECT_EQ(p.violations.stolenVehicle, 0);
}

TEST_F(CargoGuiltTest, DisguisedLoadsAreNoticedFourTimesInFive) {
    AI_Player& p = driver("smuggler", kLorry);
    p.truck->cargo.push_back(load(kContraband, kContraband));
    bool seen[2] = {false, false};
    for (int i = 0; i < 40; ++i) {
        const uint32_t d = nextDraws(1)[0];
        const SubtractiveRandom before = worldRandom();
        accountForGuilt(p.selfId);
        EXPECT_TRUE(advancedBy(before, 1));
        // A draw of 199999 leaves the load unnoticed and 200000 marks it.
        EXPECT_EQ(p.violations.illegalCargo, d >= 200000 ? 1 : 0);
        EXPECT_EQ(p.violations.racketeerMark, 0);
        seen[p.violations.illegalCargo] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(CargoGuiltTest, GoodsForTheRacketeersWhileTheLiveShareIsHigh) {
    livePlayer(0.2);
    AI_Player& p = driver("runner", kLorry);
    for (double price : {100.0, 20000.0}) {
        p.truck->cargo.assign(1, load(kCigarettes, MerchandiseId(), price));
        // Price 20000 reaches the 10000 limit, so draws from 200000 up mark the driver; at price
        // 100 it takes 500000.
        const uint32_t passes = price >= 10000.0 ? 200000 : 500000;
        for (int i = 0; i < 20; ++i) {
            const uint32_t d = nextDraws(1)[0];
            accountForGuilt(p.selfId);
            EXPECT_EQ(p.violations.racketeerMark, d >= passes ? 1 : 0) << price;
            EXPECT_EQ(p.violations.illegalCargo, 0);
        }
    }
}

TEST_F(CargoGuiltTest, DisguisedGoodsForTheRacketeersAreMarkedOnce) {
    livePlayer(0.2);
    AI_Player& p = driver("runner", kLorry);
    p.truck->cargo.push_back(load(kCoal, kCigarettes));
    // Find a state in which the disguise is noticed: the load is marked with
    // one further draw; the police's interest wins over the racketeers'.
    while (nextDraws(1)[0] < 200000) worldRandom()(1000000);
    SubtractiveRandom before = worldRandom();
    accountForGuilt(p.selfId);
    EXPECT_TRUE(advancedBy(before, 2));
    // 0 is a settled mark, not a missing one: with it in place the second call below makes one
    // draw instead of two.
    EXPECT_EQ(p.truck->cargo[0].guiltMark, 0);
    EXPECT_EQ(p.violations.illegalCargo, 1);
    EXPECT_EQ(p.violations.racketeerMark, 0);
    // Marked already: one draw only.
    while (nextDraws(1)[0] < 200000) worldRandom()(1000000);
    // Taken again because the loop above may have moved the generator on.
    before = worldRandom();
    accountForGuilt(p.selfId);
    EXPECT_TRUE(advancedBy(before, 1));
}

TEST_F(CargoGuiltTest, StolenTruckIsNoticedHalfOfTheTime) {
    AI_Player& p = driver("thief", kLorry);
    p.truck->flags = kVehicleStolen;
    for (int i = 0; i < 20; ++i) {
        const uint32_t d = nextDraws(1)[0];
        accountForGuilt(p.selfId);
        // Low draws count here, the reverse of the cargo tests: 499999 marks the theft, 500000
        // does not.
        EXPECT_EQ(p.violations.stolenVehicle, d < 500000 ? 1 : 0);
    }
}

}  // namespace
