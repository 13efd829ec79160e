// The placement records kept up to date and the simulation's questions by
// anm id.
#include "vehicles/placement/anm_obj_store.h"

#include "ai/world/player_list.h"
#include "engine/anm_registry.h"
#include "testkit/anm_obj_record_writer.h"
#include "vehicles/placement/anm_obj_queries.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

// Checks how the placement records in the object registry are asked about and kept up to date. A
// test plants an object with a record's bytes, sometimes puts a vehicle in its loaded slot, calls
// a query or a store function by anm id and reads the bytes back through readAnmObjRecord. Which
// parts of a record change depends on the case: a vehicle without a player writes its own place,
// while a player's vehicle leaves the stored place alone. The registry comes from the fixture's
// world and the player list is global, so both are emptied around each test.
constexpr int32_t kTruck = 100003;
constexpr int32_t kTrailer = 101004;

// Counts kept at file level because the registry's callbacks are plain functions; a test that
// reads them sets them to zero first.
int loads = 0;
int unloads = 0;
// Answers 1 but makes no vehicle, so a test that needs one in the loaded slot puts it there
// itself.
int countLoad(AnmObject*, int) {
    ++loads;
    return 1;
}
int countUnload(AnmObject*, int) {
    ++unloads;
    return 1;
}

// Gives the room's root the module name "tb", the same as object()'s default, so a vehicle
// standing in the fixture's room and its planted object belong to one module.
class AnmObjStore : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        registry = scene.world.anmRegistry();
        registry->addClass(kAnmBlockPlayerTrucks);
        registry->addClass(kAnmBlockSemitrailers);
        scene.world.setModuleName(scene.room->root(), "tb");
        clearPlayers();
    }
    void TearDown() override {
        clearPlayers();
        // The registry was got from the fixture's world, so it is emptied before the base class
        // takes that down.
        registry->reset();
        VehicleWorld::TearDown();
    }
    AnmObject* object(int32_t id, const testkit::AnmObjRecordBytes& r, const char* module = "tb") {
        registry->createObject(id, module);
        const std::vector<uint8_t> bytes = testkit::anmObjRecord(r);
        registry->setObjectData(id, module, static_cast<int32_t>(bytes.size()), bytes.data());
        return registry->getObject(id);
    }
    // Reads with a tech count of 1000, so that no type the fixture uses is refused for its index.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    static AnmObjRecord recordOf(const AnmObject& o) {
        AnmObjRecord r;
        EXPECT_EQ(readAnmObjRecord(o.data.data(), o.data.size(), 1000, &r), nullptr);
        return r;
    }
    // A record whose room and place, x = 900, are far from where the tests stand their vehicles,
    // so it shows at once whether a store rewrote the place or kept it.
    static testkit::AnmObjRecordBytes far() {
        testkit::AnmObjRecordBytes r;
        r.model = 1;
        r.number = 3;
        r.room = "room_far";
        r.damage = 0.5f;
        r.matrix = translationMatrix(900, 0, 0);
        return r;
    }
    AnmRegistry* registry = nullptr;
};

TEST_F(AnmObjStore, AnIdWithoutObjectGetsTheQuietAnswers) {
    EXPECT_EQ(getAnmObjDamage(*registry, 100007), 0.0);
    EXPECT_EQ(anmObjHasPhys(*registry, 100007), 0);
    EXPECT_EQ(anmObjModuleFlag(*registry, 100007), 0);
    EXPECT_EQ(anmObjModuleFlag(*registry, -1), 0);
    // With no object to weigh, the default minimum decides alone: a budget equal to it is enough
    // and one byte less is not.
    registry->setBudget(AnmRegistry::kDefaultMinimumFree);
    EXPECT_EQ(anmObjCanLoad(*registry, 100007), 1);
    registry->setBudget(AnmRegistry::kDefaultMinimumFree - 1);
    EXPECT_EQ(anmObjCanLoad(*registry, 100007), 0);
    registry->setLoadCallback(countLoad);
    loads = 0;
    loadAnmObj(*registry, 100007);
    unloadAnmObj(*registry, 100007);
    EXPECT_EQ(loads, 0);
}

