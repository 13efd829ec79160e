// The world vehicle classes: the class a tech index makes, the frame's
// trace, the local player's truck (gear box, lamps, stored values and the
// record a recording gets) and the records the vehicles leave behind.
#include "vehicles/placement/world_vehicles.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/task_trace.h"
#include "net/event_packet.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/world_object_message_writer.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/tests/recorded_records.h"
#include "vehicles/tests/road_car_world.h"
#include "vehicles/traffic/player_sync.h"

namespace {

// The last three digits are the numbers the stored records must show: 100007 % 1000 is 7 and
// 101004 % 1000 is 4.
constexpr int32_t kTruckId = 100007;
constexpr int32_t kTrailerId = 101004;

class WorldVehicles : public vehicletest::RoadCarWorld {
protected:
    void TearDown() override {
        // The start vehicle and the registry's objects go before the base teardown, which ends the
        // world they belong to.
        setStartVehicle(nullptr);
        scene.world.anmRegistry()->reset();
        RoadCarWorld::TearDown();
    }
    // Makes just the physical model. The world vehicle around it comes from createVehicle or from
    // a class's constructor, to which the tests pass this pointer.
    _SecondCar* physical(int techIndex, int32_t anmId = vehicletest::kRoadCar,
                         const qvMatrix& at = translationMatrix(0, 0, 1.2f)) {
        return new _SecondCar(anmId, scene.room, at, techIndex);
    }
    PlayerId playerOfKind(const char* name, int kind) {
        AI_Player& p = addPlayer(name);
        p.kind = kind;
        p.setPosition(place);
        return p.selfId;
    }
    // The registry with the module "tb" holding the scene's room.
    AnmRegistry& registry() {
        AnmRegistry& r = *scene.world.anmRegistry();
        r.addClass(kAnmBlockPlayerTrucks);
        r.addClass(kAnmBlockSemitrailers);
        // Naming the room's root is what puts the scene's vehicles in a module: the destructors
        // store a record while this name is set and none once it is cleared.
        scene.world.setModuleName(scene.room->root(), "tb");
        return r;
    }
    testkit::RecordingVehicleGameLink link;
};

TEST_F(WorldVehicles, TheTechClassChoosesTheClassAndItsKind) {
    struct Case {
        int techIndex;
        int worldClass;
        int kind;
    };
    // The table is indexed by class plus one, and a class ends where the next begins. So start[2 +
    // kClassCars] - 1 is the last car, and one index higher already makes a lorry.
    const Case cases[] = {
        {vehicleClassStart[1 + kClassCars], kClassCars, 0},
        {vehicleClassStart[2 + kClassCars] - 1, kClassCars, 0},
        {vehicleClassStart[2 + kClassCars], kClassLorries, 0},  // the cars' end
        {types.smallLorry, kClassLorries, 0},
        {vehicleClassStart[1 + kClassTractors], kClassTractors, 1},
        {types.semiTrailer, kClassLorries, 0},  // neither cars nor tractors
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.techIndex);
        EXPECT_EQ(worldVehicleClassOf(c.techIndex), c.worldClass);
        _Vehicle* v = createVehicle(&scene.world, physical(c.techIndex), noPlayer());
        switch (c.worldClass) {
            case kClassCars:
                EXPECT_NE(dynamic_cast<_CarVehicle*>(v), nullptr);
                break;
            case kClassTractors:
                EXPECT_NE(dynamic_cast<_TractorVehicle*>(v), nullptr);
                break;
            // Lorries take whatever is neither car nor tractor, which is how a semitrailer's tech
            // index ends up here.
            default:
                EXPECT_NE(dynamic_cast<_LorryVehicle*>(v), nullptr);
                break;
        }
        EXPECT_EQ(v->kind(), c.kind);
        EXPECT_NE(v->refNode.flags & kWorldVehicleNodeFlag, 0);
        EXPECT_GT(v->pendingActivations(), 0);
        delete v;
    }
    // createVehicle gives a semitrailer's tech index the lorry class of kind 0; kind 2 comes from
    // constructing the trailer class directly.
    auto* trailer = new _TrailerVehicle(&scene.world, physical(types.semiTrailer), noPlayer());
    EXPECT_EQ(trailer->kind(), 2);
    EXPECT_GT(trailer->pendingActivations(), 0);
    delete trailer;
}

