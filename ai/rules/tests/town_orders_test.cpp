// Forming town offers, the merchandise draws and taking an offer.
#include "ai/rules/town_orders.h"

#include <gtest/gtest.h>

#include <vector>

#include "ai/rules/tests/order_world_fixture.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/simulation_state.h"
#include "ai/world/weighted_choice.h"

namespace {

// Checks how towns form offers in a small world of three towns, and how an offer becomes a
// driver's order. The tests either run formOrders over the whole world and read the offers off the
// town nodes, or call fillTownOrder on one node to look at a single draw. Clock, random generator,
// start state and world tables are shared with the rules through accessor functions, so a test
// steers the rules by writing to these first and then calling. SetUp clears the conditions that
// would keep formOrders from offering anything.
class TownOrdersTest : public OrderWorldTest {
protected:
    void SetUp() override {
        OrderWorldTest::SetUp();
        // A fixed seed repeats the same draws from run to run, so the bounds on counts below give
        // the same verdict each time.
        worldRandom().initialize(kWorldSeed);
        aiStartState().gameMode = 0;
        // The tests' clock stands at 1000 s, so this load lies 3000 s back, far outside the 20 s
        // in which formOrders makes nothing.
        simulationState().liveTownLoadTime = -2000.0;
    }
    // The reference leads into the town's own node list: writing through it changes what the rules
    // read. The index must lie within that list.
    TownNode& slot(int town, size_t i) { return townAt(TownId(town)).nodes[i]; }
    // Counts the nodes that hold an offer over the whole world; the comparison adds 1 or 0 per
    // node.
    int offerCount() {
        int n = 0;
        for (const auto& t : worldTables().towns)
            for (const TownNode& node : t->nodes) n += node.order != nullptr;
        return n;
    }
};

TEST_F(TownOrdersTest, FormsOneOfferPerOfferingNode) {
    formOrders();
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const TownOrder* offer = slot(t, kOfferSlot).order.get();
        ASSERT_NE(offer, nullptr);
        EXPECT_TRUE(offer->merchandise == kCoal || offer->merchandise == kGrain);
        EXPECT_FALSE(offer->destinationTown.isNone());
        EXPECT_NE(offer->destinationTown, TownId(t));
        // With the clock at 1000 s, an offer lasts at least 200 s and less than 500 s.
        EXPECT_GE(offer->expiryTime, 1200.0);
        EXPECT_LT(offer->expiryTime, 1500.0);
        // The time allowed is a tenth of the tabled distance between the towns: 2000 from town A
        // to town C gives 200 s.
        EXPECT_DOUBLE_EQ(offer->deliveryTime,
                         0.1 * townAt(TownId(t)).distances[offer->destinationTown.value]);
        // There is no live player in this test, so no offer can be a disguised one.
        EXPECT_TRUE(offer->hiddenMerchandise.isNone());
        EXPECT_EQ(slot(t, 1).order, nullptr);  // the unload node offers nothing
        // Fuel goes to town C; C's own fuel has nowhere to go.
        if (t == 2) {
            EXPECT_EQ(slot(t, kFuelSlot).order, nullptr);
        } else {
            ASSERT_NE(slot(t, kFuelSlot).order, nullptr);
            EXPECT_EQ(slot(t, kFuelSlot).order->merchandise, kPetrol);
            EXPECT_EQ(slot(t, kFuelSlot).order->destinationTown, TownId(2));
        }
    }
    // Offers stay until they expire; then the node gets a new one.
    const TownOrder* first = slot(0, kOfferSlot).order.get();
    // Copied now, because the node owns the offer and replacing it leaves the pointer dangling.
    const double expiry = first->expiryTime;
    formOrders();
    // The same address shows that the running offer was kept and not rebuilt with equal contents.
    EXPECT_EQ(slot(0, kOfferSlot).order.get(), first);
    // The clock is set exactly to the expiry time, which pins the boundary: at equality the offer
    // already counts as expired.
    setAiTime(expiry);
    formOrders();
    ASSERT_NE(slot(0, kOfferSlot).order, nullptr);
    EXPECT_GT(slot(0, kOfferSlot).order->expiryTime, expiry);
}

