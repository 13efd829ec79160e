// The simulation's stream of a saved game: a running game saved and loaded
// again, the byte layout of a player body, ambushes and road works, old and
// foreign streams, unknown and damaged chunks.
#include "ai/world/saved_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "ai/rules/saved_state_apply.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_list.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_loader.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/tests/sample_world_fixture.h"
#include "ai/world/world_registries.h"
#include "platform/storage.h"
#include "testkit/damaged_saved_state.h"
#include "testkit/sim_run.h"

namespace {

// Saves the simulation to a byte stream, loads it again and compares, either with a whole SimRun
// or with records placed by hand in the sample world. Most tests take bytes from writeSavedState,
// patch them with the word helpers and give them to parseSavedState, which must refuse them with a
// message, or to reload, which ends in loadAiState. The state lives in global tables, so tests
// overwrite live values between writing and loading; what comes back then came from the stream. A
// test that adds or removes bytes must also correct the length word of every enclosing chunk.
uint32_t wordAt(const std::vector<uint8_t>& b, size_t at) {
    return loadWord(b.data() + at);
}

// Copies the bytes because the doubles of the stream lie at any offset, such as 43 or 131 in a
// player's body, where reading through a double pointer would not be allowed.
double doubleAt(const std::vector<uint8_t>& b, size_t at) {
    double d;
    std::memcpy(&d, b.data() + at, sizeof d);
    return d;
}

// Writes the low byte first over four bytes that are already there. It never makes the vector
// longer, so at + 4 must not pass its end.
void putWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Puts a chunk of an unknown tag at `at`, inside the chunks whose length
// words are at `parents`.
void insertUnknownChunk(std::vector<uint8_t>& b, size_t at, std::initializer_list<size_t> parents) {
    std::vector<uint8_t> chunk;
    {
        // The chunk is finished when the writer goes out of scope, so the inner braces must close
        // before its size is used. The 8-byte header and 5 body bytes make 13, padded to 16.
        ChunkWriter c(chunk, chunkTag("XTRA"));
        chunk.insert(chunk.end(), {1, 2, 3, 4, 5});
    }
    b.insert(b.begin() + static_cast<long>(at), chunk.begin(), chunk.end());
    // The length words are patched after the insertion at their old offsets, so each of them must
    // lie before `at`.
    for (size_t length : parents) putWord(b, length, wordAt(b, length) + static_cast<uint32_t>(chunk.size()));
}

// Fails the test if the bytes are accepted, but returns all the same, so a caller then goes on to
// compare an empty fault.
SavedStateFault parseFault(const std::vector<uint8_t>& bytes) {
    SavedGame game;
    SavedStateFault fault;
    EXPECT_FALSE(parseSavedState(bytes.data(), bytes.size(), game, fault));
    return fault;
}

// Times of the players, as distances to the clock (never kept as never).
std::map<std::string, double> wakeDistances() {
    // The map is keyed by name, so players of the same name would share one entry.
    std::map<std::string, double> out;
    playerList().forEach([&out](PlayerId, const AI_Player& p) {
        // kNever is a mark and not a moment. With the clock taken off it would become an ordinary
        // number that differs from one run to the next.
        out[p.name()] = p.wakeTime == kNever ? kNever : p.wakeTime - aiTime();
    });
    return out;
}

TEST(SavedGameTest, RunningGameLoadsIntoAFreshStartWithTheSameState) {
    platform::Storage storage;
    uint64_t digest = 0;
    std::map<std::string, double> waits;
    size_t players = 0;
    {
        // The run lives in a block of its own because both runs use the same global state.
        // Whatever is compared later must be copied out before the block ends.
        testkit::SimRun run;
        ASSERT_TRUE(run.started());
        run.runFor(90.0);
        ASSERT_TRUE(saveAiState(storage));
        digest = testkit::simStateDigest(true);
        waits = wakeDistances();
        players = playerList().size();
    }
    // Guards against an empty success: with no players the digest and the waits would match
    // without proving anything.
    ASSERT_GT(players, 3u);

    // With the storage given, this run starts from the saved stream and not from a fresh world.
    testkit::SimRun loaded(1.0 / 30.0, 5000.0, &storage);
    ASSERT_TRUE(loaded.started());
    EXPECT_EQ(playerList().size(), players);
    EXPECT_EQ(testkit::simStateDigest(true), digest);
    const std::map<std::string, double> after = wakeDistances();
    ASSERT_EQ(after.size(), waits.size());
    size_t nevers = 0;
    for (const auto& [name, distance] : waits) {
        if (distance == kNever) ++nevers;
        // Wake times are turned into distances on saving and back into clock times on loading, so
        // the last digits may differ.
        EXPECT_NEAR(after.at(name), distance, 1e-6) << name;
    }
    // Makes sure the saved game had a player who never wakes, so that the kNever case was really
    // put to the test.
    EXPECT_GT(nevers, 0u);
    // The loaded game goes on.
    loaded.runFor(5.0);
}

// Streams whose chunks and counts hold together but whose players the first
// cycles would end the game for (a player without its data, its truck or
// its truck's model, a dealer of no kind, a moving trucker without a road)
// are refused by the load's check with what was wrong; the sound stream
// they were made from loads and plays on.
TEST(SavedGameTest, PlayersTheFirstCyclesWouldEndTheGameForAreRefused) {
    platform::Storage storage;
    std::vector<testkit::DamagedSavedState> damaged;
    {
        testkit::SimRun run;
        ASSERT_TRUE(run.started());
        run.runFor(60.0);
        const std::vector<uint8_t> sound = writeSavedState();
        ASSERT_EQ(storage.writeStream(kSavedStateStream, sound), platform::kStorageOk);
        damaged = testkit::damagedSavedStates(sound);
        // Pairs each kind of damage with a part of the message it must give. A new kind in
        // damagedSavedStates needs an entry here, or the size check fails.
        const std::map<std::string, std::string> expected = {
            {"driver_data_emptied", " without its state"},
            {"dealer_data_emptied", " without its state"},
            {"truck_tag_flipped", " without its truck"},
            {"truck_model_none", " without a vehicle"},
            {"dealer_kind_none", "for sale but not a dealer"},
            {"trucker_road_none", " moves but has no place"},
        };
        ASSERT_EQ(damaged.size(), expected.size());
        for (const testkit::DamagedSavedState& d : damaged) {
            SavedGame game;
            SavedStateFault fault;
            EXPECT_FALSE(parseSavedState(d.bytes.data(), d.bytes.size(), game, fault)) << d.name;
            EXPECT_NE(fault.message.find(expected.at(d.name)), std::string::npos)
                << d.name << ": " << fault.message;
            // rfind with start 0 can only match at the very beginning, so this asks that the
            // message begins with these words.
            EXPECT_EQ(fault.message.rfind("Game load error: player ", 0), 0u) << fault.message;
        }
    }
    testkit::SimRun loaded(1.0 / 30.0, 5000.0, &storage);
    ASSERT_TRUE(loaded.started());
    loaded.runFor(5.0);
    // A damaged stream given to a start ends it with the load's report, as
    // any other damaged stream does, before a cycle runs.
    platform::Storage bad;
    ASSERT_EQ(bad.writeStream(kSavedStateStream, damaged.front().bytes), platform::kStorageOk);
    // EXPECT_EXIT runs the load in a child process, so the exit with code 1 doesn't end the test
    // program or disturb the run that was loaded above.
    EXPECT_EXIT(loadAiState(bad), ::testing::ExitedWithCode(1), "");
}

// Works on the started sample world with players made by hand and no running game. makePlayer sets
// only a name and a kind, which is enough to write and read one body; a player who goes through a
// whole load must come from makeWholePlayer, or the stream is refused.
class SavedStateTest : public SampleWorldTest<> {
protected:
    AI_Player& makePlayer(const char* name, int32_t kind) {
        AI_Player& p = addPlayer(name);
        p.kind = kind;
        return p;
    }
    // A player as a running game has one: a truck of a known model and a
    // place on a road, which a load requires of every player.
    AI_Player& makeWholePlayer(const char* name, int32_t kind) {
        AI_Player& p = makePlayer(name, kind);
        p.truck = std::make_unique<VehicleInstance>();
        p.truck->model = VehicleId(0);
        PositionId onRoad;
        onRoad.road = RoadId(0);
        onRoad.offset = 0.5;
        p.setPosition(onRoad);
        return p;
    }
    // Empties the players and presents, as a start of a loaded game finds
    // them, and loads the bytes.
    void reload(const std::vector<uint8_t>& bytes) {
        // The list is emptied, so references to players taken before a reload must not be used
        // after it. The tests fetch the players again through firstPlayer and nextPlayer.
        clearPlayers();
        presentList().clear();
        platform::Storage storage;
        ASSERT_EQ(storage.writeStream(kSavedStateStream, bytes), platform::kStorageOk);
        // A damaged stream ends the program here, so such streams go through parseFault or
        // EXPECT_EXIT and not through this helper.
        loadAiState(storage);
    }
};

// One player body laid out field by field, unaligned where the fields are.
TEST_F(SavedStateTest, PlayerBodyHasTheFieldsAtTheirOffsets) {
    // The two letters and their zero take 3 bytes and are not padded, which puts the PLYD header
    // at 3 and its body at 11. All the offsets below depend on the length of this name.
    AI_Player& p = makePlayer("Ab", kKindAI);
    p.flags = 0x2004;
    p.state = 3;
    p.wakeTime = 12.5;
    p.money = 1234.0;
    // In the record the amount comes before the number, in the stream after it: 7 is at 127 and
    // 250.0 at 131.
    p.violations.accident = {250.0, 7};
    p.violations.racketeerClaim = {99.0, 2};
    p.violations.illegalCargo = 1;
    p.violations.speeding = 30.0;
    p.violations.stolenVehicle = 1;
    p.violations.racketeerMark = 1;
    p.driverName = "Ivan";
    std::vector<uint8_t> b;
    writePlayerChunks(p, b);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 3), std::string("Ab\0", 3));
    EXPECT_EQ(wordAt(b, 3), chunkTag("PLYD"));
    // The length word at 7 counts what follows it, from byte 11 on, so PLYD must run exactly to
    // the end of the buffer.
    EXPECT_EQ(wordAt(b, 7) + 11, b.size());
    EXPECT_EQ(wordAt(b, 11), chunkTag("DSST"));  // no truck, no semitrailer
    EXPECT_EQ(wordAt(b, 15), 4u);
    EXPECT_EQ(wordAt(b, 19), 0u);
    EXPECT_EQ(wordAt(b, 23), chunkTag("SBLK"));
    // The body of SBLK starts at 31 with kind, flags and state, a word each, then the wake time as
    // a double at 43 and the place from 51 on.
    EXPECT_EQ(wordAt(b, 31), static_cast<uint32_t>(kKindAI));
    EXPECT_EQ(wordAt(b, 35), 0x2004u);
    EXPECT_EQ(wordAt(b, 39), 3u);
    EXPECT_EQ(doubleAt(b, 43), 12.5);
    EXPECT_EQ(wordAt(b, 51), 0u);           // place: flags
    EXPECT_EQ(wordAt(b, 55), 0xFFFFFFFFu);  // node
    EXPECT_EQ(wordAt(b, 59), 0xFFFFFFFFu);  // road
    EXPECT_EQ(wordAt(b, 79), 0xFFFFFFFFu);  // hop
    EXPECT_EQ(wordAt(b, 83), 0xFFFFFFFFu);  // engine id
    EXPECT_EQ(doubleAt(b, 103), 1234.0);
    EXPECT_EQ(wordAt(b, 111), chunkTag("GILT"));
    // 67 is two CGLT chunks of 8 + 12 bytes and 27 bytes of single fields, from 159 to 185. The
    // padding byte at 186 is not counted.
    EXPECT_EQ(wordAt(b, 115), 67u);
    EXPECT_EQ(wordAt(b, 119), chunkTag("CGLT"));
    EXPECT_EQ(wordAt(b, 123), 12u);
    EXPECT_EQ(wordAt(b, 127), 7u);
    EXPECT_EQ(doubleAt(b, 131), 250.0);
    EXPECT_EQ(wordAt(b, 147), 2u);
    EXPECT_EQ(b[159], 1);               // illegal cargo
    EXPECT_EQ(doubleAt(b, 160), 30.0);  // speeding, unaligned
    EXPECT_EQ(b[184], 1);               // stolen vehicle
    EXPECT_EQ(b[185], 1);               // racketeers' mark
    EXPECT_EQ(b[186], 0);               // the law record's padding
    EXPECT_EQ(wordAt(b, 187), 5u);      // "Ivan" and its zero
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 191), 5), std::string("Ivan\0", 5));
    EXPECT_EQ(doubleAt(b, 196), 0.0);  // reserved
    // Checked from the end of the buffer: the 8-byte header and the 52 bytes of its body make the
    // 60 that RBOX takes.
    EXPECT_EQ(wordAt(b, b.size() - 60), chunkTag("RBOX"));
    EXPECT_EQ(wordAt(b, b.size() - 56), 52u);
    EXPECT_EQ(wordAt(b, b.size() - 4), 0xFFFFFFFFu);  // box index

    // Starts with another name and kind, so the values checked below can only come from the bytes.
    AI_Player& back = makePlayer("x", kKindNone);
    const uint8_t* cursor = b.data();
    std::string error;
    ASSERT_TRUE(readPlayerChunks(back, cursor, b.data() + b.size(), error)) << error;
    // The cursor is moved past what was read. Standing at the end, it shows that the reader took
    // as many bytes as the writer put out.
    EXPECT_EQ(cursor, b.data() + b.size());
    EXPECT_EQ(back.name(), "Ab");
    EXPECT_EQ(back.kind, kKindAI);
    EXPECT_EQ(back.money, 1234.0);
    EXPECT_EQ(back.violations.racketeerClaim.amount, 99.0);
    EXPECT_EQ(back.violations.speeding, 30.0);
    EXPECT_EQ(back.driverName, "Ivan");
    EXPECT_FALSE(back.truck);
    EXPECT_FALSE(back.semitrailer);
}