TEST_F(WorldVehicles, TheFrameIsTracedOnlyWhileTheTraceIsOn) {
    struct Case {
        int techIndex;
        const char* text;
    };
    const Case cases[] = {{types.lorry, "_Vehicle::run lorry\n"},
                          {types.car, "_Vehicle::run car\n"},
                          {types.tractor, "_Vehicle::run tractor\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A physical vehicle's driver asks its player's road place.
        _Vehicle* v = createVehicle(&scene.world, physical(c.techIndex), playerOfKind(c.text, kKindLive));
        ASSERT_FALSE(taskTrace().mapped);
        // The run with the trace closed comes first, so that the zero length can't be confused
        // with text left by a traced run.
        v->run();
        EXPECT_EQ(taskTrace().length, 0u);

        taskTrace().open("state.dump", 4096);
        ASSERT_TRUE(taskTrace().mapped);
        v->run();
        // Copied into a string before close, because the buffer belongs to the open trace.
        const std::string trace(taskTrace().buffer, taskTrace().length);
        taskTrace().close();
        const size_t start = trace.find(c.text), end = trace.find("_Vehicle::run end\n");
        ASSERT_NE(start, std::string::npos) << trace;
        ASSERT_NE(end, std::string::npos) << trace;
        // The class's own line has to come before the closing line of the frame, so the two
        // enclose what a run writes between them.
        EXPECT_LT(start, end);
        delete v;
    }
}

TEST_F(WorldVehicles, TheLocalPlayersTruckTakesTheSavedSettingsAndIsRecorded) {
    const PlayerId me = playerOfKind("me", kKindLive);
    link.recording = 1;
    // The saved settings: stats[0] becomes the automatic gear box and stats[1] the headlamp mode,
    // 1 and 2 in the checks below.
    link.stats[0] = 1;
    link.stats[1] = 2;
    ASSERT_TRUE(scene.world.history.openForRecording("game.tr"));
    _SecondCar* model = physical(types.lorry, kTruckId);
    // Set to 0 so that the 1 found later can only come from the saved settings.
    model->setAutoGear(0);
    _Vehicle* truck = createVehicle(&scene.world, model, me);
    // The history is closed before the file is read back, so that the record written while the
    // truck was made is in it.
    scene.world.history.closeHistory();

    EXPECT_EQ(model->T.autoGear, 1);
    EXPECT_EQ(truck->headlampMode, 2);
    ASSERT_EQ(link.applied.size(), 1u);
    EXPECT_EQ(link.applied[0], truck);
    const auto records = recordedData("game.tr", kPlayerTruckRecordId);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], testkit::playerTruckMessage(kTruckId));
    int32_t id = 0;
    EXPECT_TRUE(decodePlayerTruckRecord(records[0].data(), static_cast<int>(records[0].size()), &id));
    EXPECT_EQ(id, kTruckId);

    // A computer player's vehicle keeps its own gear box and records nothing.
    ASSERT_TRUE(scene.world.history.openForRecording("other.tr"));
    // Stands 30 units away from the first truck, which is still in the world.
    _SecondCar* other = physical(types.lorry, 200004, translationMatrix(0, 30, 1.2f));
    other->setAutoGear(0);
    createVehicle(&scene.world, other, playerOfKind("computer", kKindAI));
    scene.world.history.closeHistory();
    EXPECT_EQ(other->T.autoGear, 0);
    EXPECT_TRUE(recordedData("other.tr", kPlayerTruckRecordId).empty());
    // Still one: the settings were not applied to the computer player's lorry.
    EXPECT_EQ(link.applied.size(), 1u);
}

TEST_F(WorldVehicles, AShortPlayerTruckRecordIsRefused) {
    int32_t id = 5;
    const uint8_t three[3] = {1, 2, 3};
    // The record holds a four-byte id, so three bytes are refused, and so is a null pointer even
    // with a length of 4. In both cases the output keeps its old value, 5.
    EXPECT_FALSE(decodePlayerTruckRecord(three, 3, &id));
    EXPECT_FALSE(decodePlayerTruckRecord(nullptr, 4, &id));
    EXPECT_EQ(id, 5);
}

