// The police helicopters as world objects: the six records, the switch,
// a skipped room, the position query, the body a flown record builds, and
// the lamps.
#include "vehicles/helicopters/copter_fleet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/anm_registry.h"
#include "render/group_nodes.h"
#include "testkit/vehicle_model_writer.h"
#include "vehicles/helicopters/copter_hooks.h"
#include "vehicles/helicopters/copter_record.h"
#include "vehicles/tests/copter_test_world.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace copter_fleet_test {

// Copies the bytes because an offset into a byte vector need not be aligned for an int. There is
// no bounds check: the caller makes sure that at + 4 lies within the data.
int32_t intAt(const std::vector<uint8_t>& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
float floatAt(const std::vector<uint8_t>& b, size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Adds to the copter world a "k50" model with its lamp and gun switches, the rooms the six records
// name and a registry to hold them. The list of helicopters outlives a single test, so it is
// emptied both before and after each one.
class CopterFleet : public coptertest::CopterWorldTest {
protected:
    void SetUp() override {
        CopterWorldTest::SetUp();
        for (const char* name :
             {"SearchLightKey", "BlinkLightKey", "StaticLightKey", "GunLeftKey", "GunRightKey"})
            copterModel->addChild(0, new qvCaseNode(name), nullptr);
        NameTable::define("k50", copterModel.get());
        copterClusters = testkit::defineClusters(models.get(), {"k50_car_cl"});
        InitVehicleNodes();
        // The helicopters' object numbers, 300000 to 300005, belong to this class.
        registry.addClass(300);
        // The world's rooms are known by name, as a module's loader names them.
        NameTable::define(scene.room->getName(), static_cast<qvNode*>(scene.room));
        // These three rooms belong to records 1 to 3; the other records use the scene's own room.
        // A record whose room the roads do not know gets no object, so each needs a road here.
        for (const char* room : {"room_al_082", "room_aq_008", "room_at_004"}) addRoomWithRoad(room);
        // Brings the count back to -1, the value the first test expects before anything is built.
        forgetHelicopters();
    }
    void TearDown() override {
        forgetHelicopters();
        // The hooks were given the addresses of the registry and the scene's world, so they go
        // before either is torn down.
        uninstallCopterHooks();
        CopterWorldTest::TearDown();
    }
    // Gives the roads a room by name but with no node behind it. The road is laid far from the
    // places where the tests put helicopters, so that it is not picked as the nearest one by
    // accident.
    void addRoomWithRoad(const char* name) {
        const int room = planes.addRoom(name, nullptr);
        const int a = planes.addNode(qvVector(-9000, 9000, 0));
        const int b = planes.addNode(qvVector(-9000, 9100, 0));
        planes.addRoad(a, b, room);
    }

    std::unique_ptr<qvGroupNode> copterModel = std::make_unique<qvGroupNode>("k50");
    std::vector<std::unique_ptr<Cluster>> copterClusters;
    AnmRegistry registry;
};

TEST_F(CopterFleet, SixRecordsByteForByte) {
    // -1 means not yet built; 0 is kept for a world built with the helicopters switched off.
    EXPECT_EQ(helicopterCount(), -1) << "before the world is built";
    initHelicopters(registry);
    EXPECT_EQ(helicopterCount(), 6);
    struct Want {
        const char* room;
        const char* module;
        float x, y, z;
    };
    // Kept in a local string because the table below holds pointers into it.
    const std::string road = scene.room->getName();
    const Want want[6] = {{road.c_str(), "db", 2650, -2400, 550},  {"room_al_082", "al", -2205, -1983, 65},
                          {"room_aq_008", "aq", -3400, -3800, 20}, {"room_at_004", "at", -4107, -393, 40},
                          {road.c_str(), "am", -600, -2850, 100},  {road.c_str(), "bb", -3800, 4000, 20}};
    // The class start is only a usable index when it lies below vehicleCount; otherwise the
    // records are expected to hold 0.
    const int firstTech = vehicleClassStart[1 + kClassHelicopters] < vehicleCount ? vehicleClassStart[6] : 0;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        AnmObject* o = registry.getObject(300000 + i);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->moduleName(), want[i].module);
        const std::vector<uint8_t>& b = o->data;
        // Stops here on a wrong size, since the reads below do not check their offsets. The two
        // names take the last 64 of the 160 bytes: the room from 96, the model from 128.
        ASSERT_EQ(b.size(), 160u);
        EXPECT_EQ(intAt(b, 0), firstTech);
        EXPECT_EQ(intAt(b, 4), 11);
        EXPECT_EQ(intAt(b, 8), 0);
        EXPECT_EQ(intAt(b, 12), 0);
        EXPECT_EQ(intAt(b, 16), 0);
        for (size_t k = 20; k < 44; k += 4) EXPECT_EQ(floatAt(b, k), 0.0f);
        EXPECT_EQ(floatAt(b, 44), 1.0f);
        EXPECT_EQ(floatAt(b, 80), want[i].x);
        EXPECT_EQ(floatAt(b, 84), want[i].y);
        EXPECT_EQ(floatAt(b, 88), want[i].z);
        EXPECT_EQ(floatAt(b, 92), 600.0f);
        EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 96), want[i].room);
        EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + 128), "k50");

        float p[3];
        int id = 0;
        ASSERT_EQ(getHelicopterPos(i, p, id), 0);
        EXPECT_EQ(id, 300000 + i);
        EXPECT_EQ(p[0], want[i].x);
        EXPECT_EQ(p[2], want[i].z);
    }
    float p[3];
    int id = 0;
    // One past the last and one before the first both give -1, unlike a skipped record, which
    // gives -2.
    EXPECT_EQ(getHelicopterPos(6, p, id), -1);
    EXPECT_EQ(getHelicopterPos(-1, p, id), -1);
}

