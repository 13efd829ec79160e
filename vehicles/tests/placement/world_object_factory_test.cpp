// Objects made from creation records: trucks and semitrailers with their
// placement records by replay and id, replacement by id, the own truck kept
// in a live game, the records refused, the simulation's vehicles and
// helicopters, and the start light.
#include "vehicles/placement/world_object_factory.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/anm_registry.h"
#include "net/net_station.h"
#include "platform/fs.h"
#include "testkit/anm_obj_record_writer.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/traffic/player_sync.h"
#include "vehicles/traffic/start_light.h"

namespace world_object_factory_test {

// The thousands of an id are its block and the rest is its number: 100003 is number 3 of block
// 100, 101002 is number 2 of block 101.
constexpr int32_t kTruck = 100003;
constexpr int32_t kTrailer = 101002;

// The registry's load hook as the game's would: a truck object gets a
// vehicle placed from its record.
struct Loads {
    // Ids in the order the hook was asked to load them, so an empty list shows that a create
    // loaded nothing.
    std::vector<int32_t> ids;
    // The hook receives just the object and its flags, so the place for a new vehicle has to come
    // from here; SetUp fills it in before each test.
    qvNetWorld* world = nullptr;
    qvNode* room = nullptr;
} loads;

// Bit 0 of the flags asks for the load; without it nothing is noted and 0 goes back. Objects
// outside the truck block are noted too, but get no vehicle and keep loaded as it was.
int loadObject(AnmObject* object, int flags) {
    if (!(flags & 1)) return 0;
    loads.ids.push_back(object->id);
    if (object->id / 1000 == kAnmBlockPlayerTrucks) {
        AnmObjRecord r;
        // The reader returns null when the record is good and an error otherwise, so this branch
        // is the refused record: the load still counts as done, with no vehicle made.
        if (readAnmObjRecord(object->data.data(), object->data.size(), vehicleCount, &r)) return 1;
        auto* v = new _Vehicle(loads.world, r.techIndex(), loads.room, r.matrix);
        v->anmIndex = object->id;
        object->loaded = v;
    }
    return 1;
}

// The pointer is cleared right after the delete, so that a later look at the object can't reach
// the destroyed vehicle.
int unloadObject(AnmObject* object, int) {
    delete findVehicle(object->loaded);
    object->loaded = nullptr;
    return 1;
}

class WorldObjectFactory : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        // Variant 0 clusters of the truck and the semitrailer.
        for (auto& c :
             testkit::defineClusters(models.get(), {"test_lorry_1_car_cl", "test_trailer_1_car_cl"}))
            clusters.push_back(std::move(c));
        // Runs after the clusters are defined, since the asserts below need cluster 0 of both
        // types; the tests later compare an object's size with the size of that cluster.
        InitVehicleNodes();
        ASSERT_NE(vehicleTypeNodes[types.lorry].cluster[0], nullptr);
        ASSERT_NE(vehicleTypeNodes[types.semiTrailer].cluster[0], nullptr);
        registry = scene.world.anmRegistry();
        // Block 102 is left out: the refusal test uses 102003 as an id whose block has no class.
        for (int block : {100, 101, 203, 300}) registry->addClass(block);
        // "tb" is the one module made known here. "zz" stays unknown, which the refusal test and
        // the replay module test depend on.
        registry->createStateMod("tb");
        registry->loadModule("tb");
        registry->setLoadCallback(loadObject);
        registry->setUnloadCallback(unloadObject);
        // The struct outlives a single test, so ids noted by an earlier one have to go before the
        // new world and room are set.
        loads = Loads();
        loads.world = &scene.world;
        loads.room = scene.room;
    }
    void TearDown() override {
        // The start vehicle is set through a free function and not held by the fixture, so it is
        // cleared here before the tasks are released and the registry is reset. The base teardown
        // comes last because the steps before it still use the scene.
        setStartVehicle(nullptr);
        scene.world.taskManager().releaseAll();
        registry->reset();
        VehicleWorld::TearDown();
    }
    // The result is non-null just for a start light. For trucks, trailers and helicopters the
    // tests look the object up in the registry afterwards. The default matrix is the one the
    // expected records repeat.
    _Traffic_Light* create(const char* kind, const char* model, int32_t id, int32_t netId,
                           const qvMatrix& m = translationMatrix(10, 20, 1)) {
        return createWorldObject(&scene.world, kind, scene.room->getName(), model, 0, 0, id, m, netId);
    }
    // Builds the bytes with the testkit's own writer, so comparing them with an object's data
    // checks the whole record at once, including the fields that keep the writer's defaults.
    std::vector<uint8_t> expectedRecord(int techIndex, int32_t netId, int32_t role, const qvMatrix& m) const {
        testkit::AnmObjRecordBytes r;
        r.model = techIndex;
        r.room = scene.room->getName();
        r.matrix = m;
        r.netId = netId;
        r.role = role;
        return testkit::anmObjRecord(r);
    }

    testkit::RecordingVehicleGameLink link;
    AnmRegistry* registry = nullptr;
};