TEST_F(SavedStateTest, PlayersTownsPresentsAndRoadsSurviveALoad) {
    const auto& roads = roadNetwork().roads;
    ASSERT_GE(roads.size(), 2u);
    PositionId onRoad;
    onRoad.road = RoadId(0);
    onRoad.offset = 0.25;

    AI_Player& boss = makeWholePlayer("boss", kKindLive);
    // Replaces the offset 0.5 from makeWholePlayer with 0.25, so that the place checked after the
    // load is the boss's own.
    boss.setPosition(onRoad);
    boss.money = 5e5;
    boss.licences = {aiTime() + 100.0, kNever};
    boss.truck->cargo.emplace_back();
    boss.truck->cargo.back().deadline = aiTime() + 40.0;
    boss.route = {Hop(roads[0]->startNode->index, RoadId(0)), Hop(roads[0]->endNode->index, RoadId())};
    AI_Player& twin1 = makeWholePlayer("twin", kKindAI);
    AI_Player& twin2 = makeWholePlayer("twin", kKindAI);
    twin2.money = 2.0;
    // Refers to the second twin by id. The stream carries a player's name in place of the id, so
    // the reference comes back pointing at the first twin.
    boss.staff = {PlayerRef{twin2.selfId, "twin"}};
    twin1.employer = PlayerRef{boss.selfId, "boss"};
    twin1.employer.player = boss.selfId;
    simulationState().baseSpeed = 31.0;
    roads[1]->flags |= kRoadDrivenByLivePlayer;
    // Draws one number so that the generator no longer stands where its seed left it. Seeding it
    // again before the reload would otherwise go unnoticed.
    worldRandom()(1000);
    const auto words = worldRandom().words();

    auto present = std::make_unique<PresentRecord>();
    present->flags = kPresentClassContainer;
    present->node = roads[0]->startNode->index;
    present->offer = std::make_unique<TownOrder>();
    present->offer->merchandise = MerchandiseId(0);
    present->since = aiTime() - 3.0;
    presentList().append(std::move(present));

    ASSERT_FALSE(worldTables().towns.empty());
    AI_Town& town = *worldTables().towns[0];
    ASSERT_FALSE(town.nodes.empty());
    town.nodes.back().order = std::make_unique<TownOrder>();
    town.nodes.back().order->merchandise = MerchandiseId(0);
    town.nodes.back().order->expiryTime = aiTime() + 77.0;

    const std::vector<uint8_t> bytes = writeSavedState();
    // A later clock: every stored time moves with it.
    link.clock = aiTime() + 1000.0;
    refreshAiTime();
    town.nodes.back().order.reset();
    roads[1]->flags = 0;
    simulationState().baseSpeed = 20.0;
    worldRandom().initialize(kWorldSeed);
    reload(bytes);

    ASSERT_EQ(playerList().size(), 3u);
    const AI_Player& b = playerRecord(firstPlayer());
    EXPECT_EQ(b.name(), "boss");
    EXPECT_EQ(b.money, 5e5);
    EXPECT_TRUE(b.position.samePlace(onRoad));
    ASSERT_EQ(b.licences.size(), 2u);
    // At the save 100 were left on this licence, and 100 are left counted from the new clock. The
    // second licence is kNever and must not be shifted.
    EXPECT_NEAR(b.licences[0], aiTime() + 100.0, 1e-9);
    EXPECT_EQ(b.licences[1], kNever);
    ASSERT_TRUE(b.truck);
    ASSERT_EQ(b.truck->cargo.size(), 1u);
    EXPECT_NEAR(b.truck->cargo[0].deadline, aiTime() + 40.0, 1e-9);
    ASSERT_EQ(b.route.size(), 2u);
    EXPECT_EQ(b.route[0].road, RoadId(0));
    // The hops come back with their node and road but without a code.
    EXPECT_EQ(b.route[0].code, kHopNoCode);
    // Both references to "twin" find the first of that name.
    const PlayerId firstTwin = nextPlayer(firstPlayer());
    ASSERT_EQ(b.staff.size(), 1u);
    EXPECT_EQ(b.staff[0].player, firstTwin);
    EXPECT_EQ(playerRecord(firstTwin).employer.player, firstPlayer());
    // The test never sets this number. The load has to arrive at it from the players, of whom only
    // the boss has staff.
    EXPECT_EQ(simulationState().companies, 1);
    EXPECT_EQ(simulationState().baseSpeed, 31.0);
    EXPECT_EQ(worldRandom().words(), words);
    EXPECT_TRUE(roads[1]->flags & kRoadDrivenByLivePlayer);

    ASSERT_TRUE(town.nodes.back().order);
    EXPECT_NEAR(town.nodes.back().order->expiryTime, aiTime() + 77.0, 1e-9);
    ASSERT_EQ(presentList().size(), 1u);
    const PresentRecord& p = presentRecord(presentList().first());
    ASSERT_TRUE(p.offer);
    EXPECT_NEAR(p.since, aiTime() - 3.0, 1e-9);
    // A present has traces outside its own record, the flag on its node and the count of its
    // class. The load must renew both, or they would disagree with the list.
    EXPECT_TRUE(nodeAt(p.node).flags & kNodeHasPresent);
    EXPECT_EQ(simulationState().presentCounts[kPresentContainers], 1);
}

