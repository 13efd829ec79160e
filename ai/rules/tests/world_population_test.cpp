// The regular game's population and the players' consistency check.
#include "ai/rules/world_population.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/rules/ai_rules.h"
#include "ai/rules/multiplayer.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/population_hooks.h"
#include "ai/rules/tests/players_fixture.h"
#include "ai/rules/town_links.h"
#include "ai/world/game_config.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/route_requests.h"

namespace {

// Populates a small road world as the regular game does and checks who is made, where they start
// and where they are sent. SetUp writes the wanted numbers and the live driver's truck and start
// into the shared state; populateWorld or createPlayersRegular then fills the player list up to
// those numbers. Hiring, stocking and network hand-over go through installed hooks, which the
// tests replace by small recorders and take out again after the call. The consistency checks at
// the end stop the process, so they run as death tests and are judged by the log.
class PopulationTest : public PlayersWorldTest {
protected:
    void SetUp() override {
        PlayersWorldTest::SetUp();
        linkTownNodes();
        // The live driver's truck is found by this technical name, so it must equal liveTruckModel
        // below.
        worldTables().vehicleModels[size_t(kLorry.value)]->techName = "lorry";
        keptConfiguration().liveTruckModel = "lorry";
        keptConfiguration().liveTruckKind = 0;
        keptConfiguration().startPosition = dvector3(150.0, 0.0, 0.0);
        // These are wanted numbers, not counts of what exists: one live driver and two truckers,
        // three players in all.
        simulationState().playerCounts = {};
        simulationState().playerCounts[kKindLive] = 1;
        simulationState().playerCounts[kKindAI] = 2;
    }
    void TearDown() override {
        // The kept configuration is shared beyond one test, so it is put back to its defaults.
        keptConfiguration() = KeptConfiguration();
        PlayersWorldTest::TearDown();
    }
};

TEST_F(PopulationTest, TheDriverStartsWhereTheGameSaysAndTruckersAreSentOn) {
    populateWorld();
    EXPECT_EQ(createdPlayers(kKindLive), 1);
    EXPECT_EQ(createdPlayers(kKindAI), 2);
    const AI_Player& live = playerRecord(getLivePlayer());
    EXPECT_TRUE(live.flags & kPlayerDrivenByGame);
    EXPECT_NEAR(live.coordinates.x, 150.0, 1e-6);
    // The orientation carries the position too, and element 9 must agree with the x coordinate of
    // the start.
    EXPECT_EQ(live.orientation[9], 150.0);
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.kind == kKindAI) {
            // A trucker must leave creation with a route, or it would have nowhere to drive.
            EXPECT_FALSE(p.route.empty());
            EXPECT_EQ(p.rating.value, 2.0);
        }
    }
    EXPECT_TRUE(simulationState().worldPopulated);
    EXPECT_FALSE(simulationState().drivingStartPending);
    // Without the store node the first place drawn is kept, with one
    // warning.
    EXPECT_NE(dir.read("aimsg.log").find(kStoreNodeName), std::string::npos);
    // Refilling: nothing is missing, nothing is made.
    createInitialPlayers();
    EXPECT_EQ(playerList().size(), 3u);
    // Others than the live player are not made when the start says so.
    simulationState().playerCounts[kKindAI] = 3;
    // Three truckers are wanted and two exist, so one is missing; the switch alone keeps the list
    // at three players.
    aiStartState().createOtherPlayers = false;
    createInitialPlayers();
    EXPECT_EQ(playerList().size(), 3u);
}

// Lives outside the test because the hook is a plain function with nowhere else to leave its
// argument. The tests set it to -1, which tells a missing call from the expected distance of 0.
double dealersAskedAt = -1.0;

void recordDealers(double distance) {
    dealersAskedAt = distance;
}

// Parks the trucker at t3, as the hiring rules would send it to a slot.
void hireAtT3(PlayerId id) {
    // The state takes the trucker out of the idle ones, so the next search for a hireling passes
    // it over.
    playerRecord(id).state = kStateForHire;
    // The rule's own duty: the count has to grow with each trucker hired, as the tests compare it
    // with carsForHire.
    ++simulationState().hiredCount;
    addRouteRequest(id, PositionId(findNodeByName("t3")), 1);
}

