// Parking places: the start marks, the stock of every slot, the slot search
// and the truckers who park there to be hired.
#include "ai/rules/parking_places.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/rules/hiring.h"
#include "ai/rules/player_removal.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/rules/town_links.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/game_config.h"
#include "ai/world/parking_records.h"
#include "scheme/scheme_string.h"

namespace {

// Nodes t0..t3 lie 100 m apart along x.
class ParkingTest : public PlayersWorldTest {
protected:
    // The driver is put 10 km from t0, so the distance asked of a slot is met unless a test moves
    // the driver closer.
    void SetUp() override {
        PlayersWorldTest::SetUp();
        linkTownNodes();
        cycleTimes().livePlayer = dvector3(-10000.0, 0.0, 0.0);
    }
    void TearDown() override {
        worldTables().parkings.clear();
        // The configuration outlives a single test, so the number of hirelings wanted is put back
        // to its default here.
        keptConfiguration() = KeptConfiguration();
        PlayersWorldTest::TearDown();
    }
    // A place whose slots stand at the named nodes, with those slot flags.
    AI_Parking& place(std::vector<const char*> nodes, std::vector<uint32_t> flags = {}) {
        // The table owns the place through a pointer, so the reference returned stays good when a
        // test adds a second place. The index of a place is the order in which it was made,
        // starting at 0, and the tests compare parkingId and the search result with that index.
        auto parking = std::make_unique<AI_Parking>();
        for (size_t i = 0; i < nodes.size(); ++i) {
            ParkingSlot slot;
            slot.node = node(nodes[i]);
            // Slots beyond the end of the flags list get no flags, which makes them slots for new
            // vehicles.
            slot.flags = i < flags.size() ? flags[i] : 0u;
            parking->slots.push_back(slot);
        }
        worldTables().parkings.push_back(std::move(parking));
        return *worldTables().parkings.back();
    }
    // Player 99 is only a mark that the slot is taken. The occupant and the count of occupied
    // slots are separate fields, and the search uses both: the count to choose the place and the
    // occupants to choose the slot in it.
    static void occupy(AI_Parking& parking, size_t slot) {
        parking.slots[slot].occupant = PlayerId{99, 0};
        ++parking.occupiedSlots;
    }
    ParkingData& category(int c) { return simulationState().saleCategories[size_t(c)]; }
    // The place and slot the search gives for the category.
    std::pair<int, int> search(int c, double distance = 0.0) {
        // The slot comes back through the first argument. It starts at -1 so that a slot the
        // search did not set is not mistaken for slot 0.
        int slot = -1;
        const int parking = findAppropriateParkingPlace(slot, category(c), distance);
        return {parking, slot};
    }
    AI_Player& idleTrucker(const char* name, const char* at = "t2") {
        AI_Player& p = driver(name, kLorry);
        p.setPosition(PositionId(node(at)));
        return p;
    }
};

// Slots are numbered within their place and not by node: slot 0 is at x = 0, slot 1 at 100 and
// slot 2 at 300.
TEST_F(ParkingTest, TheFreeSlotFarthestFromTheOccupiedOnes) {
    AI_Parking& p = place({"t0", "t1", "t3"});
    // None occupied: every spacing is 1,000,000 and the last slot wins.
    EXPECT_EQ(search(kSaleNew), std::make_pair(0, 2));
    occupy(p, 2);
    // With t3 taken, t0 is 300 m from it and t1 only 200 m, so slot 0 wins.
    EXPECT_EQ(search(kSaleNew), std::make_pair(0, 0));
    p.slots[2].occupant = noPlayer();
    occupy(p, 1);
    // t3 lies 200 m from the middle slot, t0 only 100 m.
    EXPECT_EQ(search(kSaleNew), std::make_pair(0, 2));
}

// The driver stands at t3, inside the second place, yet the first is chosen while both are empty.
// Nearness to the driver does not break a tie, only the order in the table does. The occupied
// counts then go 1 to 0, 1 to 1 and 2 to 2, which gives place 1, place 0 and none.
TEST_F(ParkingTest, ThePlaceWithFewestOccupiedSlotsTheEarlierOfEquals) {
    AI_Parking& far = place({"t0", "t1"});
    AI_Parking& near = place({"t2", "t3"});
    cycleTimes().livePlayer = dvector3(300.0, 0.0, 0.0);
    EXPECT_EQ(search(kSaleNew).first, 0);
    occupy(far, 0);
    EXPECT_EQ(search(kSaleNew).first, 1);
    occupy(near, 0);
    EXPECT_EQ(search(kSaleNew).first, 0);
    // A full place is never chosen; with every slot taken there is none.
    occupy(far, 1);
    occupy(near, 1);
    EXPECT_EQ(search(kSaleNew).first, -1);
}

// The distance is a lower bound that includes its own value: at 700.0 m a slot passes for 700.0,
// at 699.9 m it does not, and a bound of 0 accepts a slot right under the driver. A slot's flags
// must also fit the category exactly. A slot without flags takes only new vehicles, and a delivery
// point does not take them.
TEST_F(ParkingTest, SlotsTakeTheirSaleCategoryAtADistanceFromTheDriver) {
    struct Case {
        uint32_t slotFlags;
        int category;
        double driverX;  // the slot stands at x = 0
        double distance;
        bool found;
    };
    const Case cases[] = {
        {0, kSaleNew, 700.0, 700.0, true},
        {0, kSaleNew, 699.9, 700.0, false},
        {0, kSaleNew, 0.0, 0.0, true},
        {kSlotUsedVehicles, kSaleNew, 1000.0, 0.0, false},
        {kSlotUsedVehicles, kSaleUsed, 1000.0, 0.0, true},
        {kSlotStolenVehicles, kSaleStolen, 1000.0, 0.0, true},
        {kSlotStolenVehicles, kSaleUsed, 1000.0, 0.0, false},
        {kSlotDeliveryPoint, kSaleNew, 1000.0, 0.0, false},
        {0, kSaleUsed, 1000.0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slotFlags) + " " + std::to_string(c.category) + " " +
                     std::to_string(c.driverX));
        // Each case needs its place to be number 0, since that is the index the search is expected
        // to give.
        worldTables().parkings.clear();
        place({"t0"}, {c.slotFlags});
        cycleTimes().livePlayer = dvector3(c.driverX, 0.0, 0.0);
        EXPECT_EQ(search(c.category, c.distance).first, c.found ? 0 : -1);
    }
}