// The trade's state in full: the live player's last loading in a town, a
// disguised offer, a load with every saved field, and a semitrailer lying
// in the world with its mission.
TEST_F(SavedStateTest, OffersLoadsAndMissionsKeepEveryField) {
    ASSERT_GE(worldTables().towns.size(), 2u);
    ASSERT_FALSE(worldTables().merchandise.empty());
    const double now = aiTime();
    simulationState().liveTownLoadTime = now - 12.0;
    AI_Player& rival = makeWholePlayer("rival", kKindAI);
    AI_Order load;
    load.merchandise = MerchandiseId(0);
    load.hiddenMerchandise = MerchandiseId(0);  // not kept
    load.destinationTown = TownId(1);
    load.sourceTown = TownId(0);
    load.source.road = RoadId(0);
    load.source.offset = 0.75;
    load.quantity = 12.5;
    load.price = 3456.0;
    load.integrity = 0.8;
    load.deadline = now + 600.0;
    load.startTime = now - 30.0;
    load.deliveryTime = 640.0;
    load.kind = kOrderMission;
    load.routeLength = 4321.0;
    load.competitors = {PlayerRef{rival.selfId, "rival"}};
    load.competitorCount = 1;
    load.guiltMark = 3;  // not kept

    AI_Town& town = *worldTables().towns[0];
    town.nodes.front().order = std::make_unique<TownOrder>();
    TownOrder& offer = *town.nodes.front().order;
    offer.merchandise = MerchandiseId(0);
    // A town's offer keeps its hidden merchandise through a save, whereas the load above loses it.
    // The same field is therefore expected to be set in one check and none in the other.
    offer.hiddenMerchandise = MerchandiseId(0);
    offer.coverMerchandise = MerchandiseId(0);
    offer.destinationTown = TownId(1);
    offer.expiryTime = kNever;
    offer.deliveryTime = 777.0;

    auto mission = std::make_unique<PresentRecord>();
    mission->flags = kPresentClassMission;
    mission->node = roadNetwork().roads[0]->endNode->index;
    // Presents have a mark of their own for no time, kPresentNever, which like kNever must come
    // back as it was and not moved with the clock.
    mission->since = kPresentNever;
    mission->vehicle = std::make_unique<VehicleInstance>();
    mission->vehicle->model = VehicleId(0);
    mission->vehicle->cargo.push_back(load);
    presentList().append(std::move(mission));

    const std::vector<uint8_t> bytes = writeSavedState();
    link.clock = aiTime() + 500.0;
    refreshAiTime();
    // Measured from the clock itself, so the expected times are right however far aiTime() really
    // moved.
    const double shift = aiTime() - now;
    town.nodes.front().order.reset();
    simulationState().liveTownLoadTime = 0.0;
    reload(bytes);

    EXPECT_NEAR(simulationState().liveTownLoadTime, now - 12.0 + shift, 1e-9);
    ASSERT_TRUE(town.nodes.front().order);
    const TownOrder& o = *town.nodes.front().order;
    EXPECT_EQ(o.merchandise, MerchandiseId(0));
    EXPECT_EQ(o.hiddenMerchandise, MerchandiseId(0));
    EXPECT_EQ(o.coverMerchandise, MerchandiseId(0));
    EXPECT_EQ(o.destinationTown, TownId(1));
    EXPECT_EQ(o.expiryTime, kNever);
    EXPECT_EQ(o.deliveryTime, 777.0);

    ASSERT_EQ(presentList().size(), 1u);
    const PresentRecord& p = presentRecord(presentList().first());
    EXPECT_EQ(p.since, kPresentNever);
    EXPECT_EQ(simulationState().presentCounts[kPresentMissions], 1);
    ASSERT_TRUE(p.vehicle);
    ASSERT_EQ(p.vehicle->cargo.size(), 1u);
    const AI_Order& l = p.vehicle->cargo[0];
    EXPECT_EQ(l.merchandise, MerchandiseId(0));
    EXPECT_TRUE(l.hiddenMerchandise.isNone());
    EXPECT_EQ(l.destinationTown, TownId(1));
    EXPECT_EQ(l.sourceTown, TownId(0));
    EXPECT_TRUE(l.source.samePlace(load.source));
    EXPECT_EQ(l.quantity, 12.5);
    EXPECT_EQ(l.price, 3456.0);
    EXPECT_EQ(l.integrity, 0.8);
    EXPECT_NEAR(l.deadline, now + 600.0 + shift, 1e-9);
    EXPECT_NEAR(l.startTime, now - 30.0 + shift, 1e-9);
    // A delivery time is a length of time and not a moment, so 640 comes back unchanged while the
    // deadline and the start time move by the shift.
    EXPECT_EQ(l.deliveryTime, 640.0);
    EXPECT_EQ(l.kind, kOrderMission);
    EXPECT_EQ(l.routeLength, 4321.0);
    ASSERT_EQ(l.competitors.size(), 1u);
    EXPECT_EQ(l.competitors[0].player, firstPlayer());  // "rival", loaded again
    EXPECT_EQ(l.competitorCount, 1);
    // The 3 set before the save is gone, and the field holds -1 after a load.
    EXPECT_EQ(l.guiltMark, -1);
}

