// Prices, values and payments of loads, against figures worked out by hand.
#include "ai/rules/order_prices.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/rules/tests/order_world_fixture.h"

namespace {

class OrderPricesTest : public OrderWorldTest {
protected:
    // 4 units of coal (price base 100, fraction 0.5) from town A to town B,
    // 1000 m by the distance table: base sqrt(400) x (1 - 0.5 + 0.2) = 14.
    AI_Order coalFromA(int kind = kOrderFromTown, double quantity = 4.0) {
        AI_Order o;
        o.merchandise = kCoal;
        o.sourceTown = TownId(0);
        o.destinationTown = TownId(1);
        o.quantity = quantity;
        o.kind = kind;
        return o;
    }
    static constexpr double kHeavy = (1000.0 * 0.115 + 14.0) * 3.0;
    static constexpr double kLight = (1000.0 * 0.040 + 14.0) * 3.0;
};

TEST_F(OrderPricesTest, RateFollowsTheTakersTruck) {
    struct Case {
        const char* name;
        VehicleId truck;  // none: no player at all
        bool hasTruck;
        double price;
    } cases[] = {
        {"nobody", VehicleId(), false, kHeavy},
        {"car", kCar, true, kLight},
        {"lorry", kLorry, true, kHeavy},
        {"tractor", kTractor, true, kHeavy},
        {"without truck", VehicleId(), true, kLight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerId taker = noPlayer();
        if (c.hasTruck) {
            AI_Player& p = driver(c.name, c.truck);
            if (c.truck.isNone()) p.truck.reset();
            taker = p.selfId;
        }
        AI_Order o = coalFromA();
        priceOrder(taker, o, false, false);
        EXPECT_DOUBLE_EQ(o.routeLength, 1000.0);
        EXPECT_NEAR(o.price, c.price, 1e-9);
    }
}

TEST_F(OrderPricesTest, FactorsForPresentsSemitrailersAndContainers) {
    struct Case {
        int kind;
        bool fromPresent, semitrailer;
        double factor;
    } cases[] = {
        {kOrderFromTown, false, false, 1.0},      {kOrderFromTown, true, true, 1.5},
        {kOrderMission, true, true, 1.2 * 1.5},   {kOrderMission, true, false, 1.2 * 4.0},
        {kOrderFromContainer, false, false, 4.0}, {kOrderFromContainer, true, false, 1.2 * 4.0},
        {kOrderMission, false, true, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << c.fromPresent << c.semitrailer);
        AI_Order o = coalFromA(c.kind);
        priceOrder(noPlayer(), o, c.fromPresent, c.semitrailer);
        EXPECT_NEAR(o.price, kHeavy * c.factor, 1e-9);
    }
}

TEST_F(OrderPricesTest, NothingCarriedIsPricedAtZeroAndRoutesAreMeasuredOnce) {
    AI_Order empty = coalFromA(kOrderFromTown, 0.0);
    priceOrder(noPlayer(), empty, true, true);
    EXPECT_EQ(empty.price, 0.0);
    EXPECT_DOUBLE_EQ(empty.routeLength, 1000.0);

    // Without a source town the route from the place to town B's name node
    // (t0 to t1, 100 m) is measured.
    AI_Order found = coalFromA(kOrderMission);
    found.sourceTown = TownId();
    found.source.node = node("t0");
    priceOrder(noPlayer(), found, false, false);
    EXPECT_NEAR(found.routeLength, 100.0, 1e-6);
    // A length already known is kept.
    found.routeLength = 2000.0;
    priceOrder(noPlayer(), found, false, false);
    EXPECT_NEAR(found.price, (2000.0 * 0.115 + 14.0) * 3.0, 1e-9);
}

TEST_F(OrderPricesTest, PaymentsBonusesAndLosses) {
    AI_Order o = coalFromA();
    o.price = 300.0;
    // An intact load pays its price; the town bonus only while nobody won it.
    EXPECT_DOUBLE_EQ(orderPayment(o, 0.0, false), 300.0);
    EXPECT_DOUBLE_EQ(orderPayment(o, 0.0, true), 450.0);
    EXPECT_DOUBLE_EQ(orderPrice(o, 1.0, true), 300.0);
    AI_Order mission = o;
    mission.kind = kOrderMission;
    EXPECT_DOUBLE_EQ(orderPrice(mission, 0.0, true), 300.0);

    // Half the load broken: sqrt(400) x 0.5 x 10 = 100 lost of 200.
    o.integrity = 0.5;
    double price = 0.0, loss = 0.0;
    EXPECT_DOUBLE_EQ(orderPayment(o, 0.0, true, &price, &loss), 350.0);
    EXPECT_DOUBLE_EQ(price, 450.0);
    EXPECT_DOUBLE_EQ(loss, 100.0);
    EXPECT_DOUBLE_EQ(orderFullValue(o), 200.0);
    EXPECT_DOUBLE_EQ(orderWorth(o, 0.0, false), 300.0 + 200.0 - 100.0);
    // A loss above the price is still paid out (negative) after the report.
    o.price = 10.0;
    EXPECT_DOUBLE_EQ(orderPayment(o, 1.0, true), -90.0);
}

}  // namespace