TEST_F(PopulationTest, ANewGameStocksDealersAndStartsHirelingsAtTheirSlots) {
    // Three truckers against two cars for hire leave one ordinary trucker, so the test can tell
    // the two groups apart.
    simulationState().playerCounts[kKindAI] = 3;
    keptConfiguration().carsForHire = 2;
    PopulationHooks hooks;
    hooks.stockDealers = recordDealers;
    hooks.goHireIt = hireAtT3;
    installPopulationHooks(hooks);
    dealersAskedAt = -1.0;
    populateWorld();
    // The hooks are global, so the empty set goes back in before the checks and no later test
    // calls these recorders.
    installPopulationHooks(PopulationHooks());
    EXPECT_EQ(dealersAskedAt, 0.0);
    EXPECT_EQ(simulationState().hiredCount, 2);
    int hirelings = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (p.state != kStateForHire) continue;
        ++hirelings;
        // A hireling stands at the end of its route from the start; it does not have to drive to
        // its slot first.
        EXPECT_LT(distance(p.coordinates, nodeAt(findNodeByName("t3")).position), 1e-6) << p.name();
    }
    EXPECT_EQ(hirelings, 2);
    EXPECT_TRUE(simulationState().worldPopulated);
}

std::vector<std::string> handedToStations;

void recordStation(PlayerId player) {
    handedToStations.push_back(playerRecord(player).name());
}

TEST_F(PopulationTest, InANetworkGameEveryNewPlayerIsHandedToItsStation) {
    PopulationHooks hooks;
    hooks.sendNewPlayer = recordStation;
    installPopulationHooks(hooks);
    // The list outlives a single test, so names from an earlier run must go first.
    handedToStations.clear();
    aiStartState().networkGame = true;
    createPlayersRegular();
    // Stops the test here if the number is wrong, which also keeps front() off an empty list.
    ASSERT_EQ(handedToStations.size(), 3u);
    EXPECT_EQ(handedToStations.front(), playerRecord(getLivePlayer()).name());
    // A single game keeps every player on this station.
    aiStartState().networkGame = false;
    // One more trucker is wanted than exists, so the second call does make a player. The recorded
    // names still number three, because the hook is not used in a single game.
    simulationState().playerCounts[kKindAI] = 3;
    createPlayersRegular();
    installPopulationHooks(PopulationHooks());
    EXPECT_EQ(createdPlayers(kKindAI), 3);
    EXPECT_EQ(handedToStations.size(), 3u);
}

// Stands in for the network with three stations. The test changes the local id between cases, and
// so plays each station in turn.
struct StationsLink : testkit::RecordingGameLink {
    int32_t local = 10;
    std::vector<int32_t> gateStationIds() override { return {10, 20, 30}; }
    int32_t gateLocalStationId() override { return local; }
};

// In a network game each station makes its own driver at the game's start:
// the station's index is the driver's slot (whose lane the truck takes),
// two slots to a row, each further row 15 m back along the road.
TEST_F(PopulationTest, InANetworkGameEachStationsDriverTakesItsStationsSlotAndRow) {
    simulationState().playerCounts[kKindAI] = 0;
    StationsLink stations;
    // The link is installed by address and the object is local to the test, so the fixture's own
    // link must return before the test ends.
    installGameLink(&stations);
    aiStartState().networkGame = true;
    struct Case {
        int32_t local;
        int slot;
        double fromStart;
    };
    // Station 30 has index 2, so slot 2; with two slots to a row, 2 / 2 = 1 row back, or 15 m.
    // Stations 10 and 20 share the front row at 0 m.
    for (const Case c : {Case{10, 0, 0.0}, Case{20, 1, 0.0}, Case{30, 2, 15.0}}) {
        stations.local = c.local;
        // Must follow the change of the local id and come before the players are made, since the
        // driver's slot derives from the station's index.
        initMultiplayerAI();
        clearPlayers();
        // Both the records and the counts of created players must go, or the wanted live driver
        // would seem to exist already and none would be made.
        simulationState().createdPlayers = {};
        createPlayersRegular();
        const AI_Player& live = playerRecord(getLivePlayer());
        EXPECT_EQ(live.racerSlot, c.slot) << c.local;
        // The absolute value leaves open in which direction along x the rows run back.
        EXPECT_NEAR(std::abs(live.coordinates.x - 150.0), c.fromStart, 1e-6) << c.local;
        EXPECT_NEAR(live.coordinates.y, 0.0, 1e-6) << c.local;
    }
    aiStartState().networkGame = false;
    installGameLink(&link);
}

