// A delivery on the sample world, loaded and started as the game does: a
// computer trucker takes an offer of machines at Town BB in the east, is
// sent to Town AA in the west with its cargo, arrives and unloads, and is
// paid.
#include <gtest/gtest.h>

#include <memory>

#include "ai/rules/order_loading.h"
#include "ai/rules/order_tracing.h"
#include "ai/rules/rule_tasks.h"
#include "ai/rules/tests/reporting_link.h"
#include "ai/rules/town_orders.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/sample_world_fixture.h"
#include "ai/world/town_queries.h"
#include "ai/world/vehicle_models.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_string.h"
#include "testkit/sim_world.h"

namespace {

// What the lorry's load of machines pays for the road from Town BB to
// Town AA: its price follows the route's weighted kilometres, and the main
// road between the towns is a country road, weighed twice its length.
constexpr double kPinnedPayment = 1605.9500;

class DeliveryDemoTest : public SampleWorldTest<ReportingLink> {
protected:
    void addHooks(LifeCycleHooks& hooks) override { addRuleLifeCycleHooks(hooks); }
    static int slotWithFlags(const AI_Town& town, uint8_t flags) {
        for (size_t i = 0; i < town.nodes.size(); ++i)
            if (town.nodes[i].flags == flags) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(DeliveryDemoTest, TheStartPlacesPresents) {
    // One place each for fuel, a semitrailer, a mission and a parked car;
    // none is left for a container. The two road works count as parked cars.
    const auto& counts = simulationState().presentCounts;
    EXPECT_EQ(counts[kPresentFuel], 1);
    EXPECT_EQ(counts[kPresentContainers], 0);
    EXPECT_EQ(counts[kPresentSemitrailers], 1);
    EXPECT_EQ(counts[kPresentMissions], 1);
    EXPECT_EQ(counts[kPresentParked], 3);
    EXPECT_EQ(presentList().size(), 6u);
}

TEST_F(DeliveryDemoTest, ATruckerCarriesMachinesFromEastToWest) {
    const TownId east = findTown(QvIndex(2)), west = findTown(QvIndex(1));
    AI_Town& bb = townAt(east);
    ASSERT_EQ(bb.name(), "TOWN_BB");
    const int entry = slotWithFlags(bb, 0);
    ASSERT_GE(entry, 0);
    const MerchandiseId machines = findMerchandiseClass(makeIdentifier("MACHINES"));
    auto offer = std::make_unique<TownOrder>();
    offer->merchandise = machines;
    offer->destinationTown = west;
    offer->expiryTime = aiTime() + 300.0;
    setTownOrderDeliveryFromTowns(*offer, east);
    const double deliveryTime = offer->deliveryTime;
    bb.nodes[static_cast<size_t>(entry)].order = std::move(offer);

    AI_Player& trucker = addPlayer("trucker");
    trucker.kind = kKindAI;
    trucker.messageOpen = 1;
    trucker.truck = std::make_unique<VehicleInstance>();
    trucker.truck->model = findVehicleModelOfKind(testkit::kSimWorldTruckerLorryTech, 2);
    trucker.setPosition(PositionId(bb.nodes[static_cast<size_t>(entry)].node));

    double quantity = 1.0;
    int orderId = -1;
    ASSERT_EQ(loadOrder(trucker.selfId, bb.engineIndex, entry, quantity, orderId), 0);
    ASSERT_EQ(orderId, 0);
    const AI_Order& load = trucker.truck->cargo[0];
    EXPECT_EQ(load.destinationTown, west);
    EXPECT_EQ(load.deadline, aiTime() + deliveryTime);
    EXPECT_NE(trucker.flags & kPlayerBoundForTownAA, 0u);

    sendForClosestOrder(trucker.selfId);
    EXPECT_EQ(trucker.state, kStateCarryingOrder);
    ASSERT_FALSE(trucker.route.empty());
    const NodeId arrival = trucker.route.back().node;
    EXPECT_EQ(nodeAt(arrival).name(), "aa_unload");

    trucker.setPosition(PositionId(arrival));
    const double price = load.price;
    const AI_Town& aa = townAt(west);
    quantity = -1.0;
    ASSERT_EQ(
        loadOrder(trucker.selfId, aa.engineIndex, slotWithFlags(aa, kTownNodeUnload), quantity, orderId), 0);
    EXPECT_TRUE(trucker.truck->cargo.empty());
    EXPECT_EQ(trucker.flags & kPlayerBoundForTownAA, 0u);
    // An intact load paid at its price: no town bonus for a trucker outside
    // the competition.
    EXPECT_DOUBLE_EQ(trucker.money, price);
    EXPECT_NEAR(price, kPinnedPayment, 0.01);
    ASSERT_EQ(link.reports, 1);
    EXPECT_DOUBLE_EQ(link.last.total, price);
    EXPECT_EQ(link.last.price, price);
    EXPECT_EQ(link.last.loss, 0.0);
    EXPECT_EQ(link.last.integrity, 1.0);
    EXPECT_EQ(link.last.licences, 0);
    EXPECT_GE(link.last.licenceTime, 360.0);
    EXPECT_LT(link.last.licenceTime, 720.0);
}

}  // namespace
