// The helicopter objects' load and unload hooks.
#include "vehicles/helicopters/copter_hooks.h"

#include <gtest/gtest.h>

#include "engine/anm_registry.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_message_writer.h"
#include "vehicles/helicopters/copter_record.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// Calls the load and unload hooks directly on registry objects whose data are serialised
// helicopter records, then looks at the object's loaded pointer, the vehicle list and the cluster.
// The fixture puts a stub beneath the helicopter hooks, and previousAnswer is what that stub
// returns: with 0 the load hook goes on to its own work, with 5 it hands the 5 back and builds
// nothing. A body made by a load lives until the matching unload, which also writes its state back
// into the object's data.
int previousAnswer = 0;
int previousHook(AnmObject*, int) {
    return previousAnswer;
}

class CopterHooks : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        NameTable::define("k50", &copterModel);
        copterClusters = testkit::defineClusters(models.get(), {"k50_car_cl"});
        InitVehicleNodes();
        registry.addClass(300);
        // The answer is a global and outlives the fixture, so a 5 left by one test would make the
        // loads of the next one build nothing.
        previousAnswer = 0;
        // The stubs go in before installCopterHooks, so that they are the earlier hooks it finds
        // and passes calls through.
        registry.setLoadCallback(previousHook);
        registry.setUnloadCallback(previousHook);
        installCopterHooks(&registry, &scene.world);
        // The world's rooms are known by name, as a module's loader names them.
        NameTable::define(scene.room->getName(), static_cast<qvNode*>(scene.room));
    }
    void TearDown() override {
        // The hooks were given pointers to the registry and the world, so they come out while both
        // still exist.
        uninstallCopterHooks();
        VehicleWorld::TearDown();
    }
    // An object with the record's bytes; its module wanted.
    AnmObject* object(int32_t id, const std::vector<uint8_t>& bytes) {
        // The object must exist under this id and module before its data can be set. The class is
        // the id divided by 1000: 300001 belongs to class 300, 12005 to class 12.
        registry.createObject(id, "aa");
        registry.setObjectData(id, "aa", static_cast<int32_t>(bytes.size()), bytes.data());
        return registry.getObject(id);
    }
    // The valid record that the tests start from. Its word 77 matches no owner, so it loads as a
    // plain body; the height lets two bodies be told apart.
    testkit::CopterBytes replica(float height = 80) {
        testkit::CopterBytes c;
        c.techIndex = types.car;
        c.replica = 1;
        c.word = 77;
        c.room = scene.room->getName();
        c.V = qvVector(0, 20, 0);
        c.M = translationMatrix(0, 0, height);
        return c;
    }

    qvGroupNode copterModel{"k50"};
    std::vector<std::unique_ptr<Cluster>> copterClusters;
    AnmRegistry registry;
};

TEST_F(CopterHooks, TwoBodiesShareOneClusterLoad) {
    AnmObject* a = object(300001, testkit::copterRecord(replica(80)));
    AnmObject* b = object(300002, testkit::copterRecord(replica(120)));
    EXPECT_EQ(_Copter_load(a, 1), 1);
    EXPECT_EQ(_Copter_load(b, 1), 1);
    _Vehicle* first = findVehicle(a->loaded);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(findVehicle(b->loaded), nullptr);
    EXPECT_TRUE(first->isHelicopter());
    EXPECT_EQ(first->copterNumber, 1);
    EXPECT_EQ(first->anmIndex, 300001);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(first->cornerWheel[j], 0);
    // Two bodies are counted over one cluster. The first unload leaves the cluster loaded for the
    // other body, and the second one releases it.
    EXPECT_EQ(vehicleGlobalNodes.copterBodies, 2);
    EXPECT_TRUE(copterClusters[0]->loaded());

    EXPECT_EQ(_Copter_unload(a, 0), 1);
    EXPECT_EQ(a->loaded, nullptr);
    EXPECT_TRUE(copterClusters[0]->loaded());
    EXPECT_EQ(_Copter_unload(b, 0), 1);
    EXPECT_FALSE(copterClusters[0]->loaded());
    EXPECT_EQ(firstVehicle(), nullptr);

    // The bodies left fresh records with their objects.
    CopterRecord back;
    // Read from the second object, so the height expected below is its 120 and not the first one's
    // 80.
    ASSERT_TRUE(parseCopterRecord(b->data.data(), b->data.size(), &back));
    EXPECT_EQ(back.techIndex, types.car);
    EXPECT_EQ(back.bodyWord, 77);
    EXPECT_EQ(back.controllerState, kCopterNoController);
    EXPECT_EQ(back.roomName, scene.room->getName());
    EXPECT_EQ(back.modelName, "k50");
    EXPECT_NEAR(back.M.row[3].z, 120, 1e-3);
}

