// Parking slots as the game's screens read them: the car in a slot, its
// price or fee and its flags, and the slot a waiting player holds.
#include "ai/rules/parking_info.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/players_fixture.h"
#include "ai/world/parking_records.h"

namespace {

// A place of three slots at t1, t2 and t3: a dealer's lorry for sale, a
// trucker's lorry for hire and an empty slot.
class ParkingInfoTest : public PlayersWorldTest {
protected:
    void SetUp() override {
        PlayersWorldTest::SetUp();
        VehicleModel& lorry = *worldTables().vehicleModels[size_t(kLorry.value)];
        lorry.text = "lorry";
        lorry.secondValue = 3.5;
        auto parking = std::make_unique<AI_Parking>();
        parking->value = 41;
        for (const char* at : {"t1", "t2", "t3"}) {
            ParkingSlot slot;
            slot.node = node(at);
            parking->slots.push_back(slot);
        }
        worldTables().parkings.push_back(std::move(parking));
        park(dealer, 0, kSlotDealerHere);
        park(hireling, 1, kSlotTruckerForHireHere);
    }
    void TearDown() override {
        worldTables().parkings.clear();
        PlayersWorldTest::TearDown();
    }
    AI_Parking& place() { return *worldTables().parkings[0]; }
    void park(AI_Player*& p, int slot, uint32_t flags) {
        p = &driver(slot == 0 ? "dealer" : "hireling", kLorry);
        p->parkingId = 0;
        p->parkingSlot = slot;
        place().slots[size_t(slot)].occupant = p->selfId;
        place().slots[size_t(slot)].flags = flags;
    }
    AI_Player* dealer = nullptr;
    AI_Player* hireling = nullptr;
};

TEST_F(ParkingInfoTest, TheCarsInTheSlots) {
    dealer->truck->flags = kVehicleUsed;
    hireling->truck->flags = kVehicleStolen | kVehicleUsed;
    struct Case {
        int slot;
        int32_t flags;
        double hireFee;
    } cases[] = {
        {0, kParkingCarForSale | kParkingCarUsed, 0.0},
        {1, kParkingCarForHire | kParkingCarStolen | kParkingCarUsed, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        ParkingInfo info;
        info.scratch = {'x'};
        info.hireFee = -5.0;
        EXPECT_EQ(getParkingInfo(ParkingId(0), c.slot, info), 0);
        const AI_Player& car = c.slot == 0 ? *dealer : *hireling;
        EXPECT_TRUE(info.scratch.empty());
        EXPECT_EQ(info.car, car.selfId);
        EXPECT_EQ(info.node, place().slots[size_t(c.slot)].node);
        EXPECT_STREQ(info.modelText, "lorry");
        EXPECT_EQ(info.secondValue, 3.5);
        EXPECT_EQ(info.massCapacity, 10000.0);
        EXPECT_EQ(info.capital, car.capital());
        EXPECT_EQ(info.flags, c.flags);
        EXPECT_EQ(info.hireFee, c.hireFee);
    }

    // An empty slot gives its node and nothing else.
    ParkingInfo empty;
    empty.modelText = "stale";
    empty.flags = 7;
    getParkingInfo(ParkingId(0), 2, empty);
    EXPECT_EQ(empty.node, node("t3"));
    EXPECT_EQ(empty.car, noPlayer());
    EXPECT_EQ(empty.modelText, nullptr);
    EXPECT_EQ(empty.flags, 0);
}

TEST_F(ParkingInfoTest, TheSlotAPlayerHolds) {
    ParkingInfo info;
    EXPECT_EQ(getParkingInfo(hireling->selfId, info), 0);
    EXPECT_EQ(info.parkingValue, 41);
    EXPECT_EQ(info.slotIndex, 1);
    EXPECT_EQ(info.car, hireling->selfId);
    EXPECT_EQ(info.flags & kParkingCarForHire, kParkingCarForHire);

    // Not waiting for sale or hire there, no place, or a slot or place the
    // tables do not have: -1 and the record untouched.
    AI_Player& other = driver("other", kLorry);
    other.parkingId = 0;
    other.parkingSlot = 2;
    struct Case {
        int32_t parking, slot;
    } cases[] = {{0, 2}, {-1, 0}, {0, 3}, {0, -1}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parking << " " << c.slot);
        other.parkingId = c.parking;
        other.parkingSlot = c.slot;
        ParkingInfo untouched;
        untouched.slotIndex = 99;
        EXPECT_EQ(getParkingInfo(other.selfId, untouched), -1);
        EXPECT_EQ(untouched.slotIndex, 99);
    }
}

TEST_F(ParkingInfoTest, SlotsAndPlacesAreChecked) {
    ParkingInfo info;
    // One past the last slot, and a place that does not exist.
    EXPECT_EXIT(getParkingInfo(ParkingId(0), 3, info), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(getParkingInfo(ParkingId(0), -1, info), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(getParkingInfo(ParkingId(1), 0, info), ::testing::ExitedWithCode(1), "");
}

}  // namespace