// The stream doesn't create ambushes and obstacles. It finds them in the world's tables by name
// and sets their state, so they must be in the tables before a reload. reload doesn't clear these
// tables, so references to the records stay good across it, unlike those to players.
class SavedLawTest : public SavedStateTest {
protected:
    AI_Ambush& ambush(const char* name) {
        auto a = std::make_unique<AI_Ambush>();
        a->name = name;
        a->moduleSwitch.moduleIndex = 0;
        a->moduleSwitch.switchName = std::string(name) + "Key";
        // The table owns the record through a pointer. The reference returned is to the record and
        // not to its slot, so it survives when the table grows.
        return *worldTables().ambushes.emplace_back(std::move(a));
    }
    ObstacleRecord& obstacle(const char* name, size_t road) {
        auto o = std::make_unique<ObstacleRecord>();
        o->name = name;
        o->road = RoadId(static_cast<int32_t>(road));
        // The two ends are those of the road itself, so a route from endA to endB can take this
        // road directly while it is open.
        o->endA = roadNetwork().roads[road]->startNode->index;
        o->endB = roadNetwork().roads[road]->endNode->index;
        o->moduleSwitch.moduleIndex = 0;
        o->moduleSwitch.switchName = std::string(name) + "Key";
        return *worldTables().obstacles.emplace_back(std::move(o));
    }
    // One open curve is enough for the road to count as open. A road without curves would count as
    // closed.
    static bool closed(RoadId road) {
        for (const auto& curve : roadAt(road).curves)
            if (!(curve->flags & kCurveClosedBothWays)) return false;
        return true;
    }
    // Traces a route just for its cost, so two calls with the same ends show whether the way
    // between them has changed.
    static double routeCost(NodeId from, NodeId to) {
        Route route;
        double cost = 0.0;
        traceRoute(route, 0, from, to, cost);
        return cost;
    }
    bool switched(const std::string& name, int state) const {
        // The recording link keeps each call as text, so the words and spaces must match exactly:
        // the module's name, then for the ambush "post" the switch "postKey" and its state.
        const std::string call =
            "switch " + roadNetwork().modules[0]->name() + " " + name + "Key " + std::to_string(state);
        return std::find(link.calls.begin(), link.calls.end(), call) != link.calls.end();
    }
};