TEST_F(CopterFleet, SwitchedOffThereAreNone) {
    game.on = false;
    initHelicopters(registry);
    EXPECT_EQ(helicopterCount(), 0);
    float p[3];
    int id = 0;
    EXPECT_EQ(getHelicopterPos(0, p, id), -1);
    EXPECT_EQ(registry.getObject(300000), nullptr);
}

TEST_F(CopterFleet, ARoomTheRoadsDoNotKnowIsSkipped) {
    // Renames the room in the road data only, so the lookup by the name in record 3 fails.
    planes.roomNames[planes.findRoomId("room_at_004")] = "elsewhere";
    initHelicopters(registry);
    // The skipped record keeps its place in the count, so the numbers of those after it do not
    // shift: 3 answers -2 while its neighbour 2 still answers 0.
    EXPECT_EQ(helicopterCount(), 6);
    EXPECT_EQ(registry.getObject(300003), nullptr);
    float p[3];
    int id = 0;
    EXPECT_EQ(getHelicopterPos(3, p, id), -2);
    EXPECT_EQ(getHelicopterPos(2, p, id), 0);
}

TEST_F(CopterFleet, LongRoomNamesAreCut) {
    const std::string longName(40, 'r');
    addRoomWithRoad(longName.c_str());
    ASSERT_EQ(add_helicopter(registry, longName.c_str(), "xx", 0, 0, 30, 600, 0, 0, 0), 1);
    const std::vector<uint8_t>& b = registry.getObject(300000)->data;
    // 31 of the 40 letters remain, and the 32nd byte ends the string; one letter more would run
    // into the model name at 128.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 96)), longName.substr(0, 31));
}