TEST_F(TownOrdersTest, WhenNoOffersAreFormed) {
    // Dummy nodes offer nothing; a town without merchandise keeps even its
    // fuel node empty.
    slot(1, kOfferSlot).flags = kTownNodeDummy;
    townAt(TownId(2)).merchandise.clear();
    formOrders();
    EXPECT_EQ(slot(1, kOfferSlot).order, nullptr);
    // The dummy flag silences its own node; the fuel node of the same town still offers.
    EXPECT_NE(slot(1, kFuelSlot).order, nullptr);
    EXPECT_EQ(slot(2, kOfferSlot).order, nullptr);
    EXPECT_EQ(slot(2, kFuelSlot).order, nullptr);
    EXPECT_NE(slot(0, kOfferSlot).order, nullptr);

    // Running offers survive formOrders until they expire, so they must go first, or the counts of
    // zero below could not hold.
    for (auto& t : worldTables().towns)
        for (TownNode& n : t->nodes) n.order.reset();
    // Less than 20 s after the live player loaded at a town.
    simulationState().liveTownLoadTime = aiTime() - 19.0;
    formOrders();
    EXPECT_EQ(offerCount(), 0);
    // At exactly 20 s the waiting time is over, so the next zero is due to the game mode alone.
    // The last call, with the same load time and mode 0, confirms it.
    simulationState().liveTownLoadTime = aiTime() - 20.0;
    aiStartState().gameMode = 1;  // races
    formOrders();
    EXPECT_EQ(offerCount(), 0);
    aiStartState().gameMode = 0;
    formOrders();
    EXPECT_GT(offerCount(), 0);
}

TEST_F(TownOrdersTest, GoodsNoOtherTownTakesAreNotOffered) {
    // Town B unloads fuel only, like C: nobody takes town A's coal or grain.
    slot(1, 1).flags |= kTownNodeFuel;
    // Starts out null and must still be null after the first call, which is how fillTownOrder
    // shows that it found no taker.
    std::unique_ptr<TownOrder> offer;
    fillTownOrder(offer, slot(0, kOfferSlot), TownId(0), 0);
    EXPECT_EQ(offer, nullptr);
    fillTownOrder(offer, slot(0, kFuelSlot), TownId(0), 0);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->merchandise, kPetrol);
}

// Coal's chance is 1/16 out of 17/16, or 1 in 17, which makes about 24 of 400 draws. A single
// quartering would give about 80 and equal weights about 200, so the limit of 60 tells the cases
// apart.
TEST_F(TownOrdersTest, RepeatedMerchandiseIsDrawnLessOften) {
    // Two nodes of town A already offer coal: coal weighs 0.25 x 0.25
    // against grain's 1.
    AI_Town& a = townAt(TownId(0));
    for (int i = 0; i < 2; ++i) {
        TownNode n;
        n.order = std::make_unique<TownOrder>();
        n.order->merchandise = kCoal;
        // Moved, because the node owns its offer through a unique_ptr and cannot be copied.
        a.nodes.push_back(std::move(n));
    }
    // The weights follow the order of the town's merchandise list, coal before grain, since the
    // index drawn is used on that list.
    const std::vector<double> weights = {1.0 / 16.0, 1.0};
    int coal = 0;
    for (int i = 0; i < 400; ++i) {
        // The prediction draws from a copy, so the world's generator stays where it was and
        // pickTownMerchandise starts from the same state. This holds only while the pick spends
        // its draws just as one weightedChoice does.
        SubtractiveRandom expected = worldRandom();
        const int want = weightedChoice(weights, expected);
        const MerchandiseId got = pickTownMerchandise(TownId(0), 0, kMerchandiseFuel);
        ASSERT_EQ(got, a.merchandise[want]);
        coal += got == kCoal;
    }
    EXPECT_GT(coal, 0);
    EXPECT_LT(coal, 60);
    // Only fuel asked for: the town's list has none.
    EXPECT_TRUE(pickTownMerchandise(TownId(0), kMerchandiseFuel, kMerchandiseFuel).isNone());
}