TEST_F(SavedLawTest, AmbushesAndRoadWorksSurviveALoad) {
    ASSERT_FALSE(roadNetwork().modules.empty());
    ASSERT_GE(roadNetwork().roads.size(), 3u);
    AI_Player& cop = makeWholePlayer("cop", kKindPolice);
    AI_Ambush& post = ambush("post");
    post.marked = 1;
    post.moduleSwitch.on = 1;
    post.attachedPlayer = cop.selfId;
    AI_Ambush& quiet = ambush("quiet");
    ObstacleRecord& works = obstacle("works", 1);
    works.moduleSwitch.on = 1;
    ObstacleRecord& idle = obstacle("idle", 2);
    // The routes known before the save take the road the works block as
    // an open one.
    const NodeId a = works.endA, b = works.endB;
    // Taken while the road is open, as the measure for the detour after the load.
    const double openCost = routeCost(a, b);

    const std::vector<uint8_t> bytes = writeSavedState();
    post.marked = 0;
    post.moduleSwitch.on = 0;
    post.attachedPlayer = noPlayer();
    works.moduleSwitch.on = 0;
    // Forgets the earlier calls, so a switch call found below was made by the load.
    link.calls.clear();
    reload(bytes);

    EXPECT_EQ(post.marked, 1);
    EXPECT_EQ(post.moduleSwitch.on, 1);
    ASSERT_FALSE(post.attachedPlayer == noPlayer());
    // The attached player is a new record with a new id, so the name is compared and not
    // cop.selfId.
    EXPECT_EQ(playerRecord(post.attachedPlayer).name(), "cop");
    EXPECT_TRUE(switched("post", 1));
    EXPECT_EQ(quiet.marked, 0);
    EXPECT_TRUE(quiet.attachedPlayer == noPlayer());
    // The load also sends the state of a switch that is off, so that the modules agree with the
    // stream in both directions.
    EXPECT_TRUE(switched("quiet", 0));
    // The works block their road again and the routes are traced afresh
    // with it closed; the idle obstacle's road stays open.
    EXPECT_EQ(works.moduleSwitch.on, 1);
    EXPECT_TRUE(switched("works", 1));
    EXPECT_TRUE(closed(works.road));
    // The factor of 1.5 asks for a real detour. Had the old route been kept, the cost would still
    // equal openCost.
    EXPECT_GT(routeCost(a, b), openCost * 1.5);
    EXPECT_EQ(idle.moduleSwitch.on, 0);
    EXPECT_FALSE(closed(idle.road));
    // Nothing was shown and nothing placed: the stream keeps the presents.
    for (const std::string& call : link.calls) EXPECT_NE(call.rfind("pager", 0), 0u) << call;
    EXPECT_EQ(presentList().size(), 0u);
}