TEST_F(AnmObjStore, CanLoadWeighsTheObjectThenTheMinimum) {
    AnmObject* o = object(kTruck, far());
    struct Case {
        uint32_t size, budget;
        int expected;
    };
    // An object needs the smaller of its own size and the minimum free. 50000 fits in 60000 but
    // not in 40000; 300000 may load with 160000 because the minimum is already met, but not with
    // 150000. An object of size 0 loads even with no budget.
    for (const Case& c : {Case{50000, 60000, 1}, Case{50000, 40000, 0}, Case{300000, 160000, 1},
                          Case{300000, 150000, 0}, Case{0, 0, 1}}) {
        o->size = c.size;
        registry->setBudget(c.budget);
        EXPECT_EQ(anmObjCanLoad(*registry, kTruck), c.expected) << c.size << " in " << c.budget;
    }
    // With the minimum lowered to 71680, a budget of 100000 is enough for the object of 300000.
    registry->setMinimumFreeBudget(71680);
    o->size = 300000;
    registry->setBudget(100000);
    EXPECT_EQ(anmObjCanLoad(*registry, kTruck), 1);
}

TEST_F(AnmObjStore, DamageAndPhysicsFollowTheLoadedVehicle) {
    AnmObject* o = object(kTruck, far());
    EXPECT_EQ(anmObjModuleFlag(*registry, kTruck), 0);
    // While nothing is loaded the damage comes from the record, here far()'s 0.5; with a vehicle
    // in the slot it comes from the vehicle.
    EXPECT_FLOAT_EQ(static_cast<float>(getAnmObjDamage(*registry, kTruck)), 0.5f);
    EXPECT_EQ(anmObjHasPhys(*registry, kTruck), 0);

    registry->setLoadCallback(countLoad);
    registry->setUnloadCallback(countUnload);
    // About 16 million, so the budget cannot be what stops the load.
    registry->setBudget(1 << 24);
    loads = unloads = 0;
    registry->loadModule("tb");  // loads the object once
    EXPECT_EQ(anmObjModuleFlag(*registry, kTruck), 1);
    EXPECT_EQ(loads, 1);
    loadAnmObj(*registry, kTruck);  // already loaded
    EXPECT_EQ(loads, 1);

    _Vehicle* v = onModel(types.smallLorry);
    o->loaded = v;
    EXPECT_EQ(anmObjHasPhys(*registry, kTruck), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(getAnmObjDamage(*registry, kTruck)), v->damageLevel());
    // Something other than a vehicle in the loaded slot is no vehicle.
    int prop = 0;
    // The loaded slot takes any pointer, so a value that is not null does not prove a vehicle; the
    // query has to tell this int from one.
    o->loaded = &prop;
    EXPECT_EQ(anmObjHasPhys(*registry, kTruck), 0);
    o->loaded = v;

    unloadAnmObj(*registry, kTruck);
    EXPECT_EQ(unloads, 1);
    // A second unload finds nothing loaded and must not reach the callback again.
    unloadAnmObj(*registry, kTruck);
    EXPECT_EQ(unloads, 1);
    registry->unloadModule("tb");
    EXPECT_EQ(anmObjModuleFlag(*registry, kTruck), 0);
}

TEST_F(AnmObjStore, AVehicleWithoutPlayerStoresWhereItStands) {
    _Vehicle* v = fromData(types.smallLorry, translationMatrix(5, 6, 1));
    v->anmIndex = kTruck;
    v->objectNumber = 3;
    // The object starts without data: the store itself has to give it the 300 bytes and set its
    // state to kHasData.
    registry->createObject(kTruck, "tb");
    storeVehicleRecord(*v);
    const AnmObject* o = registry->getObject(kTruck);
    ASSERT_EQ(o->data.size(), 300u);
    EXPECT_EQ(o->state, AnmObject::kHasData);
    EXPECT_STREQ(o->moduleName(), "tb");
    const AnmObjRecord r = recordOf(*o);
    EXPECT_EQ(r.model, types.smallLorry);
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.roomName, scene.room->getName());
    EXPECT_FLOAT_EQ(r.matrix.row[3].x, v->getM().row[3].x);
    EXPECT_FLOAT_EQ(r.matrix.row[3].y, v->getM().row[3].y);
    EXPECT_TRUE(r.player == noPlayer());
    float state[kVehicleStateWords];
    v->get_state(state);
    for (int i = 0; i < kVehicleStateWords; ++i) EXPECT_EQ(r.state[static_cast<size_t>(i)], state[i]);
}