TEST_F(TownOrdersTest, MerchandiseByFlags) {
    for (int i = 0; i < 20; ++i) {
        // The second argument selects the flags that matter and the first gives the value they
        // must have: fuel set here, fuel clear in the next call.
        EXPECT_EQ(findMerchandiseByFlags(kMerchandiseFuel, kMerchandiseFuel), kPetrol);
        const MerchandiseId legal = findMerchandiseByFlags(0, kMerchandiseFuel);
        EXPECT_TRUE(legal == kCoal || legal == kGrain);
        EXPECT_EQ(pickIllegalMerchandise(), kContraband);
    }
    EXPECT_TRUE(findMerchandiseByFlags(kMerchandiseForMafia, kMerchandiseForMafia).isNone());
    // Contraband counts as illegal through its flags alone, so clearing them leaves nothing to
    // pick.
    merchandiseAt(kContraband).flags = 0;
    EXPECT_TRUE(pickIllegalMerchandise().isNone());
}

TEST_F(TownOrdersTest, DisguiseNeedsAShareAboveAQuarter) {
    // Fills 200 offers from scratch and counts the disguised ones. In a disguised offer both
    // merchandise and hiddenMerchandise name the contraband, while coverMerchandise names the
    // legal goods; in a plain one the last two stay none.
    auto disguised = [&] {
        int n = 0;
        for (int i = 0; i < 200; ++i) {
            std::unique_ptr<TownOrder> offer;
            fillTownOrder(offer, slot(0, kOfferSlot), TownId(0), 0);
            if (!offer) continue;
            if (offer->hiddenMerchandise.isNone()) {
                EXPECT_TRUE(offer->coverMerchandise.isNone());
                continue;
            }
            ++n;
            EXPECT_EQ(offer->merchandise, kContraband);
            EXPECT_EQ(offer->hiddenMerchandise, kContraband);
            EXPECT_TRUE(offer->coverMerchandise == kCoal || offer->coverMerchandise == kGrain);
        }
        return n;
    };
    EXPECT_EQ(disguised(), 0);  // no live player
    AI_Player& live = livePlayer(0.25);
    // A share of exactly 0.25 is not enough; the limit itself is excluded.
    EXPECT_EQ(disguised(), 0);
    live.marketShare = 0.3;
    EXPECT_GT(disguised(), 0);
    // Fuel is never disguised.
    std::unique_ptr<TownOrder> fuel;
    // The share is still 0.3 here, so the disguise would be possible for other goods. One pointer
    // is refilled throughout.
    for (int i = 0; i < 50; ++i) {
        fillTownOrder(fuel, slot(0, kFuelSlot), TownId(0), 0);
        ASSERT_NE(fuel, nullptr);
        EXPECT_EQ(fuel->merchandise, kPetrol);
    }
    // Without illegal goods the offers stay as they are.
    merchandiseAt(kContraband).flags = 0;
    EXPECT_EQ(disguised(), 0);
}

TEST_F(TownOrdersTest, TakingAnOffer) {
    TownOrder offer;
    offer.merchandise = kGrain;
    offer.destinationTown = TownId(1);
    offer.deliveryTime = 250.0;
    PositionId at;
    at.node = node("t0");
    AI_Order load;
    EXPECT_DOUBLE_EQ(initFromTownOrder(load, offer, TownId(0), at, 12.0), 250.0);
    EXPECT_EQ(load.merchandise, kGrain);
    EXPECT_EQ(load.kind, kOrderFromTown);
    EXPECT_EQ(load.sourceTown, TownId(0));
    EXPECT_EQ(load.source.node, at.node);
    EXPECT_DOUBLE_EQ(load.quantity, 12.0);
    // The deadline is the start time plus the time allowed: 1000 + 250.
    EXPECT_DOUBLE_EQ(load.deadline, 1250.0);
    EXPECT_DOUBLE_EQ(load.startTime, 1000.0);
    EXPECT_DOUBLE_EQ(load.deliveryTime, 250.0);
    EXPECT_NEAR(load.routeLength, 100.0, 1e-6);

    // Replaces the offer's 250 s by a tenth of the route's length: 100 gives 10 s.
    setDeliveryTimeFromRoute(load, at);
    EXPECT_NEAR(load.deliveryTime, 10.0, 1e-6);
    offer.destinationTown = TownId(2);
    setTownOrderDeliveryTime(offer, at);
    EXPECT_NEAR(offer.deliveryTime, 20.0, 1e-6);
    // The tabled distance of 2000 is used now, not the road's 200, hence 200 s after 20 s.
    setTownOrderDeliveryFromTowns(offer, TownId(0));
    EXPECT_DOUBLE_EQ(offer.deliveryTime, 200.0);
}

}  // namespace