TEST_F(CopterFleet, AFlownRecordBuildsItsBodyAndStoresItsStateBack) {
    // Loading and unloading go through these hooks, so they must be in place before _Copter_load
    // is called.
    installCopterHooks(&registry, &scene.world, buildFlownCopter);
    CopterRecord record;
    // The record borrows the car's type, yet the body must come out as a helicopter: that follows
    // from how it is built, not from its type.
    record.techIndex = types.car;
    record.controllerState = kHeliReturnHome;
    record.M = translationMatrix(0, 0, 30);
    record.controllerValue = 450;
    record.roomName = scene.room->getName();
    record.modelName = "k50";
    const std::vector<uint8_t> bytes = serialiseCopterRecord(record);
    registry.createObject(300002, "aa");
    registry.setObjectData(300002, "aa", static_cast<int32_t>(bytes.size()), bytes.data());
    AnmObject* o = registry.getObject(300002);
    ASSERT_EQ(_Copter_load(o, 1), 1);
    _Vehicle* body = findVehicle(o->loaded);
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isHelicopter());
    EXPECT_EQ(body->vehinMode, kVehinHelicopter);
    auto* h = dynamic_cast<_Helicopter*>(body->helicopter);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->state, kHeliReturnHome);
    EXPECT_EQ(h->radius, 450);
    // The link runs both ways: the body points to its controller, and the controller's controls
    // point back to the body.
    EXPECT_EQ(h->controls.owner, body);

    // The state is changed after loading, so finding kHeliHover in the stored bytes proves that
    // unloading writes the live controller and does not keep the old record. The untouched 450
    // must survive the round trip.
    h->setState(kHeliHover);
    EXPECT_EQ(_Copter_unload(o, 0), 1);
    CopterRecord back;
    ASSERT_TRUE(parseCopterRecord(o->data.data(), o->data.size(), &back));
    EXPECT_EQ(back.controllerState, kHeliHover);
    EXPECT_EQ(back.controllerValue, 450);
}

TEST_F(CopterFleet, ARecordWithoutItsRoadsRoomBuildsNothing) {
    // The road near the start lies in a room whose node is not loaded.
    planes.roads.clear();
    // With the other roads cleared this is the only one left, so it is the nearest however far
    // away it lies.
    addRoomWithRoad("room_unloaded");
    CopterRecord record;
    record.techIndex = types.car;
    record.M = translationMatrix(0, 0, 30);
    record.roomName = scene.room->getName();
    // The room passed in is loaded, and still nothing is built: the room of the road decides.
    EXPECT_EQ(buildFlownCopter(&scene.world, record, scene.room), nullptr);
}

TEST_F(CopterFleet, LampsAtNight) {
    struct Case {
        double hour;
        int night;
    };
    // The weather clock through the game link.
    coptertest::RecordingGame clock;
    setCopterGameLink(&clock);
    qvCaseNode lamp("StaticLightKey");
    lamp.setListCount(2);
    // Night runs across midnight, from 22.0 inclusive to 6.0 exclusive, and the cases sit on or
    // close to both ends.
    for (const Case c : {Case{21.99, 0}, Case{22.0, 1}, Case{5.5, 1}, Case{6.0, 0}}) {
        SCOPED_TRACE(c.hour);
        clock.hour = c.hour;
        _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
        h.staticLight = &lamp;
        h.updateLights();
        EXPECT_EQ(lamp.index, c.night);
    }
    // The clock is a local object, so the fixture's game link is put back before it goes out of
    // scope.
    setCopterGameLink(&game);
}

}  // namespace copter_fleet_test

namespace copter_fleet_test {

// The body tells its controller when it touched something in its move; the
// controller keeps it until its motion is cleared.
TEST_F(CopterFleet, TheControllerHearsThatItsBodyTouchedSomething) {
    _Helicopter& h = copter(qvVector(0, 0, 12), kHeliHover);
    _Vehicle* body = fromData(types.car);
    // Joined by hand, as neither was built from a record here.
    body->helicopter = &h;
    body->savePrevState();
    body->updateLamps();
    EXPECT_EQ(h.touched, 0);
    body->savePrevState();
    // Raised after savePrevState, as a contact during the move would be, and before updateLamps,
    // the call that passes it on to the controller. The first round, without the flag, shows that
    // updateLamps alone reports nothing.
    body->collisionFlags |= _MovingItem::kContact;
    body->updateLamps();
    EXPECT_EQ(h.touched, 1);
    h.clearMotion();
    EXPECT_EQ(h.touched, 0);
    // Undoes the link made by hand, so that the body does not enter the teardown pointing to a
    // controller it was not built with.
    body->helicopter = nullptr;
}

}  // namespace copter_fleet_test