// For a vehicle with a player the room, the matrix and the number stay as stored, at room_far, x =
// 900 and 3, although the vehicle stands at x = 5. The state words, the damage and the player are
// renewed.
TEST_F(AnmObjStore, UnloadingAPlayersVehicleKeepsItsStoredPlace) {
    const PlayerId player = addPlayer("driver").selfId;
    AnmObject* o = object(kTruck, far());
    _Vehicle* v = fromData(types.smallLorry, translationMatrix(5, 6, 1));
    v->anmIndex = kTruck;
    v->player = player;
    // Words 9 to 13 are 0 here but 1 in the planted record, so a store that left the old state in
    // place would be noticed.
    float state[kVehicleStateWords] = {};
    state[0] = 0.25f;
    v->set_state(state);
    storeVehicleRecord(*v);
    const AnmObjRecord r = recordOf(*o);
    EXPECT_EQ(r.roomName, "room_far");
    EXPECT_FLOAT_EQ(r.matrix.row[3].x, 900);
    EXPECT_EQ(r.number, 3);
    EXPECT_TRUE(r.player == player);
    EXPECT_FLOAT_EQ(r.damage, v->damageLevel());
    float now[kVehicleStateWords];
    v->get_state(now);
    for (int i = 0; i < kVehicleStateWords; ++i) EXPECT_EQ(r.state[static_cast<size_t>(i)], now[i]);
}

TEST_F(AnmObjStore, AVehicleInNoModuleStoresNothing) {
    object(kTruck, far());
    _Vehicle* v = fromData(types.smallLorry, translationMatrix(5, 6, 1));
    v->anmIndex = kTruck;
    scene.world.setModuleName(scene.room->root(), "");
    // A copy and not a reference, so that a change made in place would show in the comparison.
    const std::vector<uint8_t> before = registry->getObject(kTruck)->data;
    storeVehicleRecord(*v);
    EXPECT_EQ(registry->getObject(kTruck)->data, before);
}

TEST_F(AnmObjStore, PlaceAndPoseWriteInPlace) {
    AnmObject* o = object(kTruck, far());
    float state[kVehicleStateWords] = {};
    // Marks the last state word and leaves the others 0, so a full replacement shows at both ends:
    // word 48 becomes 7 and word 9 drops from 1 to 0.
    state[48] = 7;
    // A null state means the stored words are kept, just as a null room name further down keeps
    // the name.
    setAnmObjRecordPose(*o, translationMatrix(1, 2, 3), nullptr);
    AnmObjRecord r = recordOf(*o);
    EXPECT_EQ(r.roomName, "room_far");
    EXPECT_FLOAT_EQ(r.matrix.row[3].z, 3);
    EXPECT_EQ(r.state[9], 1.0f);  // kept
    setAnmObjRecordPlace(*o, std::string(40, 'q').c_str(), translationMatrix(4, 5, 6), state);
    r = recordOf(*o);
    // The 40 characters are cut to 31, which leaves the field's last byte for the terminator.
    EXPECT_EQ(r.roomName, std::string(31, 'q'));
    EXPECT_FLOAT_EQ(r.matrix.row[3].x, 4);
    EXPECT_EQ(r.state[48], 7.0f);
    EXPECT_EQ(r.state[9], 0.0f);
    EXPECT_EQ(r.number, 3);
    setAnmObjRecordPlace(*o, nullptr, translationMatrix(8, 5, 6), nullptr);
    EXPECT_EQ(recordOf(*o).roomName, std::string(31, 'q'));
}

TEST_F(AnmObjStore, PositionsBeforeASaveMoveTrucksAndTrailers) {
    testkit::AnmObjRecordBytes old = far();
    AnmObject* truck = object(kTruck, old);
    AnmObject* trailer = object(kTrailer, old);
    _Vehicle* a = fromData(types.smallLorry, translationMatrix(5, 6, 1));
    a->anmIndex = kTruck;
    _Vehicle* b = fromData(types.semiTrailer, translationMatrix(-5, 6, 1));
    b->anmIndex = kTrailer;
    storeAnmObjPositions(*registry);

    const AnmObjRecord t = recordOf(*truck);
    EXPECT_EQ(t.roomName, "room_far");  // a truck's room stays
    // The record holds the model's frame, not the body's: with row vectors the type's bodyFrame
    // applies first, then nodeFromBody, then the vehicle's own matrix. Comparing with getM() alone
    // would miss the offset between the two.
    const qvMatrix model = multiplyMatrix(multiplyMatrix(a->tech().bodyFrame, a->nodeFromBody), a->getM());
    EXPECT_FLOAT_EQ(t.matrix.row[3].x, model.row[3].x);
    EXPECT_FLOAT_EQ(t.matrix.row[3].y, model.row[3].y);
    const AnmObjRecord s = recordOf(*trailer);
    // Unlike the truck, the trailer takes over the room it stands in along with its position.
    EXPECT_EQ(s.roomName, scene.room->getName());
    // The tolerance stands in for the frame offset worked out above for the truck; the old x was
    // 900, so the move is still plain.
    EXPECT_NEAR(s.matrix.row[3].x, -5, 0.5);
}

}  // namespace