TEST_F(SavedLawTest, UnknownAmbushesAndObstaclesAreReportedAndLeftAlone) {
    AI_Ambush& post = ambush("post");
    post.marked = 1;
    ObstacleRecord& works = obstacle("works", 1);
    works.moduleSwitch.on = 1;
    const std::vector<uint8_t> bytes = writeSavedState();
    // Another world: the names differ by a letter's case.
    post.name = "Post";
    post.marked = 0;
    works.name = "Works";
    works.moduleSwitch.on = 0;
    reload(bytes);
    // Names that aren't found don't stop the load. They are written to the log, and the records of
    // similar name keep the state they had.
    const std::string log = dir.read("aimsg.log");
    EXPECT_NE(log.find("Can not find ambush"), std::string::npos);
    EXPECT_NE(log.find("Can not find obstacle"), std::string::npos);
    EXPECT_EQ(post.marked, 0);
    EXPECT_EQ(works.moduleSwitch.on, 0);
    EXPECT_FALSE(closed(works.road));
}

TEST_F(SavedLawTest, AnAmbushBodyCutShortIsRefused) {
    ambush("post").marked = 1;
    const std::vector<uint8_t> good = writeSavedState();
    // The search goes on one byte at a time, as a chunk need not start on a multiple of four.
    size_t at = 0;
    while (at + 4 <= good.size() && loadWord(good.data() + at) != chunkTag("AMBU")) ++at;
    ASSERT_LT(at, good.size());
    // The name's count beyond the body.
    std::vector<uint8_t> bad = good;
    // at + 8 is the first word behind the tag and the length.
    putWord(bad, at + 8, 5000);
    EXPECT_NE(parseFault(bad).message.find("ambush"), std::string::npos) << parseFault(bad).message;
}

TEST_F(SavedStateTest, OlderGlobalsKeepTheCompetitionSizes) {
    simulationState().wantedCompetitors = 9;
    simulationState().placedAhead = 4;
    std::vector<uint8_t> bytes = writeSavedState();
    // The globals are the first child of "TOTL": cut their last two words.
    ASSERT_EQ(wordAt(bytes, 8), chunkTag("GLBL"));
    const uint32_t length = wordAt(bytes, 12);
    bytes.erase(bytes.begin() + 16 + length - 8, bytes.begin() + 16 + length);
    // GLBL and the TOTL around it both lose 8 bytes. If either length kept its old value, the
    // chunks would no longer fit together.
    putWord(bytes, 12, length - 8);
    putWord(bytes, 4, wordAt(bytes, 4) - 8);

    // These differ from the 9 and 4 that were saved. Finding 5 and 2 after the load shows that
    // missing words leave the current values alone.
    simulationState().wantedCompetitors = 5;
    simulationState().placedAhead = 2;
    reload(bytes);
    EXPECT_EQ(simulationState().wantedCompetitors, 5);
    EXPECT_EQ(simulationState().placedAhead, 2);
}

