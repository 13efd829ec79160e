// Roadside objects in the world's object registry: unloading a module keeps
// each object's state, loading it rebuilds the object where it lay (running
// when it ran); unusable records; and the falling tree.
#include "moving/roadside_registry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/anm_registry.h"
#include "engine/pos_angles.h"
#include "moving/roadside_record.h"
#include "moving/tests/moving_test_support.h"
#include "moving/trash_box.h"
#include "testkit/roadside_fixture.h"

namespace {

using movingtest::expectSameMatrix;
using movingtest::FakeMovingWorld;

constexpr int kBinId = 201003;  // AO number 1, subtype 3

class RoadsideRegistryTest : public ::testing::Test {
protected:
    RoadsideRegistryTest() {
        testkit::loadRoadsideKinds();
        // The class number is the object id without its last three digits: 201003 / 1000 = 201.
        registry.addClass(kBinId / 1000);
        registry.createObject(kBinId, "aa");
        // The hooks are installed for the whole process and refer to this fixture's registry and
        // world, so they must not outlive them.
        installRoadsideHooks(&registry, &scene.world);
        bin = scene.ballObject(0.5f, "bin");
        NameTable::define("bin", bin);
        NameTable::define(scene.room->getName(), scene.room);
    }
    ~RoadsideRegistryTest() override {
        // This runs before the members are destroyed, so the hooks are gone while the registry and
        // the world still exist.
        installRoadsideHooks(nullptr, nullptr);
        NameTable::clear();
    }

    // The record a module's loader starts the object from.
    void store(const qvMatrix& m, const qvVector& v = qvVector(), int scheduled = 0, int guest = 0,
               int extra = 0) {
        // The AO number and subtype must agree with kBinId, and the node name below with the one
        // the constructor defined; the loader finds the bin's node by it.
        RoadsideRecord r;
        r.aoNumber = 1;
        r.subtype = 3;
        r.scheduled = scheduled;
        r.guest = guest;
        r.extra = extra;
        r.V = v;
        r.M = m;
        setRoadsideName(r.roomName, scene.room->getName());
        setRoadsideName(r.nodeName, "bin");
        const std::vector<uint8_t> bytes = writeRoadsideRecord(r);
        registry.setObjectData(kBinId, "aa", static_cast<int32_t>(bytes.size()), bytes.data());
    }
    // The cast is unchecked, so it holds only for objects the roadside loader made. A null
    // `loaded` stays null.
    _TrashBox* loaded() { return static_cast<_TrashBox*>(registry.getObject(kBinId)->loaded); }

    FakeMovingWorld fake;
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::MovingScene scene;
    // Declared after the scene, the registry is destroyed before it.
    AnmRegistry registry;
    qvGroupNode* bin;
};

}  // namespace

TEST_F(RoadsideRegistryTest, UnloadingKeepsTheObjectAndLoadingRebuildsIt) {
    store(translationMatrix(2, 1, 3));
    registry.loadModule("aa");
    _TrashBox* first = loaded();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->anmIndex, kBinId);
    EXPECT_EQ(first->subtype, 3);
    EXPECT_EQ(first->scheduled, 0);
    // Knocked over, it comes to rest somewhere else.
    first->set_V(qvVector(3, 0, 1), "test");
    first->wake();
    // The loop is bounded so that a body which never settles fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 400 && first->scheduled; ++i) scene.frame();
    ASSERT_EQ(first->scheduled, 0);
    // The matrix is copied because `first` must not be used once the module is unloaded.
    const qvMatrix rest = first->M;

    registry.unloadModule("aa");
    EXPECT_EQ(registry.getObject(kBinId)->loaded, nullptr);
    // Unloading has written the state back into the registry as a record, in the same form that
    // store() produces.
    RoadsideRecord kept;
    ASSERT_TRUE(readRoadsideRecord(registry.getObject(kBinId)->data.data(),
                                   registry.getObject(kBinId)->data.size(), kept));
    EXPECT_EQ(kept.aoNumber, 1);
    EXPECT_STREQ(kept.nodeName, "bin");
    // The body has also left the array of moving items, so nothing steps it while its module is
    // away.
    EXPECT_EQ(movingItemArray().count, 0);

    registry.loadModule("aa");
    ASSERT_NE(loaded(), nullptr);
    expectSameMatrix(loaded()->M, rest, 2e-3f);
    EXPECT_EQ(loaded()->scheduled, 0);
}

// The counterpart of the test above: here the module is unloaded after three frames, while the
// body is still moving.
TEST_F(RoadsideRegistryTest, AnObjectUnloadedWhileRunningRunsOnWhenLoaded) {
    store(translationMatrix(0, 0, 3));
    registry.loadModule("aa");
    loaded()->set_V(qvVector(2, 0, 0), "test");
    loaded()->wake();
    scene.frames(3);
    // Velocity and matrix are taken by value, since the object behind loaded() is replaced by the
    // reload.
    const qvVector v = loaded()->V;
    const qvMatrix m = loaded()->M;
    registry.unloadModule("aa");
    registry.loadModule("aa");
    // Nobody calls wake() after the reload; the running state comes from the record's `scheduled`
    // field.
    EXPECT_EQ(loaded()->scheduled, 1);
    movingtest::expectNear(loaded()->V, v, 1e-5f);
    EXPECT_NEAR(loaded()->M.row[3].x, m.row[3].x, 1e-3);
    const float x = loaded()->M.row[3].x;
    scene.frames(3);
    // A restored flag alone would not show that the body is stepped again, so it must also have
    // moved on along x.
    EXPECT_GT(loaded()->M.row[3].x, x);
}