TEST_F(WorldObjectFactory, ATrucksRoleFollowsTheReplayAndItsId) {
    struct Case {
        int recording;
        int32_t ownTruck;
        int role;
        bool onRequest;
    };
    const Case cases[] = {
        {0, -1, 2, true},       // another station's truck in a live game
        {1, kTruck, 2, true},   // recording is still a live game
        {2, -1, 0, true},       // a replay: somebody's truck
        {3, kTruck, 1, false},  // the replay's own truck loads with its module
    };
    // The registry isn't reset between cases, so from the second one on the id already exists. The
    // role going from 2 to 0 and then to 1 shows that a replay rewrites the stored record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recording);
        link.recording = c.recording;
        link.ownTruck = c.ownTruck;
        // Recording values 0 and 1 count as live, 2 and 3 as a replay: 3 > 1 with the own id gives
        // role 1, while 1 > 1 is false and gives role 2 even for the own id.
        EXPECT_EQ(replicatedTruckRole(c.recording > 1, kTruck, c.ownTruck), c.role);
        EXPECT_EQ(create("tb", "test_lorry", kTruck, 7001), nullptr);
        const AnmObject* object = registry->getObject(kTruck);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->data, expectedRecord(types.lorry, 7001, c.role, translationMatrix(10, 20, 1)));
        // The size is taken from the type's cluster, not from the length of the record in data.
        EXPECT_EQ(object->size, vehicleTypeNodes[types.lorry].cluster[0]->size());
        EXPECT_EQ((object->flags & AnmObject::kLoadOnRequest) != 0, c.onRequest);
        EXPECT_EQ(object->state, AnmObject::kLoaded);
    }
}

// A trailer gets role 0 even in a live game, where a truck gets 2. The matrix differs from the
// default of create, so the record must hold the one passed in.
TEST_F(WorldObjectFactory, ASemitrailersRecordIsPinned) {
    const qvMatrix m = translationMatrix(-4, 8, 1.5f);
    create("tb", "test_trailer", kTrailer, 7003, m);
    const AnmObject* object = registry->getObject(kTrailer);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->data, expectedRecord(types.semiTrailer, 7003, 0, m));
    EXPECT_EQ(object->size, vehicleTypeNodes[types.semiTrailer].cluster[0]->size());
    // Exactly one entry: a single create loads the object once.
    EXPECT_EQ(loads.ids, std::vector<int32_t>{kTrailer});
}

// Both the net id and the matrix change in the second call, so a record that was only partly
// rewritten would not match.
TEST_F(WorldObjectFactory, TheSameIdTwiceReplacesTheFirstRecord) {
    link.recording = 2;
    create("tb", "test_trailer", kTrailer, 7003);
    create("tb", "test_trailer", kTrailer, 7005, translationMatrix(1, 2, 3));
    EXPECT_EQ(registry->getObject(kTrailer)->data,
              expectedRecord(types.semiTrailer, 7005, 0, translationMatrix(1, 2, 3)));
}

TEST_F(WorldObjectFactory, ALiveGameKeepsTheOwnTruckAReplayReplacesIt) {
    create("tb", "test_lorry", kTruck, 7001);
    const AnmObject* first = registry->getObject(kTruck);
    ASSERT_EQ(first->state, AnmObject::kLoaded);
    // The truck that the load hook built becomes the one the game follows. That is what marks it
    // as the own truck for the next create; link.ownTruck is not touched here.
    link.followed = findVehicle(first->loaded);
    ASSERT_NE(link.followed, nullptr);
    // A copy, because first points at the registry's object and its data could change in place.
    const std::vector<uint8_t> kept = first->data;

    create("tb", "test_lorry", kTruck, 9001);
    // The same address as well as the same bytes: the live create with net id 9001 neither remade
    // the object nor wrote to it.
    EXPECT_EQ(registry->getObject(kTruck), first);
    EXPECT_EQ(registry->getObject(kTruck)->data, kept);

    // The followed truck is still set, yet the replay's record wins. Its role is 0 because
    // link.ownTruck doesn't name this id.
    link.recording = 2;
    create("tb", "test_lorry", kTruck, 9001);
    EXPECT_EQ(registry->getObject(kTruck)->data,
              expectedRecord(types.lorry, 9001, 0, translationMatrix(10, 20, 1)));
}

