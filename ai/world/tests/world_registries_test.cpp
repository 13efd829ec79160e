// The world tables: what clearing the world and resetting a game leave,
// finding or creating rooms and modules, numbering and name indexes.
#include "ai/world/world_registries.h"

#include <gtest/gtest.h>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "scheme/scheme_string.h"
#include "testkit/recording_game_link.h"

namespace {

// Checks the shared world state: what clearAIWorld() and startAI() wipe, reset or keep, and how
// rooms, modules, nodes and presents are found afterwards. The tests write straight into the
// global tables and the simulation state, call one of the world functions and read the same
// globals again. Because that state outlives a test, the fixture clears it on both sides of each
// one. A recording game link stands in for the game, so a test can also tell that no call was made
// to it.
class RegistriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        installGameLink(&link);
        clearTasks();
        clearAIWorld();
    }
    void TearDown() override {
        clearTasks();
        clearAIWorld();
        // clearAIWorld() keeps the identities, so they have to be emptied separately or they would
        // stay for the next test.
        worldTables().identities.clear();
        // The link is a member of the fixture and dies with it, so the global pointer is taken
        // back, and only after the clearing that may still use it.
        installGameLink(nullptr);
    }
    testkit::RecordingGameLink link;
};

TEST(NamedObject, Names) {
    NamedObject o;
    EXPECT_FALSE(o.hasName());
    EXPECT_EQ(o.nameOrNull(), nullptr);
    o.setName("x");
    EXPECT_STREQ(o.nameOrNull(), "x");
    // A null C string takes the name away: name() then reads as empty text while nameOrNull()
    // gives null.
    o.setName(static_cast<const char*>(nullptr));
    EXPECT_EQ(o.name(), "");
    EXPECT_EQ(o.nameOrNull(), nullptr);
}

TEST_F(RegistriesTest, ClearingTheWorld) {
    worldTables().vehicleModels.push_back(std::make_unique<VehicleModel>());
    worldTables().merchandise.push_back(std::make_unique<MerchandiseRecord>());
    worldTables().resources.push_back(std::make_unique<ResourceRecord>());
    worldTables().identities.push_back(std::make_unique<IdentityRecord>());
    findOrCreateRoom("r");
    findOrCreateModule("m");
    // Set by hand so that the false expected below can only come from the clearing.
    aiStartState().started = true;
    clearAIWorld();
    EXPECT_FALSE(aiStartState().started);
    EXPECT_TRUE(worldTables().vehicleModels.empty());
    EXPECT_TRUE(worldTables().merchandise.empty());
    EXPECT_TRUE(worldTables().resources.empty());
    EXPECT_TRUE(roadNetwork().rooms.empty());
    EXPECT_TRUE(roadNetwork().modules.empty());
    // The name index has to go together with the rooms: a name left in it would give the number of
    // a room that is no longer in the table.
    EXPECT_EQ(roadNetwork().roomNames.size(), 0u);
    // The identities are read with the messages and kept until the next load.
    EXPECT_EQ(worldTables().identities.size(), 1u);

    const auto& names = kindNames();
    const std::pair<int, const char*> named[] = {{1, "LIVE"}, {2, "AI"},    {5, "POLICE"}, {6, "MAFIA"},
                                                 {7, "DUMB"}, {8, "GHOST"}, {9, "DEALER"}};
    int withName = 0;
    // Checks the seven names at their kinds; the count that follows makes sure that every other
    // kind has a null entry, which code printing a kind must expect.
    for (const auto& [kind, name] : named) EXPECT_STREQ(names[static_cast<size_t>(kind)], name);
    for (const char* n : names) withName += n != nullptr;
    EXPECT_EQ(withName, 7);
    EXPECT_EQ(defaultDriverName(), "DRIVER");
}