// A marked node holds the index of its place in townLink[1], the value of the place in townLink[2]
// and the slot number in townLink[3]. For t3 that is place 0, value 7 and slot 1. A node without a
// slot has -1 as its place.
TEST_F(ParkingTest, ParkingNodesAreMarkedOnce) {
    AI_Parking& p = place({"t1", "t3"});
    p.value = 7;
    assignParkingNodes();
    const AI_Node& t3 = nodeAt(node("t3"));
    EXPECT_TRUE(t3.flags & kNodeParkingSlot);
    EXPECT_EQ(t3.townLink[1], 0);
    EXPECT_EQ(t3.townLink[2], 7);
    EXPECT_EQ(t3.townLink[3], 1);
    EXPECT_EQ(nodeAt(node("t0")).townLink[1], -1);
    // Marking again starts afresh.
    assignParkingNodes();
    // Two slots on one node end the program, so the second run passes only because the marks of
    // the first are cleared before the nodes are marked again.
    EXPECT_EQ(t3.townLink[1], 0);
}

// The mark comes from the merchandise list of the town. No town of the fixture deals in petrol at
// first, so the first run marks none, and after petrol is added to town 2 that town gets the flag
// while town 0 stays without it.
TEST_F(ParkingTest, TownsDealingInFuelAreMarked) {
    markTownsDealingFlaggedGoods();
    for (const auto& town : worldTables().towns) EXPECT_EQ(town->flags & kTownDealsFlaggedGoods, 0);
    worldTables().towns[2]->merchandise.push_back(kPetrol);
    markTownsDealingFlaggedGoods();
    EXPECT_EQ(worldTables().towns[2]->flags & kTownDealsFlaggedGoods, kTownDealsFlaggedGoods);
    EXPECT_EQ(worldTables().towns[0]->flags & kTownDealsFlaggedGoods, 0);
}

