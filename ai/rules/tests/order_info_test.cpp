// Offers and loads as the game reads them.
#include "ai/rules/order_info.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/loading_fixture.h"

namespace {

using OrderInfoTest = LoadingTest;

// The price of coal carried 100 m by a lorry (rate 115), with the town
// bonus, computed from the price rules' constants.
double coalPrice(double quantity) {
    const double base = std::sqrt(100.0 * quantity) * (1.0 - 0.5 + 0.2);
    return (100.0 * 115.0 * 0.001 + base) * 3.0 * 1.5;
}

TEST_F(OrderInfoTest, NodesWithoutAnOffer) {
    offerAt(1, kOfferSlot, MerchandiseId(), TownId(0));
    struct Case {
        QvIndex town;
        int slot;
        int result;
    } cases[] = {{kTownA, 3, kNoSuchOrder},
                 {kTownA, -1, kNoSuchOrder},
                 {kTownA, kFuelSlot, kNodeOffersNothing},
                 {kTownB, kOfferSlot, kOfferWithoutGoods}};
    for (const Case& c : cases) {
        OrderInfo info;
        info.valid = 1;
        EXPECT_EQ(getOrderInfo(noPlayer(), c.town, c.slot, info), c.result) << c.slot;
        EXPECT_EQ(info.valid, 0);
    }
}

TEST_F(OrderInfoTest, AnOfferForNobodyAndForADriver) {
    merchandiseAt(kCoal).robustness = 0.25;
    OrderInfo info;
    ASSERT_EQ(getOrderInfo(noPlayer(), kTownA, kOfferSlot, info), 0);
    EXPECT_EQ(info.valid, 1);
    EXPECT_EQ(info.merchandise, kCoal.value);
    EXPECT_EQ(info.destinationTown, 1);
    EXPECT_STREQ(info.shownNameText, "coal");
    EXPECT_EQ(info.hiddenNameText, nullptr);
    EXPECT_STREQ(info.sourceTownNameText, "townA");
    EXPECT_STREQ(info.destinationTownNameText, "townB");
    EXPECT_EQ(info.quantity, 0.0);
    EXPECT_EQ(info.price, 0.0);
    EXPECT_EQ(info.mass, 0.0);
    EXPECT_EQ(info.deliveryTime, 100.0);
    EXPECT_EQ(info.timeLeft, 300.0);
    EXPECT_EQ(info.robustness, 0.25);

    // A lorry fits 34 units of coal (volume-bound, 0.85 of 40 m3).
    AI_Player& lorry = driver("lorry", kLorry);
    ASSERT_EQ(getOrderInfo(lorry.selfId, kTownA, kOfferSlot, info), 0);
    EXPECT_DOUBLE_EQ(info.mass, 3400.0);
    EXPECT_DOUBLE_EQ(info.volume, 34.0);
    EXPECT_EQ(info.quantity, 0.0);
    EXPECT_NEAR(info.price, coalPrice(34.0), 1e-9);
    EXPECT_EQ(info.payment, info.price);
    EXPECT_EQ(info.deliveryTime, 100.0);
    // With a semitrailer there is more time.
    AI_Player& combination = driver("combination", kLorry, kTrailer);
    ASSERT_EQ(getOrderInfo(combination.selfId, kTownA, kOfferSlot, info), 0);
    EXPECT_DOUBLE_EQ(info.deliveryTime, 130.0);

    // An expired offer shows no time left; a copy points at its own texts.
    setAiTime(aiTime() + 1000.0);
    ASSERT_EQ(getOrderInfo(noPlayer(), kTownA, kOfferSlot, info), 0);
    EXPECT_EQ(info.timeLeft, 0.0);
    const OrderInfo copy = info;
    EXPECT_EQ(copy.shownNameText, copy.shownName.c_str());
    EXPECT_STREQ(copy.destinationTownNameText, "townB");
}

TEST_F(OrderInfoTest, ADisguisedOfferShowsItsCover) {
    TownOrder& offer = offerAt(0, kOfferSlot, kContraband, TownId(1));
    offer.hiddenMerchandise = kContraband;
    offer.coverMerchandise = kGrain;
    AI_Player& p = driver("scanner", kLorry);
    OrderInfo info;
    ASSERT_EQ(getOrderInfo(p.selfId, kTownA, kOfferSlot, info), 0);
    EXPECT_EQ(info.merchandise, kContraband.value);
    EXPECT_STREQ(info.shownNameText, "grain");
    EXPECT_EQ(info.hiddenNameText, nullptr);
    // The equipment of entry 10 sees through it.
    p.truck->equipment[10].level = 1;
    ASSERT_EQ(getOrderInfo(p.selfId, kTownA, kOfferSlot, info), 0);
    EXPECT_STREQ(info.hiddenNameText, "contraband");
}

TEST_F(OrderInfoTest, ACarriedLoad) {
    AI_Player& p = driver("carrier", kLorry);
    AI_Order disguised = carried(kContraband, TownId(2), 5.0);
    disguised.hiddenMerchandise = kContraband;
    disguised.coverMerchandise = kCoal;
    disguised.integrity = 0.5;
    disguised.deadline = aiTime() + 60.0;
    p.truck->cargo = {carried(kGrain, TownId(1), 10.0), disguised};
    OrderInfo info;
    EXPECT_EQ(getOrderInfo(p.selfId, 2, info), kNoSuchOrder);
    EXPECT_EQ(info.valid, 0);
    ASSERT_EQ(getOrderInfo(p.selfId, 1, info), 0);
    EXPECT_EQ(info.valid, 1);
    EXPECT_EQ(info.quantity, 5.0);
    EXPECT_STREQ(info.shownNameText, "coal");
    EXPECT_STREQ(info.hiddenNameText, "contraband");
    EXPECT_EQ(info.sourceTownNameText, nullptr);
    EXPECT_STREQ(info.destinationTownNameText, "townC");
    EXPECT_EQ(info.integrity, 0.5);
    EXPECT_EQ(info.timeLeft, 60.0);
    // A town load pays the bonus in its price; the payment only while the
    // player competes or drives for this station, less the damage.
    EXPECT_EQ(info.price, 1500.0);
    const double loss = std::sqrt(400.0 * 5.0) * 0.5 * 10.0;
    EXPECT_DOUBLE_EQ(info.payment, 1000.0 - loss);
    p.kind = kKindLive;
    ASSERT_EQ(getOrderInfo(p.selfId, 1, info), 0);
    EXPECT_DOUBLE_EQ(info.payment, 1500.0 - loss);
    p.competitionPlace = 1;  // second: no bonus
    ASSERT_EQ(getOrderInfo(p.selfId, 1, info), 0);
    EXPECT_DOUBLE_EQ(info.payment, 1000.0 - loss);
}

}  // namespace
