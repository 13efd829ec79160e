// Offers and orders of vehicles from dealers, traffic and racketeers.
#include "ai/rules/vehicle_orders.h"

#include <gtest/gtest.h>

#include "ai/rules/dealers.h"
#include "ai/rules/parking_places.h"
#include "ai/rules/tests/dealer_fixture.h"
#include "ai/world/vehicle_records.h"
#include "scheme/scheme_string.h"

namespace {

// A dealer's place at t0 with the lorry on offer, and a delivery place at
// t3 whose reference point lies far from the sellers.
class VehicleOrdersTest : public DealersTest {
protected:
    // Builds one complete deal: a shop, a delivery place, one stocked dealer and a buyer with
    // money. The places and the wanted number must be set before stockDealers, which makes the
    // dealer that the tests then use.
    void SetUp() override {
        DealersTest::SetUp();
        WorldTables& t = worldTables();
        t.vehicleModels[size_t(kLorry.value)]->id = makeIdentifier("LORRY");
        t.vehicleModels[size_t(kTractor.value)]->id = makeIdentifier("TRACTOR");
        t.vehicleModels[size_t(kCar.value)]->id = makeIdentifier("BMW_M5_2");
        AI_Parking& shop = place({"t0"});
        shop.slots[0].assortment = {kLorry};
        AI_Parking& delivery = place({"t3"}, kSlotDeliveryPoint);
        delivery.slots[0].locationName = "the yard";
        delivery.referencePoint = nodeAt(node("t3")).position;
        // One vehicle wanted means one dealer made, so a later delivery brings the number placed
        // to 2.
        category(kSaleNew).wanted = 1;
        stockDealers(0.0);
        assignParkingNodes();
        // Throws if stocking made no dealer, which stops a test before it uses a null pointer.
        dealer = dealers().at(0);
        // Far enough that the delivery point lies beyond 500 m.
        dealer->coordinates = dvector3(-1000.0, 0.0, 0.0);
        AI_Player& b = livePlayer(0.0);
        // Enough for the lorry at 1200, but not for the racketeers' prices further down.
        b.money = 5000.0;
        buyer = &b;
    }
    AI_Player* dealer = nullptr;
    AI_Player* buyer = nullptr;
};

TEST_F(VehicleOrdersTest, AnOfferFromADealer) {
    VehicleDelivery offer;
    // The name is given in small letters while the model's identifier is in capitals, so the
    // lookup must ignore case.
    EXPECT_EQ(prepareVehicleDelivery(buyer->selfId, dealer->selfId, "lorry", offer), kOrderDelivered);
    EXPECT_EQ(offer.price, 1200.0);
    // Parking 1 is the delivery place, the second one made in SetUp; the shop is parking 0.
    EXPECT_EQ(offer.parkingId, 1);
    EXPECT_EQ(offer.node, node("t3").value);
    EXPECT_STREQ(offer.locationName, "the yard");
    EXPECT_EQ(offer.used, 0);
    VehicleDelivery other;
    // The shop's assortment holds just the lorry, so a model that exists in the world is still
    // refused.
    EXPECT_EQ(prepareVehicleDelivery(buyer->selfId, dealer->selfId, "TRACTOR", other), kOrderRefused);
    VehicleDelivery top;
    // The top car depends on topRatingReached, which is not set here.
    EXPECT_EQ(prepareVehicleDelivery(buyer->selfId, dealer->selfId, "BMW_M5_2", top), kOrderRefused);
    // A seller of another kind does not deal; a null name only asks that.
    VehicleDelivery ask;
    EXPECT_EQ(prepareVehicleDelivery(buyer->selfId, dealer->selfId, nullptr, ask), kOrderDelivered);
    // With the roles swapped the buyer's record stands as the seller, and it is no dealer.
    EXPECT_EQ(prepareVehicleDelivery(dealer->selfId, buyer->selfId, nullptr, ask), kOrderNotThisBuyer);
}

TEST_F(VehicleOrdersTest, OrderingPaysTheFeeAndTheVehicleStandsInTheDeliverySlot) {
    // Someone stands in the delivery slot: it makes room.
    AI_Player& squatter = driver("squatter", kLorry);
    squatter.setPosition(PositionId(node("t3")));
    // The occupant is entered in the slot as well as placed on the node, since the slot is what
    // the delivery has to clear.
    worldTables().parkings[1]->slots[0].occupant = squatter.selfId;
    // The id is copied, because the order removes the record and the reference to it must not be
    // used afterwards.
    const PlayerId gone = squatter.selfId;
    EXPECT_EQ(orderVehicle(buyer->selfId, dealer->selfId, "LORRY"), kOrderDelivered);
    // 5000 less the price of 1200.
    EXPECT_EQ(buyer->money, 3800.0);
    EXPECT_EQ(findPlayerRecord(gone), nullptr);
    const ParkingSlot& slot = worldTables().parkings[1]->slots[0];
    // The delivered vehicle is a player record of its own, of the dealer kind and for sale, which
    // the slot names as its occupant.
    const AI_Player& delivered = playerRecord(slot.occupant);
    EXPECT_EQ(delivered.kind, kKindDealer);
    EXPECT_EQ(delivered.state, kStateForSale);
    EXPECT_EQ(delivered.truck->model, kLorry);
    EXPECT_EQ(delivered.coordinates, nodeAt(node("t3")).position);
    EXPECT_EQ(slot.flags & kSlotDealerHere, kSlotDealerHere);
    EXPECT_EQ(category(kSaleNew).placed, 2);
    EXPECT_EQ(orderVehicle(buyer->selfId, dealer->selfId, nullptr), kOrderRefused);
}

TEST_F(VehicleOrdersTest, TheTopCarIsFreeOnceTheTopRatingIsReached) {
    simulationState().topRatingReached = true;
    EXPECT_EQ(orderVehicle(buyer->selfId, dealer->selfId, "BMW_M5_2"), kOrderDelivered);
    // The price is waived, so the buyer's money stays untouched.
    EXPECT_EQ(buyer->money, 5000.0);
}

TEST_F(VehicleOrdersTest, RacketeersPriceByTheirDepotsAndMayKeepTheMoney) {
    AI_Player& mafia = driver("mafia", kLorry);
    mafia.kind = kKindMafia;
    struct Case {
        dvector3 at;
        double price;
    };
    // The second spot lies 1000 further along y and costs a tenth more: 6600 x 1.1 = 7260. The
    // racketeer stays there after the loop, which sets the price of the order below.
    for (const Case& c : {Case{dvector3(-1720, 3950, 3), 6600.0}, Case{dvector3(-1720, 4950, 3), 7260.0}}) {
        mafia.coordinates = c.at;
        VehicleDelivery offer;
        EXPECT_EQ(prepareVehicleDelivery(buyer->selfId, mafia.selfId, "LORRY", offer), kOrderDelivered);
        EXPECT_NEAR(offer.price, c.price, 1e-9);
    }
    // Owing them, the buyer is refused.
    buyer->violations.racketeerMark = 1;
    VehicleDelivery refused;
    EXPECT_EQ(prepareVehicleDelivery(buyer->selfId, mafia.selfId, "LORRY", refused), kOrderNotThisBuyer);
    // The mark must be cleared again, or the order below would be refused before any money changes
    // hands.
    buyer->violations.racketeerMark = 0;
    // Bring the generator to a draw of the 30 % that delivers nothing.
    for (SubtractiveRandom next = worldRandom(); next(1000000) < 700000; next = worldRandom())
        worldRandom()(1000000);
    // The next draw is now 700000 or more. Nothing may draw from the world's generator between
    // here and orderVehicle, or the outcome changes.
    buyer->money = 10000.0;
    EXPECT_EQ(orderVehicle(buyer->selfId, mafia.selfId, "LORRY"), kOrderMoneyTaken);
    EXPECT_NEAR(buyer->money, 10000.0 - 7260.0, 1e-9);
    // The money is gone, yet the delivery slot is still empty.
    EXPECT_EQ(worldTables().parkings[1]->slots[0].occupant, noPlayer());
}

}  // namespace
