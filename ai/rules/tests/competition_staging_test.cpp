// Staging a delivery competition on a long road: rivals spread ahead of
// the driver, rivals placed around a driver far from his loading point,
// and cargo that starts no competition.
#include "ai/rules/competition_staging.h"

#include <gtest/gtest.h>

#include "ai/rules/competition.h"
#include "ai/rules/tests/contest_fixture.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"

namespace {

// Towns A, B and C at t0, t1 and t2, 4 km apart along x.
class StagingTest : public ContestTest {
protected:
    testkit::RoadNetworkBuilder network() const override {
        return testkit::RoadNetworkBuilder::chain(4, 4000.0, "t");
    }
    void SetUp() override {
        ContestTest::SetUp();
        live = &liveDriver();
        live->setPosition(PositionId(node("t0")));
    }
    // The driver's load of coal for town B, taken at t0.
    AI_Order& loadDriver(MerchandiseId goods = kCoal, int kind = kOrderFromTown) {
        AI_Order o;
        o.merchandise = goods;
        o.destinationTown = TownId(1);
        o.source = PositionId(node("t0"));
        o.kind = kind;
        o.quantity = 10.0;
        o.price = 1000.0;
        o.routeLength = 6000.0;
        live->truck->cargo = {o};
        return live->truck->cargo.back();
    }
    AI_Player& idleLorry(const char* name) {
        AI_Player& p = rival(name);
        p.setPosition(PositionId(node("t3")));
        return p;
    }
    static PositionId getPositionIdAt(double x) { return getPositionId(dvector3(x, 0, 0)); }
    AI_Player* live = nullptr;
};

TEST_F(StagingTest, APlacedRivalIsSpreadAheadOfTheDriver) {
    struct Case {
        int placedAhead;
        bool oneAlready;
        double least, most;  // metres from the loading point
    } cases[] = {
        // Past 400 m in steps of 4; then n x 400 and 0 to 132 more.
        {3, true, 400.0 + 400.0, 404.0 + 400.0 + 132.0},
        {3, false, 400.0, 404.0 + 132.0},
        // P = 1: steps of 20 and a random part below 6.
        {1, false, 400.0, 404.0 + 5.0},
    };
    for (const Case& c : cases) {
        resetCompetition();
        SimulationState& s = simulationState();
        s.placedAhead = c.placedAhead;
        s.wantedCompetitors = 7;
        loadDriver();
        if (c.oneAlready) {
            AI_Player& first = rival("first");
            first.setPosition(PositionId(node("t3")));
            first.state = kStateForHire;  // no candidate
            addToCompetition(first.selfId);
        }
        AI_Player& placed = idleLorry("placed");
        provideCompetitionRegular();
        ASSERT_TRUE(placed.competing) << c.placedAhead << c.oneAlready;
        EXPECT_GE(placed.coordinates.x, c.least) << c.placedAhead << c.oneAlready;
        EXPECT_LE(placed.coordinates.x, c.most) << c.placedAhead << c.oneAlready;
        EXPECT_EQ(placed.state, kStateCarryingOrder);
        EXPECT_EQ(placed.flags & kPlayerWaiting, 0u);
        ASSERT_NE(placed.getCargo(), nullptr);
        EXPECT_EQ(placed.getCargo()->destinationTown, TownId(1));
        EXPECT_EQ(placed.route.back().node, node("t1"));
        EXPECT_LT(placed.advancement, 0.0);
        placed.state = kStateForHire;
        removeFromCompetition(placed.selfId);
    }
}

TEST_F(StagingTest, FuelAndFoundGoodsStartNoCompetition) {
    simulationState().wantedCompetitors = 5;
    idleLorry("idle");
    for (auto [goods, kind] :
         {std::pair{kPetrol, int(kOrderFromTown)}, std::pair{kCoal, int(kOrderFromContainer)}}) {
        loadDriver(goods, kind);
        provideCompetitionRegular();
        EXPECT_TRUE(simulationState().competitors.empty());
    }
    // A running competition ends when the driver's cargo stops being an
    // order's.
    loadDriver();
    simulationState().placedAhead = 3;
    provideCompetitionRegular();
    ASSERT_EQ(simulationState().competitors.size(), 1u);
    loadDriver(kPetrol);
    provideCompetitionRegular();
    EXPECT_TRUE(simulationState().competitors.empty());
}

TEST_F(StagingTest, ADriverFarFromHisLoadingPointGetsRivalsAroundHim) {
    SimulationState& s = simulationState();
    s.wantedCompetitors = 4;
    s.placedAhead = 2;
    loadDriver();
    // He has driven 1500 m on from the loading point.
    live->setPosition(getPositionIdAt(1500.0));
    std::vector<AI_Player*> lorries;
    for (const char* name : {"a", "b", "c", "d", "e"}) lorries.push_back(&idleLorry(name));
    provideCompetitionRegular();
    ASSERT_EQ(s.competitors.size(), 4u);
    // Two ahead (about 300 and 150 m), two behind (about 150 and 300 m).
    std::vector<double> offsets;
    for (PlayerId id : s.competitors) offsets.push_back(playerRecord(id).coordinates.x - 1500.0);
    const double bands[] = {300.0, 150.0, -150.0, -300.0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_GE(offsets[i], bands[i] - 10.0) << i;
        EXPECT_LE(offsets[i], bands[i] + 9.0) << i;
    }
}

TEST_F(StagingTest, TheCopyFitsTheRivalsVehicleAndIsPricedByWhatItHolds) {
    const AI_Order& load = loadDriver();
    AI_Player& small = rival("small", kCar);
    giveCopyOfCargo(small.selfId, load);
    ASSERT_EQ(small.truck->cargo.size(), 1u);
    const AI_Order& copy = small.truck->cargo[0];
    EXPECT_GT(copy.quantity, 0.0);
    EXPECT_LT(copy.quantity, load.quantity);
    EXPECT_DOUBLE_EQ(copy.price, load.price * copy.quantity / load.quantity);
    EXPECT_DEATH(giveCopyOfCargo(live->selfId, load), "");
}

}  // namespace