TEST_F(RoadsideRegistryTest, TheGameMakesTheObjectOfARecordOnItsHostOrAsACopy) {
    const struct {
        int guest, extra;
        // For a guest copy the record's `extra` holds the net id, so 7000 comes back as 7000. With
        // guest 0 the game is asked for -1, whatever id the host then gives.
        int netId;  // what the game is asked for: -1 an object hosted here
    } cases[] = {{0, 0, -1}, {1, 7000, 7000}};
    for (const auto& c : cases) {
        fake.madeTrash.clear();
        store(translationMatrix(0, 0, 3), qvVector(), 0, c.guest, c.extra);
        registry.loadModule("aa");
        ASSERT_EQ(fake.madeTrash.size(), 1u) << c.guest;
        EXPECT_EQ(fake.madeTrash[0].ao, 1);
        EXPECT_EQ(fake.madeTrash[0].subtype, 3);
        EXPECT_EQ(fake.madeTrash[0].netId, c.netId);
        ASSERT_NE(loaded(), nullptr);
        EXPECT_EQ(loaded()->isReplica, c.guest);
        EXPECT_EQ(loaded()->cluster.guest, c.guest);
        // Each case starts with the module unloaded, so the next loadModule() has an object to
        // make.
        registry.unloadModule("aa");
    }
}

TEST_F(RoadsideRegistryTest, OnlyAQueryOfTheLoaderMakesNothing) {
    store(translationMatrix(0, 0, 3));
    AnmObject* object = registry.getObject(kBinId);
    // With 0 as second argument the loader only answers that the id is one of its own: 1 is
    // returned and no body appears.
    EXPECT_EQ(_TrashBox_loadTB(object, 0), 1);
    EXPECT_EQ(movingItemArray().count, 0);
    // 150001 lies below the roadside ids, which start at 200000, so both loading and unloading
    // decline it with 0.
    AnmObject other(150001);
    EXPECT_EQ(_TrashBox_loadTB(&other, 1), 0);
    EXPECT_EQ(unloadTrashBox(&other, 0), 0);
}

TEST_F(RoadsideRegistryTest, AnUnusableRecordStopsTheProgram) {
    // 1000 upward is still a speed a record may hold.
    store(translationMatrix(0, 0, 3), qvVector(0, 0, 1000));
    // The limit itself is accepted; only a speed above 1000, such as the 1000.5 below, makes the
    // record unusable.
    EXPECT_EQ(_TrashBox_loadTB(registry.getObject(kBinId), 1), 1);
    delete loaded();

    store(translationMatrix(0, 0, 3), qvVector(0, 0, 1000.5f));
    // The statement runs in a child process, so the exit leaves this test running. The message is
    // therefore read from the log file and not from memory.
    EXPECT_EXIT(_TrashBox_loadTB(registry.getObject(kBinId), 1), testing::ExitedWithCode(1), "");
    const std::string log = dir.read("warn.log");
    EXPECT_NE(log.find("_TrashBox_loadTB():\nobj_name=\"bin\" obj="), std::string::npos) << log;
    // The log gives the tech index, AO number 1 less one, followed by the subtype 3.
    EXPECT_NE(log.find("\ntype=2 numberTech=0 num=3 max_trashbox=8"), std::string::npos) << log;
    EXPECT_NE(
        log.find("\nV=[0.000000 0.000000 1000.500000] (?>1000)  W=[0.000000 0.000000 0.000000] (?>100)"),
        std::string::npos)
        << log;

    // At 100 bytes the record ends inside the room name, which starts at byte 92, so it is too
    // short to be read.
    registry.getObject(kBinId)->data.resize(100);
    EXPECT_EXIT(_TrashBox_loadTB(registry.getObject(kBinId), 1), testing::ExitedWithCode(1), "");
}

TEST_F(RoadsideRegistryTest, AFallingTreeTakesItsHittersVelocity) {
    testkit::TestBall lorry(scene, qvVector(-1.5f, 0, 1), 0.5f, 1000);
    // The tree's push is computed from this previous velocity of the body that hits it.
    lorry.prevV = qvVector(10, 0, 0);
    auto* trunk = scene.ballObject(0.5f, "trunk");
    qvGroupNode standing("standing"), crown("crown");
    scene.room->addChild(0, &standing, nullptr);
    // The answer depends on the last argument: 1 gives 0 here, while 0 gives 1 in the call below.
    EXPECT_EQ(createHostTreeBox(scene.room, translationMatrix(0, 0, 3), trunk, &standing, &crown, 1), 0);
    EXPECT_EQ(movingItemArray().count, 1);
    EXPECT_EQ(createHostTreeBox(scene.room, translationMatrix(0, 0, 3), trunk, &standing, &crown, 0), 1);
    auto* tree = dynamic_cast<_FTree*>(movingItemArray().items[0]);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->boxKind, _MovingBox::kTree);
    EXPECT_EQ(tree->scheduled, 1);
    // Along the ground the lorry's way, a little up: 0.2 of its speed.
    const qvVector d = normalize(qvVector(1, 0, 0.2f));
    // With a hitter's speed of 10 the length is 2, which makes V about (1.96, 0, 0.39).
    movingtest::expectNear(tree->V, d * 2.0f, 1e-4f);
    // It turns about the axis across the push.
    const qvVector w = rotate(tree->iW, tree->M);
    EXPECT_NEAR(w.x, 0, 1e-5);
    EXPECT_LT(w.y, 0);
    // The standing tree is both taken out of the room and hidden, so it isn't shown beside the
    // falling one.
    EXPECT_EQ(standing.parent, nullptr);
    EXPECT_TRUE(standing.hidden());
    EXPECT_EXIT(createHostTreeBox(nullptr, qvMatrix(), trunk, nullptr, nullptr, 0),
                testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("createHostTreeBox(): treebox==NULL||room==NULL"), std::string::npos);
}