TEST_F(WorldObjectFactory, ALiveGameKeepsTheVehiclesItNumberedItself) {
    // This station's own semitrailer: its record carries no net id.
    registry->createObject(kTrailer, "tb");
    // Net id 0 is what sets this record apart from one that came over the net. The position (5, 5,
    // 1) differs from the default of create, so an overwrite would show in the bytes.
    const std::vector<uint8_t> own = expectedRecord(types.semiTrailer, 0, 0, translationMatrix(5, 5, 1));
    registry->setObjectData(kTrailer, "tb", static_cast<int32_t>(own.size()), own.data());
    create("tb", "test_trailer", kTrailer, 9003);
    EXPECT_EQ(registry->getObject(kTrailer)->data, own);
    // A replay replaces it.
    link.recording = 2;
    create("tb", "test_trailer", kTrailer, 9003);
    EXPECT_EQ(registry->getObject(kTrailer)->data,
              expectedRecord(types.semiTrailer, 9003, 0, translationMatrix(10, 20, 1)));
}

TEST_F(WorldObjectFactory, RecordsFromOutsideAreCheckedBeforeAnythingChanges) {
    qvMatrix notANumber = translationMatrix(0, 0, 0);
    // One element that is not a number is enough to have the whole matrix refused.
    notANumber.row[1].y = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        const char* kind;
        const char* model;
        int32_t id;
        qvMatrix m;
    };
    // Each case spoils one argument and keeps the others usable. 102003 / 1000 gives 102, a block
    // without a class; 100500 has the good block 100 but the number 500.
    const Case cases[] = {
        {"unknown model", "tb", "no_such_truck", kTruck, qvMatrix()},
        {"unknown module", "zz", "test_lorry", kTruck, qvMatrix()},
        {"no module name", "tbx", "test_lorry", kTruck, qvMatrix()},
        {"block 102", "tb", "test_lorry", 102003, qvMatrix()},
        {"number 500", "tb", "test_lorry", 100500, qvMatrix()},
        {"negative id", "tb", "test_lorry", -5, qvMatrix()},
        {"matrix", "tb", "test_lorry", kTruck, notANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(createWorldObject(&scene.world, c.kind, "room", c.model, 0, 0, c.id, c.m, 1), nullptr);
        EXPECT_EQ(registry->getObject(kTruck), nullptr);
    }
    // Covers the cases whose id isn't kTruck as well: no load was asked for under any id.
    EXPECT_TRUE(loads.ids.empty());
}

// A replay starts without the simulation's world, so the module its trucks
// stand in may be unknown to the registry yet: it is taken when the world
// has the module's file, never in a live game. A vehicle announces its
// model by the node-name prefix of its type.
TEST_F(WorldObjectFactory, AReplayTakesAModuleOfTheWorldNotLoadedYet) {
    EXPECT_EQ(techIndexByName("test_lorry_"), types.lorry);
    link.ownTruck = -1;
    // The same record is tried three times: a replay without the module's file, a live game with
    // the file, and a replay with the file. Just the last one makes the object.
    link.recording = 2;
    create("zz", "test_lorry_", kTruck, 7001);
    EXPECT_EQ(registry->getObject(kTruck), nullptr) << "no file of the module";
    // Three bytes are enough for the third attempt to succeed, so here it is the presence of the
    // file that counts.
    ASSERT_TRUE(platform::writeFile("zz.b3d", "b3d", 3));
    link.recording = 0;
    create("zz", "test_lorry_", kTruck, 7001);
    EXPECT_EQ(registry->getObject(kTruck), nullptr) << "a live game";
    link.recording = 2;
    create("zz", "test_lorry_", kTruck, 7001);
    ASSERT_NE(registry->getObject(kTruck), nullptr);
    // The create itself made the module known to the registry; SetUp adds just "tb".
    EXPECT_NE(registry->findStateMod("zz"), nullptr);
    EXPECT_EQ(registry->getObject(kTruck)->data,
              expectedRecord(types.lorry, 7001, 0, translationMatrix(10, 20, 1)));
    // A name that is no plain module name stays unknown, its file or not.
    ASSERT_TRUE(platform::writeFile("...b3d", "b3d", 3));
    create("..", "test_lorry_", kTruck + 1, 7001);
    EXPECT_EQ(registry->findStateMod(".."), nullptr);
    EXPECT_EQ(registry->getObject(kTruck + 1), nullptr);
}

