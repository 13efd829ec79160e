// The players' trucks and the semitrailers the session's registry builds:
// a computer player's truck on its physical vehicle where the simulation
// has its player, copies for other stations and replays (the replay's own
// truck becoming the start vehicle), a truck over the memory budget left to
// the simulation, refused records kept as data, and what unloading gives
// back.
#include "game/session/vehicle_objects.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ai/rules/player_accessors.h"
#include "engine/anm_registry.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/session/game_session.h"
#include "net/replica_table.h"
#include "testkit/anm_obj_record_writer.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/placement/world_vehicles.h"
#include "vehicles/tests/road_car_world.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/race_lanes.h"

namespace {

constexpr int32_t kTruck = 100006;
constexpr int32_t kTrailer = 101003;

class VehicleObjects : public vehicletest::RoadCarWorld {
protected:
    void SetUp() override {
        RoadCarWorld::SetUp();
        setWarningLogName("warn.log");
        registry = scene.world.anmRegistry();
        registry->addClass(kAnmBlockPlayerTrucks);
        registry->addClass(kAnmBlockSemitrailers);
        scene.world.setModuleName(scene.room->root(), "tb");
        // Records name their room; the world's rooms are found by name.
        NameTable::define(scene.room->getName(), static_cast<qvNode*>(scene.room));
        live.world = &scene.world;
        replay = live;
        replay.replaying = true;
        session().createdPlayerVehicles = 0;
    }
    void TearDown() override {
        setStartVehicle(nullptr);
        registry->reset();
        RoadCarWorld::TearDown();
    }
    PlayerId playerOfKind(const char* name, int kind) {
        AI_Player& p = addPlayer(name);
        p.kind = kind;
        p.setPosition(place);
        return p.selfId;
    }
    // The object `id` in the module "tb" with a record of the model, far
    // from the road unless placed.
    AnmObject& object(int32_t id, int model, PlayerId player = noPlayer(), int32_t netId = 0,
                      int32_t role = 0, const std::string& room = "") {
        testkit::AnmObjRecordBytes r;
        r.model = model;
        r.number = id % 1000;
        r.netId = netId;
        r.role = role;
        r.room = room.empty() ? scene.room->getName() : room;
        r.matrix = translationMatrix(500, 500, 1);
        r.playerWord = storedPlayerWord(player);
        registry->createObject(id, "tb");
        const std::vector<uint8_t> bytes = testkit::anmObjRecord(r);
        registry->setObjectData(id, "tb", static_cast<int32_t>(bytes.size()), bytes.data());
        return *registry->getObject(id);
    }

