// Merging loads and asking whether a town takes any of them.
#include "ai/rules/cargo_lookup.h"

#include <gtest/gtest.h>

#include "ai/rules/tests/order_world_fixture.h"

namespace {

using CargoLookupTest = OrderWorldTest;

// Checks two cargo questions: where an equal load sits in a list, and whether a player carries
// something for the town at a given engine index. The loads set just goods and destination, the
// two fields these checks turn on.
AI_Order loadOf(MerchandiseId goods, TownId to) {
    AI_Order o;
    o.merchandise = goods;
    o.destinationTown = to;
    return o;
}

TEST_F(CargoLookupTest, SameCargoNeedsSameGoodsAndDestination) {
    std::vector<AI_Order> cargo = {loadOf(kCoal, TownId(1)), loadOf(kGrain, TownId(1)),
                                   loadOf(kCoal, TownId(2))};
    EXPECT_EQ(findSameCargo(cargo, loadOf(kCoal, TownId(2))) - cargo.begin(), 2);
    EXPECT_EQ(findSameCargo(cargo, loadOf(kGrain, TownId(1))) - cargo.begin(), 1);
    // Grain and town 2 both occur in the list, but not in one load, so the search gives end().
    EXPECT_EQ(findSameCargo(cargo, loadOf(kGrain, TownId(2))), cargo.end());
}

TEST_F(CargoLookupTest, UnloadingLooksAtTheLoadedVehicle) {
    townAt(TownId(0)).engineIndex = QvIndex(10);
    townAt(TownId(1)).engineIndex = QvIndex(11);
    townAt(TownId(2)).engineIndex = QvIndex(12);
    AI_Player& p = driver("rig", kTractor, kTrailer);
    p.truck->cargo.push_back(loadOf(kCoal, TownId(0)));  // not the loaded vehicle
    p.semitrailer->cargo.push_back(loadOf(kGrain, TownId(1)));
    // Town 0 has index 10 and the truck's coal is bound for it, yet with a semitrailer attached
    // the truck's own cargo does not count.
    EXPECT_FALSE(playerCanUnload(p.selfId, QvIndex(10)));
    EXPECT_TRUE(playerCanUnload(p.selfId, QvIndex(11)));
    EXPECT_FALSE(playerCanUnload(p.selfId, QvIndex(12)));
    AI_Player& walker = driver("walker", VehicleId());
    EXPECT_FALSE(playerCanUnload(walker.selfId, QvIndex(11)));
}

}  // namespace
