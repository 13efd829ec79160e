// A present as the game reads it.
#include "ai/rules/present_data.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/present_fixture.h"
#include "ai/world/ai_clock.h"

namespace {

// Compares the record that getPresentData fills with the present it describes, first for noPlayer
// and then for a driver who asks. Each test lets the normal placing code put a single present into
// the world through placeOne. A driver's question prices the load, and for a mission it also
// writes the quantity into the present's own cargo, so the view without a quote has to be read
// first.
class PresentDataTest : public PresentTest {
protected:
    PresentId placeOne(int32_t presentClass) {
        const int index = presentClassIndex(presentClass);
        // With every target at zero, raising one class makes createPresents place that class
        // alone, so the first present in the list is the wanted one.
        setTargets(0, 0, 0, 0, 0);
        simulationState().presentTarget(index) = 1;
        createPresents(0.0);
        return presentList().first();
    }
};

TEST_F(PresentDataTest, AContainerForNobodyAndForADriver) {
    const PresentId id = placeOne(kPresentClassContainer);
    const PresentRecord& container = *presentList().find(id);
    GetPresentData data;
    getPresentData(noPlayer(), id, data);
    EXPECT_EQ(data.flags, kPresentClassContainer);
    EXPECT_FLOAT_EQ(data.position.x, static_cast<float>(container.position.x));
    EXPECT_FLOAT_EQ(data.position.y, static_cast<float>(container.position.y));
    EXPECT_STREQ(data.moduleName, "TEST");
    EXPECT_STREQ(data.roomName, "room");
    EXPECT_GE(data.room, 0);
    EXPECT_GE(data.module, 0);
    // The container's own object, and its offer without a price.
    EXPECT_EQ(data.objectTech, 13);
    // The fixture gives a roadside object the techIndex 10 + kind, so 13 and this kind belong to
    // the same object.
    EXPECT_EQ(data.objectSubtype, kEntityContainer);
    EXPECT_EQ(data.order.merchandise, container.offer->merchandise.value);
    EXPECT_STREQ(data.order.shownNameText, merchandiseAt(container.offer->merchandise).displayName.c_str());
    EXPECT_STREQ(data.order.destinationTownNameText, townAt(container.offer->destinationTown).name().c_str());
    EXPECT_EQ(data.order.deliveryTime, container.offer->deliveryTime);
    EXPECT_EQ(data.order.price, 0.0);
    EXPECT_EQ(data.order.valid, 0);

    AI_Player& p = driver("asker", kLorry, kTrailer);
    GetPresentData priced;
    getPresentData(p.selfId, id, priced);
    EXPECT_GT(priced.order.price, 0.0);
    EXPECT_EQ(priced.order.payment, priced.order.price);
    EXPECT_GT(priced.order.volume, 0.0);
    // The asker is quoted 1.3 times the stored delivery time, 130 for a stored 100, while noPlayer
    // was shown the stored value itself.
    EXPECT_DOUBLE_EQ(priced.order.deliveryTime, container.offer->deliveryTime * 1.3);
}

TEST_F(PresentDataTest, AMissionIsQuotedForTheAsker) {
    const PresentId id = placeOne(kPresentClassMission);
    PresentRecord& mission = *presentList().find(id);
    ASSERT_EQ(mission.vehicle->cargo.size(), 1u);
    GetPresentData data;
    getPresentData(noPlayer(), id, data);
    // A mission is shown by its semitrailer model and not by a roadside object; kTrailer and the
    // tanker both have techIndex 3.
    EXPECT_EQ(data.objectTech, 3);
    EXPECT_EQ(data.order.valid, 1);
    EXPECT_EQ(data.order.quantity, 0.0);
    // Before anyone takes the mission its clock stands still, so the time left is the whole
    // delivery time.
    EXPECT_EQ(data.order.timeLeft, mission.vehicle->cargo[0].deliveryTime);

    // The lorry pulling this semitrailer: the load is quoted for it and the
    // present's own load keeps the quote.
    AI_Player& p = driver("asker", kLorry);
    GetPresentData quoted;
    getPresentData(p.selfId, id, quoted);
    EXPECT_GT(quoted.order.quantity, 0.0);
    EXPECT_EQ(mission.vehicle->cargo[0].quantity, quoted.order.quantity);
    EXPECT_GT(quoted.order.price, 0.0);
    const MerchandiseRecord& goods = merchandiseAt(mission.vehicle->cargo[0].merchandise);
    EXPECT_DOUBLE_EQ(quoted.order.mass, quoted.order.quantity * goods.massPerUnit);

    // Left on the road, its clock runs.
    mission.dropped = 1;
    // Once the present is marked as dropped, both times come from the deadline: now + 77 gives 77
    // for each, whatever delivery time the load stores.
    mission.vehicle->cargo[0].deadline = aiTime() + 77.0;
    getPresentData(noPlayer(), id, data);
    EXPECT_EQ(data.order.timeLeft, 77.0);
    EXPECT_EQ(data.order.deliveryTime, 77.0);
}

}  // namespace