TEST_F(SavedStateTest, UnknownChunksAreSkipped) {
    makeWholePlayer("solo", kKindAI).money = 77.0;
    std::vector<uint8_t> bytes = writeSavedState();
    // One after the globals inside "TOTL", one first inside the player's
    // "PLYD".
    const size_t afterGlobals = 16 + roundUp4(wordAt(bytes, 12));
    ASSERT_EQ(wordAt(bytes, afterGlobals), chunkTag("PLRS"));
    insertUnknownChunk(bytes, afterGlobals, {4});
    // The inserted chunk is 16 bytes with its padding, so PLRS has moved on by that much.
    const size_t plrs = afterGlobals + 16;
    ASSERT_EQ(wordAt(bytes, plrs), chunkTag("PLRS"));
    ASSERT_EQ(wordAt(bytes, plrs + 8), chunkTag("PLYR"));
    // Skips the 8-byte headers of PLRS and PLYR and then the name, which takes 5 bytes without
    // padding.
    const size_t plyd = plrs + 16 + 5;  // after "solo" and its zero
    ASSERT_EQ(wordAt(bytes, plyd), chunkTag("PLYD"));
    // The chunk lands inside four others, so four lengths must grow: those of TOTL, PLRS, PLYR and
    // PLYD, from the outermost inwards.
    insertUnknownChunk(bytes, plyd + 8, {4, plrs + 4, plrs + 12, plyd + 4});

    reload(bytes);
    ASSERT_EQ(playerList().size(), 1u);
    EXPECT_EQ(playerRecord(firstPlayer()).money, 77.0);
}

TEST_F(SavedStateTest, ShortFormSetsOnlyItsFields) {
    PositionId place;
    place.road = RoadId(0);
    place.offset = 0.5;
    AI_Player& from = makePlayer("mover", kKindAI);
    from.setPosition(place);
    from.flags = 0x2000;
    from.smoothedSpeed = 14.5;
    from.racerSlot = 3;
    from.checkPointsPassed = 2;
    from.leadMark = 5;
    std::vector<uint8_t> full;
    writePlayerSyncShort(from, full);  // nothing sent yet: the full form
    // "mover" and its zero take 6 bytes, so the tag that tells the full form from the short one is
    // at 6.
    EXPECT_EQ(wordAt(full, 6), chunkTag("PLYD"));
    std::vector<uint8_t> bytes;
    writePlayerSyncShort(from, bytes);
    ASSERT_EQ(wordAt(bytes, 6), chunkTag("PLYX"));
    EXPECT_EQ(wordAt(bytes, 10), 31u);

    AI_Player& to = makePlayer("other", kKindPolice);
    // Money, state and kind are not part of the short form. They are given values here to show
    // that reading it leaves them as they were.
    to.money = 10.0;
    to.state = 4;
    const uint8_t* cursor = bytes.data();
    std::string error;
    ASSERT_TRUE(readPlayerChunks(to, cursor, bytes.data() + bytes.size(), error)) << error;
    EXPECT_EQ(to.flags, 0x2000u);
    EXPECT_TRUE(to.position.samePlace(place));
    EXPECT_EQ(to.smoothedSpeed, 14.5);
    // The 5 that was set comes back as 1: the short form tells that there is a mark but not its
    // number.
    EXPECT_EQ(to.leadMark, 1);
    EXPECT_EQ(to.racerSlot, 3);
    EXPECT_EQ(to.checkPointsPassed, 2);
    EXPECT_EQ(to.kind, kKindPolice);
    EXPECT_EQ(to.money, 10.0);
    EXPECT_EQ(to.state, 4);
    EXPECT_EQ(to.name(), "mover");

    // A place off the network is refused and changes nothing.
    std::vector<uint8_t> bad = bytes;
    // Counted as 6 for the name, 8 for the header, 4 for the flags and 4 into the place. With this
    // byte and the next set to 0x7F, road 0 becomes road 32639.
    bad[6 + 8 + 4 + 4] = 0x7F;  // the road, far beyond the table
    bad[6 + 8 + 4 + 5] = 0x7F;
    AI_Player& kept = makePlayer("kept", kKindAI);
    cursor = bad.data();
    error.clear();
    EXPECT_FALSE(readPlayerChunks(kept, cursor, bad.data() + bad.size(), error));
    EXPECT_NE(error.find("no such place"), std::string::npos) << error;
    // The name stands before the refused chunk in the stream, yet it isn't taken over. The reader
    // checks the place before it changes anything in the player.
    EXPECT_EQ(kept.name(), "kept");
    EXPECT_EQ(kept.flags, 0u);
}