// Every value is first moved away from its default, so that a field startAI() forgets shows up as
// a failure. A new field of the simulation state needs a line both before and after the call.
TEST_F(RegistriesTest, ANewGameStartsFromTheDefaults) {
    // The reference is used again after startAI(), so the state must be reset in place and not
    // replaced by another object.
    SimulationState& s = simulationState();
    s.startMoney = 1.0;
    s.playerCounts[2] = 99;
    s.playerDescriptions[2] = makeIdentifier("trucker");
    s.uniqueNameCounter = 17;
    s.drivingStartPending = false;
    s.saleCategories[1].placed = 4;
    s.hiredCount = 3;
    s.placedAhead = 9;
    s.racers.push_back(noPlayer());
    s.competitors.push_back(noPlayer());
    s.finishers = 2;
    s.raceAnnouncementTime = 5.0;
    s.fuelPresentTarget = 7;
    s.presentCounts[3] = 2;
    s.modelCounters[8] = 6;
    s.companies = 2;
    s.logoSlots[3] = kLogoTaken;
    s.companyLimit = 2;
    s.raceState = 1;
    s.announcementDelay = 1.0;
    s.loadingDistanceLimit = 150.0;
    s.entitiesLoaded = true;
    s.jam = true;
    s.winThreshold = 1.05;
    WorldTables& t = worldTables();
    t.towns.push_back(std::make_unique<AI_Town>());
    t.parkings.push_back(std::make_unique<AI_Parking>());
    t.services.push_back(std::make_unique<ServiceRecord>());
    t.obstacles.push_back(std::make_unique<ObstacleRecord>());
    t.people.push_back(std::make_unique<PeopleRecord>());
    t.ambushes.push_back(std::make_unique<AI_Ambush>());
    t.identities.push_back(std::make_unique<IdentityRecord>());
    t.identities.back()->useCounts = {3, 4};
    AI_Player& p = addPlayer("p");
    // The player goes away with a message still open, and even that must not lead to a call on the
    // link, as the last check shows.
    p.messageOpen = 1;
    presentList().append(std::make_unique<PresentRecord>());
    // The road network stays; the present's node is free again.
    roadNetwork().nodes.push_back(std::make_unique<AI_Node>());
    AI_Node& taken = *roadNetwork().nodes.back();
    // Two bits are set so that the test can tell clearing the present bit from clearing all the
    // flags.
    taken.flags = kNodeHasPresent | kNodeDestination;

    startAI(nullptr, 0, nullptr);

    EXPECT_EQ(s.startMoney, 40000.0);
    // One count for each player kind: the 99 put in place 2, the AI kind, is back to 8, next to 1
    // live player, 3 police, 3 mafia, 50 ghosts and 150 dealers.
    EXPECT_EQ(s.playerCounts, (std::array<int32_t, kPlayerKindCount>{0, 1, 8, 0, 0, 3, 3, 0, 50, 150, 0, 0}));
    for (const SchemeRef& d : s.playerDescriptions) EXPECT_TRUE(d.isNull());
    EXPECT_EQ(s.uniqueNameCounter, 0u);
    EXPECT_TRUE(s.drivingStartPending);
    for (int i = 0; i < kSaleCategories; ++i) {
        // A category's default is its own place in the array, so filling the array with zeros
        // would not be enough.
        EXPECT_EQ(s.saleCategories[static_cast<size_t>(i)].category, i);
        EXPECT_EQ(s.saleCategories[static_cast<size_t>(i)].placed, 0);
    }
    EXPECT_EQ(s.hiredCount, 0);
    EXPECT_EQ(s.placedAhead, 3);
    EXPECT_TRUE(s.racers.empty());
    EXPECT_TRUE(s.competitors.empty());
    EXPECT_EQ(s.finishers, 0);
    EXPECT_EQ(s.raceAnnouncementTime, DBL_MAX);
    // Fuel has a target of its own: the 7 set above is back to 2, while the other classes stay at
    // 5.
    for (int c = 0; c < kPresentClasses; ++c) EXPECT_EQ(s.presentTarget(c), c == kPresentFuel ? 2 : 5) << c;
    EXPECT_EQ(s.presentCounts, (std::array<int32_t, kPresentClasses>{}));
    EXPECT_EQ(s.modelCounters, (std::array<int32_t, kPlayerKindCount>{}));
    EXPECT_EQ(s.companies, 0);
    EXPECT_EQ(s.logoSlots, (std::array<uint32_t, kLogoSlots>{}));
    EXPECT_EQ(s.companyLimit, 7);
    EXPECT_EQ(s.raceState, 3);
    EXPECT_EQ(s.announcementDelay, 300.0);
    EXPECT_EQ(s.loadingDistanceLimit, 0.0);
    EXPECT_FALSE(s.entitiesLoaded);
    EXPECT_FALSE(s.jam);
    EXPECT_EQ(s.winThreshold, 0.51);
    EXPECT_TRUE(t.towns.empty() && t.parkings.empty() && t.services.empty());
    EXPECT_TRUE(t.obstacles.empty() && t.people.empty() && t.ambushes.empty());
    EXPECT_TRUE(playerList().empty());
    EXPECT_TRUE(presentList().empty());
    EXPECT_EQ(taken.flags, kNodeDestination);
    // The identity record itself survives a new game; only its use counts go from 3 and 4 back to
    // 0.
    EXPECT_EQ(t.identities.back()->useCounts, (std::array<int32_t, 2>{}));
    // Players and presents go silently.
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(RegistriesTest, RoomsAndModulesAreFoundOrCreatedByExactName) {
    AI_Room& r = findOrCreateRoom("Hall");
    EXPECT_EQ(&findOrCreateRoom("Hall"), &r);
    EXPECT_NE(&findOrCreateRoom("hall"), &r);
    // An empty name is found again like any other here, whereas findNodeByName() never matches
    // one.
    EXPECT_EQ(&findOrCreateRoom(""), &findOrCreateRoom(""));
    // The three are "Hall", "hall" and the empty name; the repeated calls added nothing.
    EXPECT_EQ(roadNetwork().rooms.size(), 3u);
    // Two rooms were added since r was taken, so a room must keep its address while the table
    // grows.
    EXPECT_EQ(r.index, RoomId(0));
    AI_Module& m = findOrCreateModule("M");
    EXPECT_EQ(&findOrCreateModule("M"), &m);
    EXPECT_EQ(roadNetwork().modules.size(), 1u);
    EXPECT_EQ(m.roadLength, 0.0);
    EXPECT_TRUE(r.curves.empty() && r.roads.empty() && r.moduleName.empty());
}

TEST_F(RegistriesTest, NumbersAndNameIndexesFollowTheTables) {
    RoadNetwork& n = roadNetwork();
    for (const char* name : {"b", "a", "b", ""}) {
        // Nodes put straight into the table get their numbers and their index entries from the two
        // calls below, so both are needed after such a change.
        n.nodes.push_back(std::make_unique<AI_Node>());
        n.nodes.back()->setName(name);
    }
    findOrCreateRoom("r0");
    findOrCreateModule("m0");
    renumberRecords();
    rebuildNameIndexes();
    for (size_t i = 0; i < n.nodes.size(); ++i) EXPECT_EQ(n.nodes[i]->index, NodeId(static_cast<int>(i)));
    EXPECT_EQ(findNodeByName("b"), NodeId(0));  // the first of the name
    EXPECT_EQ(findNodeByName("a"), NodeId(1));
    EXPECT_EQ(findNodeByName(""), NodeId());  // no name never matches
    // Case counts in node names, as it does for rooms.
    EXPECT_EQ(findNodeByName("B"), NodeId());
    EXPECT_EQ(n.roomNames.find("r0"), 0);
    EXPECT_EQ(n.moduleNames.find("m0"), 0);
    // Validity is measured against the current table: with four nodes 3 is the last good number.
    EXPECT_TRUE(NodeId(3).isValid());
    EXPECT_FALSE(NodeId(4).isValid());
    EXPECT_FALSE(NodeId(-1).isValid());
}

}  // namespace

// The check answers true for a bad id, so the live present is the one that gives false.
TEST_F(RegistriesTest, APresentIdIsCheckedWithoutAReport) {
    const PresentId live = presentList().append(std::make_unique<PresentRecord>());
    const PresentId gone = presentList().append(std::make_unique<PresentRecord>());
    // All three are appended before the erase, so none of them can take over the freed slot and
    // blur the cases.
    const PresentId unmarked = presentList().append(std::make_unique<PresentRecord>());
    presentList().erase(gone);
    // The record stays in the list and find() still reaches it, but without its marker the id
    // counts as bad.
    presentList().find(unmarked)->marker = 0;

    EXPECT_FALSE(checkPresentId(live));
    EXPECT_TRUE(checkPresentId(gone));
    EXPECT_TRUE(checkPresentId(unmarked));
    EXPECT_TRUE(checkPresentId(noPresent()));
    // The slot is in use, but the generation is one too high; the slot alone does not make an id
    // good.
    EXPECT_TRUE(checkPresentId(PresentId{live.slot, live.generation + 1}));
    EXPECT_EQ(&presentRecord(live), presentList().find(live));
}