TEST_F(WorldVehicles, DestructorsLeaveTheirRecordsBehind) {
    AnmRegistry& r = registry();
    // The objects have to exist first: a destructor writes its record into the object that
    // anmIndex names.
    r.createObject(kTruckId, "tb");
    r.createObject(kTrailerId, "tb");

    _Vehicle* lorry = createVehicle(&scene.world, physical(types.lorry, kTruckId), noPlayer());
    // The tests set both fields by hand. anmIndex picks the object to write to, and objectNumber
    // is stored as the record's number, here 100007 % 1000 = 7.
    lorry->anmIndex = kTruckId;
    lorry->objectNumber = kTruckId % 1000;
    // Read before the delete, since the vehicle is gone by the time the record is compared.
    const qvMatrix lorryAt = lorry->getM();
    delete lorry;
    AnmObjRecord stored;
    const AnmObject* object = r.getObject(kTruckId);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(readAnmObjRecord(object->data.data(), object->data.size(), vehicleCount, &stored), nullptr);
    EXPECT_EQ(stored.techIndex(), types.lorry);
    EXPECT_EQ(stored.number, 7);
    EXPECT_EQ(stored.roomName, scene.room->getName());
    EXPECT_FLOAT_EQ(stored.matrix.row[3].y, lorryAt.row[3].y);

    auto* trailer = new _TrailerVehicle(&scene.world, physical(types.semiTrailer, kTrailerId), noPlayer());
    trailer->anmIndex = kTrailerId;
    trailer->objectNumber = 4;
    // A trailer's record holds the matrix of its model, not that of its node: the body frame, then
    // nodeFromBody, then the node's own matrix. It has to be worked out while the trailer still
    // exists.
    const qvMatrix model =
        multiplyMatrix(multiplyMatrix(trailer->tech().bodyFrame, trailer->nodeFromBody), trailer->getM());
    delete trailer;
    object = r.getObject(kTrailerId);
    ASSERT_EQ(readAnmObjRecord(object->data.data(), object->data.size(), vehicleCount, &stored), nullptr);
    EXPECT_EQ(stored.techIndex(), types.semiTrailer);
    EXPECT_EQ(stored.number, 4);
    // A trailer left behind carries no net id, role or player. In the factory's test a live game
    // keeps a record with net id 0 against one from outside.
    EXPECT_EQ(stored.netId, 0);
    EXPECT_EQ(stored.netRole, 0);
    EXPECT_EQ(stored.player, noPlayer());
    for (int row = 0; row < 4; ++row) {
        EXPECT_FLOAT_EQ(stored.matrix.row[row].x, model.row[row].x);
        EXPECT_FLOAT_EQ(stored.matrix.row[row].z, model.row[row].z);
    }
}

TEST_F(WorldVehicles, AVehicleOutsideEveryModuleStoresNothing) {
    AnmRegistry& r = registry();
    r.createObject(kTrailerId, "tb");
    scene.world.setModuleName(scene.room->root(), "");  // no module holds the room
    auto* trailer = new _TrailerVehicle(&scene.world, physical(types.semiTrailer, kTrailerId), noPlayer());
    // Set as in the test above, so a record would be stored if the room still had its module.
    trailer->anmIndex = kTrailerId;
    delete trailer;
    EXPECT_TRUE(r.getObject(kTrailerId)->data.empty());
}

TEST_F(WorldVehicles, APoliceCarShowsItsAlarmOnTheLightBar) {
    const PlayerId police = playerOfKind("police", kKindPolice);
    auto* car = new _CarVehicle(&scene.world, physical(types.car), police);
    EXPECT_EQ(car->playerKind, kKindPolice);
    car->policeAlarm = 1;
    // Drawing the node is what carries policeAlarm over to sirenFlag, so each change of the alarm
    // needs a render before the flag is checked.
    car->refNode.renderAt(0, qvMatrix(), qvMatrix(), nullptr);
    EXPECT_EQ(car->sirenFlag, 1);
    car->policeAlarm = 0;
    car->refNode.renderAt(0, qvMatrix(), qvMatrix(), nullptr);
    EXPECT_EQ(car->sirenFlag, 0);
    delete car;
}

TEST_F(WorldVehicles, AComputerPlayersVehicleInALiveGameMovesOnlyItsNode) {
    AnmRegistry& r = registry();
    // The module that reparent moves to must be known to the registry beforehand.
    r.createStateMod("tc");
    struct Case {
        const char* what;
        int kind, role, recording;
        const char* moduleAfter;
    };
    // The object stays in "tb" in the first case alone: a computer player, role 0 and no replay.
    // Changing any one of the three lets it follow to "tc".
    const Case cases[] = {
        {"computer, live", kKindAI, 0, 0, "tb"},
        {"computer, client", kKindAI, 2, 0, "tc"},
        {"computer, replay", kKindAI, 0, 2, "tc"},
        {"the local player", kKindLive, 0, 0, "tc"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        link.role = c.role;
        link.recording = c.recording;
        // A new id for each case, 100007 to 100010, so no case sees the module an earlier one
        // left.
        const int32_t id = kTruckId + n;
        r.createObject(id, "tb");
        _Vehicle* v = createVehicle(&scene.world, physical(types.lorry, id), playerOfKind(c.what, c.kind));
        v->anmIndex = id;
        v->reparent(scene.room, "tc");
        EXPECT_STREQ(r.getObject(id)->moduleName(), c.moduleAfter);
        // The node gets its new parent in each case, including the one where the object keeps its
        // module.
        EXPECT_EQ(v->refNode.parent, scene.room);
        v->anmIndex = -1;  // nothing to store
        delete v;
        ++n;
    }
}

}  // namespace