// Both slots are free, so the same search rule applies as for dealers and the last slot, number 1
// at t1, is taken. The slot is reserved as soon as the trucker sets out: occupant, slot flag and
// both counts are set while the route to t1 is still ahead of it.
TEST_F(ParkingTest, AHirelingParksInAFreeSlot) {
    AI_Parking& p = place({"t0", "t1"});
    AI_Player& t = idleTrucker("hireling");
    EXPECT_TRUE(isIdleHireableTrucker(t.selfId));
    goHireIt(t.selfId);
    EXPECT_FALSE(isIdleHireableTrucker(t.selfId));
    EXPECT_EQ(t.state, kStateForHire);
    EXPECT_EQ(simulationState().hiredCount, 1);
    EXPECT_EQ(t.parkingId, 0);
    EXPECT_EQ(t.parkingSlot, 1);
    EXPECT_EQ(p.slots[1].occupant, t.selfId);
    EXPECT_EQ(p.slots[1].flags, kSlotTruckerForHireHere);
    EXPECT_EQ(p.occupiedSlots, 1);
    ASSERT_FALSE(t.route.empty());
    EXPECT_EQ(t.route.back().node, node("t1"));

    // Removed, it frees its slot and the hire count.
    killPlayer(t.selfId);
    EXPECT_EQ(p.slots[1].occupant, noPlayer());
    EXPECT_EQ(p.slots[1].flags, 0u);
    EXPECT_EQ(p.occupiedSlots, 0);
    EXPECT_EQ(simulationState().hiredCount, 0);
}

// Both players carry the parked and hiring place flags, and kPlayerWaiting alone decides who keeps
// them. The navigable flag of the driving player shows that the other flags are not touched.
TEST_F(ParkingTest, AtTheStartOnlyWaitingPlayersKeepTheirSlotFlags) {
    AI_Player& waiting = idleTrucker("waiting");
    waiting.flags |= kPlayerWaiting | kPlayerParked | kPlayerAtHiringPlace;
    AI_Player& driving = idleTrucker("driving");
    driving.flags |= kPlayerParked | kPlayerAtHiringPlace | kPlayerNavigable;
    clearPlayerStartFlags();
    EXPECT_EQ(waiting.flags & (kPlayerParked | kPlayerAtHiringPlace), kPlayerParked | kPlayerAtHiringPlace);
    EXPECT_EQ(driving.flags & (kPlayerParked | kPlayerAtHiringPlace | kPlayerNavigable), kPlayerNavigable);
}

TEST_F(ParkingTest, ALoadedGameCountsItsWaitingSellersAndHirelingsAnew) {
    SimulationState& s = simulationState();
    // The waiting flag is what separates a player standing in its slot from one still on the way
    // there. Sellers are counted in the category they point to, hirelings by their state, as they
    // have no category.
    const auto player = [this](const char* name, int32_t state, bool waits, ParkingData* category) {
        AI_Player& p = idleTrucker(name);
        p.state = state;
        if (waits) p.flags |= kPlayerWaiting;
        p.saleCategory = category;
    };
    player("new dealer", kStateForSale, true, &s.saleCategories[kSaleNew]);
    player("used dealer", kStateForSale, true, &s.saleCategories[kSaleUsed]);
    player("arriving dealer", kStateForSale, false, &s.saleCategories[kSaleUsed]);
    player("hireling", kStateForHire, true, nullptr);
    player("arriving hireling", kStateForHire, false, nullptr);
    // These old values must be replaced and not added to: the stolen category falls from 3 to 0,
    // and the hirelings from 2 to 1.
    s.saleCategories[kSaleStolen].waiting = 3;  // left from before: counted anew
    s.hiredWaitingCount = 2;
    countWaitingSellers();
    EXPECT_EQ(s.saleCategories[kSaleNew].waiting, 1);
    EXPECT_EQ(s.saleCategories[kSaleUsed].waiting, 1);
    EXPECT_EQ(s.saleCategories[kSaleStolen].waiting, 0);
    EXPECT_EQ(s.hiredWaitingCount, 1);
}