TEST_F(SavedStateTest, DamagedStreamsAreRefusedWithWhatWasWrong) {
    AI_Player& p = makeWholePlayer("driver", kKindAI);
    p.route = {Hop(roadNetwork().roads[0]->startNode->index, RoadId(0)),
               Hop(roadNetwork().roads[0]->endNode->index, RoadId())};
    const std::vector<uint8_t> good = writeSavedState();
    {
        SavedGame game;
        SavedStateFault fault;
        // The untouched stream must be accepted first, or the refusals below could have some other
        // cause than the damage.
        ASSERT_TRUE(parseSavedState(good.data(), good.size(), game, fault)) << fault.message;
    }
    // Every cut is refused.
    for (size_t size = 0; size < good.size(); size += 7) {
        // The sizes go up by 7, so the cuts fall at every position within a word: 0, 7, 14 and 21
        // leave 0, 3, 2 and 1 bytes over.
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(size));
        SavedGame game;
        SavedStateFault fault;
        EXPECT_FALSE(parseSavedState(cut.data(), cut.size(), game, fault)) << size;
    }

    // Gives the size of the stream when the tag isn't found, which is what the ASSERT_LT below
    // looks for.
    auto find = [&good](uint32_t tag) {
        for (size_t i = 0; i + 4 <= good.size(); ++i)
            if (loadWord(good.data() + i) == tag) return i;
        return good.size();
    };
    // Patches a fresh copy each time, so every case has exactly one wrong word.
    auto changed = [&good](size_t at, uint32_t word) {
        std::vector<uint8_t> b = good;
        putWord(b, at, word);
        return b;
    };
    const size_t gilt = find(chunkTag("GILT")), cglt = find(chunkTag("CGLT")), sblk = find(chunkTag("SBLK"));
    ASSERT_LT(gilt, good.size());
    EXPECT_EQ(parseFault(changed(gilt, chunkTag("GOLD"))).message, "Game load error: Game load error 0679");
    EXPECT_EQ(parseFault(changed(cglt, chunkTag("COLD"))).message, "Game load error: Game load error 0678");
    // The body of "SBLK": kind, flags, state, wake time, then the place.
    const size_t place = sblk + 8 + 20;
    EXPECT_NE(parseFault(changed(place + 8, 999999)).message.find("no such place"), std::string::npos);
    // The route's count, far beyond the body.
    const size_t driverName = gilt + 8 + 68;
    // Adds up the sizes of all the fields between the driver's name and the route. The check for a
    // count of 2 on the next line catches a wrong sum, so when a field before the route changes
    // size, this sum must change too.
    const size_t route = driverName + 4 + wordAt(good, driverName) + 24 + 48 + 8 + 1 + 8 + 1 + 8;
    ASSERT_EQ(wordAt(good, route), 2u);
    EXPECT_NE(parseFault(changed(route, 0x10000000)).message.find("count beyond"), std::string::npos);
    // route + 4 steps over the count to the first hop, and the word 6 bytes into it is replaced.
    EXPECT_NE(parseFault(changed(route + 4 + 6, 123456)).message.find("route hop"), std::string::npos);

    // Offset 16 is the first word of the globals and holds the format. The fault's code tells the
    // two kinds of misfit apart: 0 for the format, 1 for other road files.
    const SavedStateFault format = parseFault(changed(16, 0x82345635));
    EXPECT_EQ(format.message, kIncompatibleSave);
    EXPECT_EQ(format.code, 0);
}

TEST_F(SavedStateTest, BeforeTheWorldLoadsTheFormatAndTheRoadFilesAreChecked) {
    const std::vector<uint8_t> bytes = writeSavedState();
    // The stream keeps a fingerprint of the road files it was saved with. The check takes the
    // present one as an argument, so it can run without a loaded world.
    const uint32_t roads = roadFolderFingerprint(aiDataFolder()).crc;
    SavedStateFault fault;
    EXPECT_TRUE(savedStateFitsRoadFiles(roads, bytes.data(), bytes.size(), fault)) << fault.message;

    fault = {};
    // A single changed bit stands for another set of road files, since the fingerprints are
    // compared for being equal.
    EXPECT_FALSE(savedStateFitsRoadFiles(roads ^ 1, bytes.data(), bytes.size(), fault));
    EXPECT_EQ(fault.message, kIncompatibleSave);
    EXPECT_EQ(fault.code, 1);

    std::vector<uint8_t> format = bytes;
    putWord(format, 16, 0x82345635);
    fault = {};
    EXPECT_FALSE(savedStateFitsRoadFiles(roads, format.data(), format.size(), fault));
    EXPECT_EQ(fault.code, 0);

    // A stream cut short anywhere, or empty, is refused with a report.
    for (size_t size : {size_t{0}, size_t{8}, size_t{24}, bytes.size() / 2, bytes.size() - 1}) {
        // Cleared before each call, so a message found afterwards belongs to this size and not to
        // the one before.
        fault = {};
        EXPECT_FALSE(savedStateFitsRoadFiles(roads, bytes.data(), size, fault)) << size;
        EXPECT_FALSE(fault.message.empty()) << size;
    }
}

TEST_F(SavedStateTest, OtherRoadFilesEndTheProgram) {
    std::vector<uint8_t> bytes = writeSavedState();
    // The fingerprint is the second word of the globals, behind the format at 16. Flipping its
    // lowest bit makes it differ whatever its value is.
    putWord(bytes, 20, wordAt(bytes, 20) ^ 1);  // the fingerprint
    EXPECT_EQ(parseFault(bytes).code, 1);
    platform::Storage storage;
    storage.writeStream(kSavedStateStream, bytes);
    EXPECT_EXIT(loadAiState(storage), ::testing::ExitedWithCode(1), "");
}

}  // namespace