// Five cars are wanted but there is a single trucker. Once it is hired no idle one remains, and
// the hiring has to end there instead of searching on.
TEST_F(PopulationTest, HirelingsStopWhenNoTruckerIsIdle) {
    simulationState().playerCounts[kKindAI] = 1;
    keptConfiguration().carsForHire = 5;
    PopulationHooks hooks;
    hooks.goHireIt = hireAtT3;
    installPopulationHooks(hooks);
    populateWorld();
    installPopulationHooks(PopulationHooks());
    EXPECT_EQ(simulationState().hiredCount, 1);
}

TEST_F(PopulationTest, FreeStartPlacesAvoidRoadsTheVehiclesSkip) {
    for (auto& road : roadNetwork().roads)
        if (road->index != RoadId(1))
            for (auto& curve : road->curves) curve->flags |= kCurveSkippedBySearch;
    // The place is drawn at random, so the check is repeated; a single draw could hit the open
    // road by chance.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(pickFreeRoadPosition().road, RoadId(1));
}

TEST_F(PopulationTest, AnIdleTruckerIsAFreeTruckerTheSimulationMoves) {
    // The three records differ from one another in one point each: driven by the game, already for
    // hire, and neither. Just the last may be picked.
    AI_Player& busy = driver("busy", kLorry);
    busy.flags |= kPlayerDrivenByGame;
    AI_Player& hiring = driver("hiring", kLorry);
    hiring.state = kStateForHire;
    AI_Player& idle = driver("idle", kLorry);
    SubtractiveRandom random;
    EXPECT_EQ(pickIdleTrucker(firstPlayer(), noPlayer(), random), idle.selfId);
    // The second argument bounds the search, and the player it names can itself be the result.
    EXPECT_EQ(pickIdleTrucker(firstPlayer(), idle.selfId, random), idle.selfId);
}

using PopulationDeathTest = PopulationTest;

// The store node lies on a yard road of its own that no route reaches.
class UnreachableStoreDeathTest : public PopulationTest {
protected:
    testkit::RoadNetworkBuilder network() const override {
        testkit::RoadNetworkBuilder net = testkit::RoadNetworkBuilder::chain(4, 100.0, "t");
        const int store = net.node(kStoreNodeName, {5000.0, 0.0, 0.0});
        const int yard = net.node("yard", {5100.0, 0.0, 0.0});
        // The one road joins the two new nodes to each other and not to the chain, so the store
        // exists but no route leads to it.
        net.road(store, yard);
        return net;
    }
};

TEST_F(UnreachableStoreDeathTest, ATruckerThatCannotReachTheStoreIsReportedByName) {
    // Without the store node the creation would take its other path and merely warn, and the test
    // would prove nothing.
    ASSERT_FALSE(findNodeByName(kStoreNodeName).isNone());
    // Start places are never drawn on the yard road.
    for (auto& curve : roadNetwork().roads.back()->curves) curve->flags |= kCurveSkippedBySearch;
    simulationState().playerCounts[kKindAI] = 1;
    // The call runs in a child process and its exit leaves this one going. The message goes to the
    // log file, hence the empty pattern here and the reading of the log afterwards.
    EXPECT_EXIT(createPlayersRegular(), ::testing::ExitedWithCode(1), "");
    const std::string log = dir.read("aimsg.log");
    EXPECT_NE(log.find("Cannot trace player"), std::string::npos);
    EXPECT_NE(log.find("$$$_"), std::string::npos);
}

TEST_F(PopulationDeathTest, ASellerThatIsNoDealerFailsTheCheck) {
    AI_Player& p = driver("seller", kLorry);
    // An ordinary trucker must pass first, so the failures below come from the changes made to it.
    checkPlayerConsistency();
    p.state = kStateForSale;
    EXPECT_EXIT(checkPlayerConsistency(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 9972"), std::string::npos);
    // The record here is unharmed by the child's exit. The state is set back so that the missing
    // truck is the one thing wrong in the second check.
    p.state = kStateFree;
    p.truck.reset();
    EXPECT_EXIT(checkPlayerConsistency(), ::testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("aimsg.log").find("Internal error 9012"), std::string::npos);
}

}  // namespace