// When the search finds no slot, nothing of the hire may remain: the state, the hire count and
// parkingId stay as for a trucker not for hire. The route shows that the trucker was still given
// somewhere to go.
TEST_F(ParkingTest, WithNoFreeSlotTheTruckerLooksForAnOrder) {
    AI_Parking& p = place({"t0"});
    occupy(p, 0);
    AI_Player& t = idleTrucker("hireling");
    goHireIt(t.selfId);
    EXPECT_NE(t.state, kStateForHire);
    EXPECT_EQ(simulationState().hiredCount, 0);
    EXPECT_EQ(t.parkingId, -1);
    EXPECT_FALSE(t.route.empty());
}

// A trucker goes to be hired only when more hirelings are wanted than there are, it has no
// employer and the game is not in a race mode. Each of the other rows breaks one of these
// conditions.
TEST_F(ParkingTest, TheNextErrandOfAnIdleTrucker) {
    struct Case {
        const char* what;
        int carsForHire;
        int gameMode;
        bool hireable;
        bool toHire;
    };
    const Case cases[] = {
        {"no hirelings wanted", 0, 0, true, false},
        {"one wanted", 1, 0, true, true},
        {"employed", 1, 0, false, false},
        {"races", 1, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearPlayers();
        worldTables().parkings.clear();
        // The hire made in one case would otherwise count towards the one wanted in the next, so
        // players, places and count all start empty.
        simulationState().hiredCount = 0;
        place({"t0"});
        keptConfiguration().carsForHire = c.carsForHire;
        aiStartState().gameMode = c.gameMode;
        AI_Player& t = idleTrucker("idle");
        if (!c.hireable) t.employer.player = idleTrucker("boss").selfId;
        sendForSomething(t.selfId);
        EXPECT_EQ(t.state == kStateForHire, c.toHire);
        EXPECT_EQ(simulationState().hiredCount, c.toHire ? 1 : 0);
        // In the race mode only the state and the count are checked, and nothing is said about a
        // route.
        if (c.gameMode == 0) {
            EXPECT_FALSE(t.route.empty());
        }
        aiStartState().gameMode = 0;
    }
}

// goHireIt only reserves the slot and sends the trucker off. The lines after it set by hand what
// holds once the trucker stands there: no timeout, the two flags and one waiting hireling.
TEST_F(ParkingTest, EndingAHireFreesTheSlotAndSendsTheTruckerOn) {
    AI_Parking& p = place({"t0"});
    AI_Player& t = idleTrucker("hireling");
    goHireIt(t.selfId);
    t.setTimeoutNever();
    t.flags |= kPlayerAtHiringPlace | kPlayerParked;
    simulationState().hiredWaitingCount = 1;
    EXPECT_EQ(cancelSellingOrHiring(t.selfId), 0);
    EXPECT_EQ(t.state, kStateFree);
    EXPECT_EQ(t.flags & (kPlayerAtHiringPlace | kPlayerParked), 0u);
    EXPECT_EQ(simulationState().hiredCount, 0);
    EXPECT_EQ(simulationState().hiredWaitingCount, 0);
    EXPECT_EQ(p.occupiedSlots, 0);
    EXPECT_EQ(t.parkingId, -1);
    EXPECT_FALSE(t.route.empty());
    // The timeout was set to never, so a wake time 20 after the present shows that the cancel
    // itself woke the trucker. Without that it would stay asleep with its new route.
    EXPECT_DOUBLE_EQ(t.wakeTime, aiTime() + 20.0);
}

// The dealer is set up by hand with every record that must agree: its own state and slot, the
// occupant, flags and count of the place, and the placed and waiting counts of its category.
TEST_F(ParkingTest, ADealerIsOnlyReleasedByItsOwnCancel) {
    AI_Parking& p = place({"t0"});
    AI_Player& dealer = idleTrucker("dealer", "t0");
    dealer.kind = kKindDealer;
    dealer.state = kStateForSale;
    dealer.saleCategory = &category(kSaleNew);
    dealer.parkingId = 0;
    dealer.parkingSlot = 0;
    dealer.setTimeoutNever();
    p.slots[0].occupant = dealer.selfId;
    p.slots[0].flags = kSlotDealerHere;
    p.occupiedSlots = 1;
    category(kSaleNew).placed = 1;
    category(kSaleNew).waiting = 1;
    // The general cancel must leave a dealer for sale as it is. Only cancelSellingDealer undoes
    // the sale, and it clears the slot, both category counts and the pointer to the category.
    cancelSellingOrHiring(dealer.selfId);
    EXPECT_EQ(dealer.state, kStateForSale);
    EXPECT_EQ(cancelSellingDealer(dealer.selfId), 0);
    EXPECT_EQ(dealer.state, kStateFree);
    EXPECT_EQ(category(kSaleNew).placed, 0);
    EXPECT_EQ(category(kSaleNew).waiting, 0);
    EXPECT_EQ(p.slots[0].occupant, noPlayer());
    EXPECT_EQ(p.slots[0].flags, 0u);
    EXPECT_EQ(dealer.saleCategory, nullptr);
}

using ParkingDeathTest = ParkingTest;

// Each fault runs in a child process, so what it changes is not seen by the lines after it. The
// faults are two slots on one node, a trucker with cargo aboard going for hire, and a search for
// category 3.
TEST_F(ParkingDeathTest, FaultsThatEndTheProgram) {
    place({"t1", "t1"});
    EXPECT_DEATH(assignParkingNodes(), "");
    AI_Player& loaded = idleTrucker("loaded");
    loaded.truck->cargo.emplace_back();
    EXPECT_DEATH(goHireIt(loaded.selfId), "");
    ParkingData odd;
    odd.category = 3;
    int slot = 0;
    EXPECT_DEATH(findAppropriateParkingPlace(slot, odd, 0.0), "");
}

// The stock: models A1 and A2 share a tech name; "bmw_m5_1" is stocked by
// its name, "other" is not; C is a trucker model priced far from the rest.
class StockTest : public ParkingTest {
protected:
    // The models get the indexes 0 to 4 in the order added, and the expected lists below use those
    // numbers: A1 is 0, bmw_m5_1 is 1, other is 2, A2 is 3 and C is 4.
    void SetUp() override {
        ParkingTest::SetUp();
        auto& models = worldTables().vehicleModels;
        models.clear();
        add("A1", "A", kKindAI, 10000.0);
        add("bmw_m5_1", "B", kKindDumb, 18000.0);
        add("other", "O", kKindDumb, 18000.0);
        add("A2", "A", kKindAI, 30000.0);
        add("C", "C", kKindAI, 50000.0);
    }
    void add(const char* name, const char* tech, int32_t kind, double price) {
        auto m = std::make_unique<VehicleModel>();
        m->index = VehicleId(static_cast<int32_t>(worldTables().vehicleModels.size()));
        m->id = makeIdentifier(name);
        m->techName = tech;
        m->playerKind = kind;
        m->price = price;
        worldTables().vehicleModels.push_back(std::move(m));
    }
    // The same draws made apart from the rule.
    static std::vector<VehicleId> expectedStock(std::vector<VehicleId> left, double level,
                                                SubtractiveRandom& r) {
        std::vector<VehicleId> out;
        // Level 4 aims at a price of about 18182, level 1.5 at about 6818.
        const double target = level * 50000.0 / 11.0;
        // The level may be a fraction: 1.5 allows draws 0 and 1, so two groups, and level 0 allows
        // none.
        for (int n = 0; !left.empty() && n < level; ++n) {
            double total = 0.0;
            std::vector<double> w;
            // The closer the price is to the target, the greater the weight. At level 4, B is 182
            // away and weighs 1/1182, while A1 is 8182 away and weighs 1/9182, so B is nearly
            // eight times as likely. The added 1000 keeps an exact match from dividing by zero.
            for (VehicleId m : left) {
                w.push_back(
                    1.0 / (std::fabs(worldTables().vehicleModels[size_t(m.value)]->price - target) + 1000.0));
                total += w.back();
            }
            size_t chosen = 0;
            // A single model left is taken without a draw. This matters because the generator
            // states are compared at the end.
            if (left.size() > 1) {
                const double f = r(1000000) * total * 0.000001;
                double s = 0.0;
                while (chosen + 1 < left.size() && !(s <= f && f <= s + w[chosen])) s += w[chosen++];
            }
            const std::string tech = worldTables().vehicleModels[size_t(left[chosen].value)]->techName;
            // One draw takes every model with the chosen tech name, in list order, so A1 and A2
            // always enter a slot together. After an erase the index stays, as the next model has
            // moved into its place.
            for (size_t i = 0; i < left.size();) {
                if (worldTables().vehicleModels[size_t(left[i].value)]->techName == tech) {
                    out.push_back(left[i]);
                    left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
                } else {
                    ++i;
                }
            }
        }
        return out;
    }
};

// Trucker models are stocked by their kind, traffic models only by name, so index 2 is the one
// left out.
TEST_F(StockTest, TheStockableModels) {
    EXPECT_EQ(stockableModels(),
              (std::vector<VehicleId>{VehicleId(0), VehicleId(1), VehicleId(3), VehicleId(4)}));
}

TEST_F(StockTest, SlotsAreStockedByGroupsNearTheirPriceLevel) {
    AI_Parking& four = place({"t0", "t1"});
    AI_Parking& two = place({"t2"});
    two.level = 1.5;
    AI_Parking& none = place({"t3"});
    none.level = 0.0;
    // This is a copy, so working out the expected stock does not advance the world's own
    // generator.
    SubtractiveRandom r = worldRandom();
    const std::vector<VehicleId> stock = stockableModels();
    // The draws must be made in the same order as the rule makes them: place by place, slot by
    // slot. The first place keeps the level it was made with, which is expected to be 4.
    const std::vector<VehicleId> first = expectedStock(stock, 4.0, r);
    const std::vector<VehicleId> second = expectedStock(stock, 4.0, r);
    const std::vector<VehicleId> third = expectedStock(stock, 1.5, r);
    stockParkingPlaces();
    EXPECT_EQ(four.slots[0].assortment, first);
    EXPECT_EQ(four.slots[1].assortment, second);
    EXPECT_EQ(two.slots[0].assortment, third);
    EXPECT_TRUE(none.slots[0].assortment.empty());
    // Equal states mean that the rule made exactly these draws, and none for the place of level 0.
    EXPECT_EQ(worldRandom().words(), r.words());
    // Level 4 takes every group; level 1.5 two of them.
    EXPECT_EQ(first.size(), 4u);
    // Two of the three groups hold two models if they are B and C, and three if A is among them.
    EXPECT_LT(third.size(), 4u);
    EXPECT_GE(third.size(), 2u);
}

// With no places the empty model table does no harm. The same call ends the program once there is
// a slot to fill.
TEST_F(StockTest, NothingToStockEndsTheProgramOnlyWithSlotsToFill) {
    worldTables().vehicleModels.clear();
    stockParkingPlaces();
    place({"t0"});
    EXPECT_DEATH(stockParkingPlaces(), "");
}

}  // namespace
