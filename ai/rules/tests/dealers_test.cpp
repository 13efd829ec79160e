// Dealers made in the parking slots, their upkeep and their assortments.
#include "ai/rules/dealers.h"

#include <gtest/gtest.h>

#include "ai/rules/parking_places.h"
#include "ai/rules/tests/dealer_fixture.h"
#include "ai/world/vehicle_records.h"

namespace {

// Dealers are made from the number each sale category wants, put into parking slots of the
// matching kind, and later removed or put back by the upkeep. The tests set the wanted counts and
// the live player's place, run the stocking or the upkeep, then read the counters, slots and
// player list. A dealer and its slot refer to each other, and that link also leads to the
// assortment and order fee.
TEST_F(DealersTest, DealersStandInTheirSlotsForSale) {
    AI_Parking& p = place({"t0", "t1", "t3"});
    AI_Parking& used = place({"t2"}, kSlotUsedVehicles);
    // Three plain slots for two dealers leave one free, while the used vehicle dealer has only t2
    // to go to.
    category(kSaleNew).wanted = 2;
    category(kSaleUsed).wanted = 1;
    stockDealers(0.0);
    const std::vector<AI_Player*> made = dealers();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(category(kSaleNew).placed, 2);
    EXPECT_EQ(category(kSaleNew).waiting, 2);
    EXPECT_EQ(category(kSaleUsed).placed, 1);
    EXPECT_EQ(p.occupiedSlots, 2);
    EXPECT_EQ(used.occupiedSlots, 1);
    for (AI_Player* d : made) {
        EXPECT_EQ(d->state, kStateForSale);
        EXPECT_TRUE(d->flags & kPlayerWaiting);
        EXPECT_TRUE(d->flags & kPlayerParked);
        const ParkingSlot* slot = findParkingSlot(d->parkingId, d->parkingSlot);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->occupant, d->selfId);
        EXPECT_EQ(slot->flags & kSlotDealerHere, kSlotDealerHere);
        // Standing at the slot's node, on the road that leaves it.
        EXPECT_EQ(d->coordinates, nodeAt(slot->node).position);
        EXPECT_FALSE(d->position.road.isNone());
    }
    EXPECT_EQ(made[2]->saleCategory, &category(kSaleUsed));
    // Both flags are masked, so this also proves that the used truck is not marked stolen.
    EXPECT_EQ(made[2]->truck->flags & (kVehicleUsed | kVehicleStolen), kVehicleUsed);
    EXPECT_EQ(made[0]->truck->flags & (kVehicleUsed | kVehicleStolen), 0);
}

TEST_F(DealersTest, NewDealersAppearOnlyOutOfTheDriversSight) {
    place({"t0"});
    category(kSaleNew).wanted = 1;
    cycleTimes().livePlayer = dvector3(699.9, 0.0, 0.0);
    stockDealers(kDealerSightDistance);
    EXPECT_TRUE(dealers().empty());
    EXPECT_NE(dir.read("aimsg.log").find("(0 1 0 0)"), std::string::npos);
    // Moving the driver out by 0.1 m is enough; the dealer still wanted is made on this second
    // call.
    cycleTimes().livePlayer = dvector3(700.0, 0.0, 0.0);
    stockDealers(kDealerSightDistance);
    EXPECT_EQ(dealers().size(), 1u);
}

TEST_F(DealersTest, AtMostAHundredDealersPerCategoryAndRun) {
    // Slots may share a node. With 150 of them the slots cannot be what stops the stocking, only
    // the limit per run.
    std::vector<const char*> nodes(150, "t0");
    place(nodes);
    category(kSaleNew).wanted = 150;
    stockDealers(0.0);
    EXPECT_EQ(category(kSaleNew).placed, kMostDealersPerRun);
}

TEST_F(DealersTest, OldDealersFarFromTheDriverGo) {
    place({"t0", "t1"});
    category(kSaleNew).wanted = 2;
    stockDealers(0.0);
    const std::vector<AI_Player*> made = dealers();
    ASSERT_EQ(made.size(), 2u);
    made[0]->creationTime = aiTime() - 1000.0;
    made[1]->creationTime = aiTime() - 1000.0;
    // 2500 m from the first, 1900 m from the second.
    cycleTimes().livePlayer = dvector3(-2500.0, 0.0, 0.0);
    made[1]->coordinates = dvector3(-600.0, 0.0, 0.0);
    // A copy of the generator foretells the draw without using it up. It must be taken after the
    // stocking and right before the upkeep, or the two would differ. A draw of 40 gives a lifetime
    // of 940, so the dealer aged 1000 goes; a draw of 110 gives 1010 and it stays.
    SubtractiveRandom draws = worldRandom();
    const bool firstGoes = 900.0 + draws(120) < 1000.0;
    // The upkeep may delete a dealer, so ids and the home node are kept now; made[0] must not be
    // read afterwards.
    const PlayerId first = made[0]->selfId, second = made[1]->selfId;
    const NodeId home = findParkingSlot(made[1]->parkingId, made[1]->parkingSlot)->node;
    updateDealers();
    EXPECT_EQ(findPlayerRecord(first) == nullptr, firstGoes);
    ASSERT_NE(findPlayerRecord(second), nullptr);
    // Strayed, it was put back at its slot.
    EXPECT_EQ(playerRecord(second).coordinates, nodeAt(home).position);
}

TEST_F(DealersTest, TheAssortmentAndOrderFeeOfADealersSlot) {
    AI_Parking& p = place({"t0", "t2"});
    p.slots[1].assortment = {kLorry, kTractor};
    category(kSaleNew).wanted = 1;
    stockDealers(0.0);  // the last free slot: t2
    AI_Player& d = *dealers().at(0);
    assignParkingNodes();
    std::vector<VehicleId>* asst = nullptr;
    double fee = 0.0;
    EXPECT_EQ(getAssortment(d.selfId, asst, fee), 0);
    // The same address is expected: the caller gets the slot's own list, not a copy.
    EXPECT_EQ(asst, &p.slots[1].assortment);
    EXPECT_EQ(fee, 1200.0);
    // Off its node the nearest slot with an assortment answers.
    d.setPosition(PositionId(node("t3")));
    // Without a node the slot has to be found by distance.
    d.position.node = NodeId();
    p.level = 2.0;
    // Cleared so that the pointer left by the first call cannot pass the check.
    asst = nullptr;
    getAssortment(d.selfId, asst, fee);
    EXPECT_EQ(asst, &p.slots[1].assortment);
    // At level 2.0 the fee is half the 1200 charged before.
    EXPECT_EQ(fee, 600.0);
}

}  // namespace