// A copy made from another station's or a recording's announcement carries
// the owner's net id as its parameter: it follows the owner's space. Any
// other parameter leaves a plain body.
TEST_F(CopterHooks, ACopyWithItsOwnersNetIdFollowsIt) {
    testkit::CopterBytes c = replica();
    c.word = 11030;
    AnmObject* copy = object(300003, testkit::copterRecord(c));
    ASSERT_EQ(_Copter_load(copy, 1), 1);
    _Vehicle* body = findVehicle(copy->loaded);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isHelicopter());
    EXPECT_EQ(body->isReplica, 1);
    EXPECT_EQ(body->objectNetId, 11030);
    // The space entry is looked up at the net id plus the offset, not at the bare 11030.
    EXPECT_EQ(scene.world.replicas.find(11030 + qvNetObject::kSpaceOffset), body->spaceEntry);

    // 11031 is next to the accepted 11030, so being close to an owner's id is not enough. The
    // first copy stays loaded while these come and go.
    for (int word : {77, 11031, -1000}) {
        c.word = word;
        AnmObject* plain = object(300004, testkit::copterRecord(c));
        ASSERT_EQ(_Copter_load(plain, 1), 1);
        ASSERT_NE(findVehicle(plain->loaded), nullptr);
        EXPECT_EQ(findVehicle(plain->loaded)->isReplica, 0) << word;
        // The next round uses id 300004 again, so its body has to be gone by then.
        EXPECT_EQ(_Copter_unload(plain, 0), 1);
    }
    EXPECT_EQ(_Copter_unload(copy, 0), 1);
}

TEST_F(CopterHooks, RecordsThatCannotBeFlownBuildNothing) {
    // Each bad record is this valid one with a single thing changed, so a refusal can be put down
    // to that change.
    testkit::CopterBytes c = replica();
    std::vector<std::vector<uint8_t>> bad;
    std::vector<uint8_t> cut = testkit::copterRecord(c);
    cut.pop_back();
    bad.push_back(cut);
    testkit::CopterBytes longRoom = c;
    // 32 characters fill the name field and leave no place for the terminator.
    longRoom.room = std::string(32, 'r');
    bad.push_back(testkit::copterRecord(longRoom));
    testkit::CopterBytes tech = c;
    tech.techIndex = 80;
    bad.push_back(testkit::copterRecord(tech));
    testkit::CopterBytes noRoom = c;
    // Well formed as bytes, but no room is defined under this name.
    noRoom.room = "room9999";
    bad.push_back(testkit::copterRecord(noRoom));
    testkit::CopterBytes fast = c;
    fast.V = qvVector(0, 1001, 0);
    bad.push_back(testkit::copterRecord(fast));
    testkit::CopterBytes spinning = c;
    // NaN compares false with any limit, so a plain "greater than" test would let it through.
    spinning.W = qvVector(NAN, 0, 0);
    bad.push_back(testkit::copterRecord(spinning));
    testkit::CopterBytes flown = c;  // this station's: no controller yet
    flown.replica = 0;
    bad.push_back(testkit::copterRecord(flown));
    int32_t id = 300010;
    for (const std::vector<uint8_t>& bytes : bad) {
        AnmObject* o = object(id++, bytes);
        // The answer is still 1: the object is of the helicopters' class and counts as handled,
        // though nothing was built. The id has already moved on here, so a failure of the first
        // record, 300010, is reported as 300011.
        EXPECT_EQ(_Copter_load(o, 1), 1) << id;
        EXPECT_EQ(o->loaded, nullptr) << id;
        EXPECT_EQ(firstVehicle(), nullptr) << id;
    }
}

TEST_F(CopterHooks, OtherObjectsAndEarlierHooks) {
    registry.addClass(12);
    registry.createObject(12005, "aa");
    // An object of another class gets the earlier hook's answer, which is 0 here.
    EXPECT_EQ(_Copter_load(registry.getObject(12005), 1), 0);
    EXPECT_EQ(_Copter_unload(registry.getObject(12005), 0), 0);
    AnmObject* o = object(300003, testkit::copterRecord(replica()));
    EXPECT_EQ(_Copter_load(o, 0), 1);  // not loading: nothing built
    EXPECT_EQ(o->loaded, nullptr);
    previousAnswer = 5;  // the earlier hook took it
    EXPECT_EQ(_Copter_load(o, 1), 5);
    EXPECT_EQ(o->loaded, nullptr);
}

TEST_F(CopterHooks, UnloadWithoutABodyStopsTheProgram) {
    AnmObject* o = object(300004, testkit::copterRecord(replica()));
    // The statement runs in a child process, so the exit with code 1 does not end the test run.
    // The object was never loaded and therefore has no body to unload.
    EXPECT_EXIT(_Copter_unload(o, 0), testing::ExitedWithCode(1), "");
}

}  // namespace