    AnmRegistry* registry = nullptr;
    VehicleObjectContext live, replay;
    testkit::RecordingVehicleGameLink link;
};

TEST_F(VehicleObjects, AComputerPlayersTruckStandsWhereItsPlayerIsUntilItIsUnloaded) {
    const PlayerId driver = playerOfKind("computer", kKindAI);
    AnmObject& o = object(kTruck, types.smallLorry, driver);
    ASSERT_EQ(loadVehicleObject(o, 1, live), 1);

    _Vehicle* truck = findVehicle(o.loaded);
    ASSERT_NE(truck, nullptr);
    EXPECT_NE(dynamic_cast<_LorryVehicle*>(truck), nullptr);
    EXPECT_NE(truck->physicalModel(), nullptr);
    EXPECT_EQ(truck->anmIndex, kTruck);
    EXPECT_EQ(truck->objectNumber, kTruck % 1000);
    EXPECT_EQ(truck->player, driver);
    // Not at the record's stale place but on its player's lane.
    const qvVector at = truck->getM().row[3], lane = playerLaneMatrix(driver).row[3];
    EXPECT_LT(std::abs(at.x - lane.x) + std::abs(at.y - lane.y), 5.0f);
    EXPECT_EQ(session().createdPlayerVehicles, 1);

    setPlayerFlags(driver, checkPlayerId(driver) | kPlayerDrivenByGame);
    EXPECT_EQ(unloadVehicleObject(o, live), 1);
    EXPECT_EQ(o.loaded, nullptr);
    EXPECT_EQ(firstVehicle(), nullptr);
    EXPECT_EQ(session().createdPlayerVehicles, 0);
    EXPECT_EQ(checkPlayerId(driver) & kPlayerDrivenByGame, 0u);
}

// A saved game's records carry player handles of the list they were saved
// under; the simulation loaded from the same save makes its players afresh
// (the old handles go stale or name others). The truck goes to the player
// whose vehicle object it is.
TEST_F(VehicleObjects, ASavedTrucksPlayerIsTheOneWhoseVehicleObjectItIs) {
    const PlayerId before = playerOfKind("before the load", kKindAI);
    const int32_t savedWord = storedPlayerWord(before);
    erasePlayer(before);
    const PlayerId other = playerOfKind("another", kKindAI);
    const PlayerId driver = playerOfKind("computer", kKindAI);
    setPlayerVehicle(driver, kTruck);
    AnmObject& o = object(kTruck, types.smallLorry, playerFromStoredWord(savedWord));
    ASSERT_EQ(loadVehicleObject(o, 1, live), 1);
    _Vehicle* truck = findVehicle(o.loaded);
    ASSERT_NE(truck, nullptr);
    EXPECT_EQ(truck->player, driver);
    EXPECT_NE(truck->player, other);
    EXPECT_EQ(unloadVehicleObject(o, live), 1);

    // Over the budget the flag goes to the same player.
    EXPECT_EQ(loadVehicleObject(o, 0, live), 1);
    EXPECT_NE(checkPlayerId(driver) & kPlayerTruckNotLoaded, 0u);
    EXPECT_EQ(unloadVehicleObject(o, live), 1);
    EXPECT_EQ(checkPlayerId(driver) & kPlayerTruckNotLoaded, 0u);
}

// A loaded game's simulation makes its players anew: the handle a truck's
// record kept names nobody, or somebody else. The truck goes to the player
// the simulation gives it.
TEST_F(VehicleObjects, ASavedGamesTruckGoesToThePlayerThatHoldsIt) {
    const PlayerId driver = playerOfKind("computer", kKindAI);
    const PlayerId other = playerOfKind("other", kKindAI);
    playerRecord(driver).setQvId(kTruck);
    for (const PlayerId stored : {PlayerId{40, 7}, other}) {
        SCOPED_TRACE(stored.slot);
        AnmObject& o = object(kTruck, types.smallLorry, stored);
        ASSERT_EQ(loadVehicleObject(o, 1, live), 1);
        _Vehicle* truck = findVehicle(o.loaded);
        ASSERT_NE(truck, nullptr);
        EXPECT_EQ(truck->player, driver);
        // Led on its player's lane as a computer player's truck.
        const qvVector at = truck->getM().row[3], lane = playerLaneMatrix(driver).row[3];
        EXPECT_LT(std::abs(at.x - lane.x) + std::abs(at.y - lane.y), 5.0f);
        EXPECT_EQ(unloadVehicleObject(o, live), 1);
        registry->reset();
        registry->addClass(kAnmBlockPlayerTrucks);
        registry->addClass(kAnmBlockSemitrailers);
    }
}

TEST_F(VehicleObjects, ATruckOverTheBudgetStaysWithTheSimulation) {
    const PlayerId driver = playerOfKind("computer", kKindAI);
    AnmObject& o = object(kTruck, types.smallLorry, driver);
    EXPECT_EQ(loadVehicleObject(o, 0, live), 1);
    EXPECT_EQ(o.loaded, nullptr);
    EXPECT_NE(checkPlayerId(driver) & kPlayerTruckNotLoaded, 0u);
    EXPECT_EQ(unloadVehicleObject(o, live), 1);
    EXPECT_EQ(checkPlayerId(driver) & kPlayerTruckNotLoaded, 0u);
}

TEST_F(VehicleObjects, OtherStationsAndReplaysGetCopiesAndTheReplaysOwnTruckStarts) {
    struct Case {
        const char* text;
        bool replaying;
        int32_t role;
        int32_t netId;
        bool startVehicle;
    };
    const Case cases[] = {
        {"another station's truck", false, 2, 41, false},
        {"the replay's own truck", true, 1, 42, true},
        {"somebody's truck in a replay", true, 0, 43, false},
        {"a replayed truck without net id", true, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setStartVehicle(nullptr);
        const PlayerId driver = playerOfKind(c.text, kKindAI);
        AnmObject& o = object(kTruck, types.smallLorry, driver, c.netId, c.role);
        ASSERT_EQ(loadVehicleObject(o, 1, c.replaying ? replay : live), 1);
        _Vehicle* copy = findVehicle(o.loaded);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->physicalModel(), nullptr);
        EXPECT_EQ(copy->isReplica != 0, c.netId != 0);
        EXPECT_EQ(copy->anmIndex, kTruck);
        EXPECT_EQ(startVehicle() == copy, c.startVehicle);
        EXPECT_EQ(unloadVehicleObject(o, c.replaying ? replay : live), 1);
        EXPECT_EQ(startVehicle(), nullptr);  // no start vehicle left behind
        registry->deleteObject(kTruck);
    }
    EXPECT_EQ(firstVehicle(), nullptr);
}

// The registry loads another station's vehicles as copies on request; the
// owner's end record releases a copy. The registry then holds the copy's
// record as data again, not the freed copy, its budget is given back, and
// the owner's next announcement loads a copy anew.
TEST_F(VehicleObjects, ACopyItsOwnerEndsLeavesItsRecordAsData) {
    static VehicleObjectContext* context = nullptr;
    context = &live;
    registry->setLoadCallback([](AnmObject* o, int flag) { return loadVehicleObject(*o, flag, *context); });
    registry->setUnloadCallback([](AnmObject* o, int) { return unloadVehicleObject(*o, *context); });
    registry->setBudget(1000);
    registry->createStateMod("tb");
    registry->loadModule("tb");
    struct Case {
        int32_t id;
        int model, role, netId;
    };
    for (const Case c :
         {Case{kTruck, types.smallLorry, 2, 11030}, Case{kTrailer, types.semiTrailer, 0, 11040}}) {
        SCOPED_TRACE(c.id);
        AnmObject& o = object(c.id, c.model, noPlayer(), c.netId, c.role);
        o.flags |= AnmObject::kLoadOnRequest;
        o.size = 100;
        o.load(*registry);
        ASSERT_EQ(o.state, AnmObject::kLoaded);
        ASSERT_NE(findVehicle(o.loaded), nullptr);
        EXPECT_NE(findVehicle(o.loaded)->isReplica, 0);
        EXPECT_EQ(registry->budget(), 900u);

        const int32_t end = 0;
        EXPECT_EQ(scene.world.replicas.apply(c.netId, ReplicaEntry::kInt, &end, sizeof end), 1);
        scene.frame();
        EXPECT_EQ(firstVehicle(), nullptr);
        EXPECT_EQ(o.loaded, nullptr);
        EXPECT_EQ(o.state, AnmObject::kHasData);
        EXPECT_EQ(registry->budget(), 1000u);

        o.load(*registry);
        ASSERT_NE(findVehicle(o.loaded), nullptr);
        registry->unloadModule("tb");
        EXPECT_EQ(firstVehicle(), nullptr);
        registry->loadModule("tb");
    }
    registry->setLoadCallback(nullptr);
    registry->setUnloadCallback(nullptr);
}

TEST_F(VehicleObjects, RefusedRecordsAndUnknownRoomsLeaveDataOnly) {
    const PlayerId human = playerOfKind("human", kKindLive);
    AnmObject& unknownRoom = object(kTruck, types.smallLorry, human, 0, 0, "room_nowhere");
    EXPECT_EQ(loadVehicleObject(unknownRoom, 1, live), 1);
    EXPECT_EQ(unknownRoom.loaded, nullptr);
    AnmObject& copyNowhere = object(kTruck + 1, types.smallLorry, noPlayer(), 5, 2, "room_nowhere");
    EXPECT_EQ(loadVehicleObject(copyNowhere, 1, live), 1);
    EXPECT_EQ(copyNowhere.loaded, nullptr);
    AnmObject& unknownModel = object(kTruck + 2, 999, noPlayer());
    EXPECT_EQ(loadVehicleObject(unknownModel, 1, live), 1);
    EXPECT_EQ(unknownModel.loaded, nullptr);
    registry->createObject(kTruck + 3, "tb");
    const uint8_t shortRecord[12] = {};
    registry->setObjectData(kTruck + 3, "tb", sizeof shortRecord, shortRecord);
    AnmObject& cut = *registry->getObject(kTruck + 3);
    EXPECT_EQ(loadVehicleObject(cut, 1, live), 1);
    EXPECT_EQ(cut.loaded, nullptr);
    EXPECT_EQ(firstVehicle(), nullptr);
    EXPECT_EQ(session().createdPlayerVehicles, 0);
    // Other classes are not a truck's or semitrailer's.
    AnmObject& other = object(kTruck, types.smallLorry);
    other.id = 200005;
    EXPECT_EQ(loadVehicleObject(other, 1, live), 0);
    EXPECT_EQ(unloadVehicleObject(other, live), 0);
    other.id = kTruck;
}

TEST_F(VehicleObjects, AComputerPlayersTruckInNoRoomEndsTheProgram) {
    const PlayerId driver = playerOfKind("computer", kKindAI);
    AnmObject& o = object(kTruck, types.smallLorry, driver, 0, 0, "room_nowhere");
    EXPECT_EXIT(loadVehicleObject(o, 1, live), ::testing::ExitedWithCode(kFatalExitCode), "");
    std::ifstream log("warn.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Create _SecondCar room=room_nowhere"), std::string::npos) << text;
}

TEST_F(VehicleObjects, ASemitrailerIsBuiltButReportedAsNotHandled) {
    AnmObject& o = object(kTrailer, types.semiTrailer);
    EXPECT_EQ(loadVehicleObject(o, 1, live), 0);
    _Vehicle* trailer = findVehicle(o.loaded);
    ASSERT_NE(trailer, nullptr);
    EXPECT_NE(dynamic_cast<_TrailerVehicle*>(trailer), nullptr);
    EXPECT_EQ(trailer->kind(), 2);
    EXPECT_EQ(trailer->anmIndex, kTrailer);
    EXPECT_EQ(session().createdPlayerVehicles, 0);  // not a player's truck
    EXPECT_EQ(unloadVehicleObject(o, live), 1);
    EXPECT_EQ(firstVehicle(), nullptr);

    EXPECT_EQ(loadVehicleObject(o, 1, replay), 0);
    ASSERT_NE(findVehicle(o.loaded), nullptr);
    EXPECT_EQ(findVehicle(o.loaded)->physicalModel(), nullptr);
    EXPECT_EQ(unloadVehicleObject(o, replay), 1);
}

}  // namespace