TEST_F(WorldObjectFactory, SimulationVehiclesAndHelicoptersGoThroughTheGame) {
    // The link's answer for the simulation's vehicle. Its tech index decides the size: the object
    // gets that of the car's cluster 0, while the helicopter's stays 0.
    link.objectClass = 3;
    link.objectClassTech = types.car;
    create("tb", "anmobj0203007", 203007, 7007);
    create("tb", "k50", 300004, 7009);
    EXPECT_EQ(link.objectsAdded, (std::vector<int32_t>{203007, 300004}));
    EXPECT_EQ(registry->getObject(203007)->size, vehicleTypeNodes[types.car].cluster[0]->size());
    EXPECT_EQ(registry->getObject(300004)->size, 0u);
    // Live: the objects have no data yet, so nothing loads.
    EXPECT_TRUE(loads.ids.empty());

    link.recording = 2;  // a replay shows them from their records
    // The object is there from the live create; with the replay on, the same call now leads to a
    // load.
    create("tb", "k50", 300004, 7009);
    EXPECT_EQ(loads.ids, std::vector<int32_t>{300004});
}

TEST_F(WorldObjectFactory, TheReplaysOwnTruckTakesTheViewer) {
    // Three settings work together: a viewer exists, the game is a replay and the id is the
    // replay's own truck. The load hook builds the vehicle during create, so the start vehicle and
    // the viewer's attachment can be checked as soon as it returns.
    link.viewer = true;
    link.recording = 2;
    link.ownTruck = kTruck;
    create("tb", "test_lorry", kTruck, 7001);
    const AnmObject* object = registry->getObject(kTruck);
    ASSERT_EQ(object->state, AnmObject::kLoaded);
    _Vehicle* truck = findVehicle(object->loaded);
    EXPECT_EQ(startVehicle(), truck);
    EXPECT_EQ(link.attached, std::vector<_Vehicle*>{truck});
}

TEST_F(WorldObjectFactory, OneStartLightWhileTheViewerExists) {
    EXPECT_EQ(create(kStartLightKind, "", 0, 7011), nullptr);  // no viewer yet
    link.viewer = true;
    _Traffic_Light* light = create(kStartLightKind, "", 0, 7011);
    ASSERT_NE(light, nullptr);
    // The link now holds the light, and the later create with net id 7013 returns null while it
    // exists.
    EXPECT_EQ(link.light, light);
    EXPECT_EQ(light->manager(), &scene.world.taskManager());
    EXPECT_EQ(light->ownRoom, 1);
    EXPECT_EQ(light->netId, 7011);
    EXPECT_GT(light->pendingActivations(), 0);  // restarted
    // The light can be found by its net id, as a replicated object.
    EXPECT_NE(scene.world.replicas.find(7011), nullptr);
    EXPECT_EQ(create(kStartLightKind, "", 0, 7013), nullptr);
    EXPECT_TRUE(loads.ids.empty());
}

TEST_F(WorldObjectFactory, AStartLightIsTakenOnlyFromTheSessionsHost) {
    // A guest whose host is peer 3: a light from 3 is taken, one from 4 is not. Peer 0 needs no
    // station, while any other peer in the cases is refused when there is none.
    NetStation joined;
    joined.state = NetStation::kAccepted;
    joined.hostId = 3;
    NetStation hosting;
    hosting.state = NetStation::kHosting;
    struct Case {
        int peer;
        const NetStation* station;
        bool taken;
    };
    const Case cases[] = {
        {0, nullptr, true},    // a recording or this station
        {3, &joined, true},    // the host
        {4, &joined, false},   // another guest
        {3, &hosting, false},  // the host takes none
        {3, nullptr, false},
    };
    for (const Case& c : cases) EXPECT_EQ(startLightSenderAccepted(c.peer, c.station), c.taken) << c.peer;
}

}  // namespace world_object_factory_test
