// The session's world objects on a real object registry: free ids, the
// registration of a module's "anmobj" nodes, the props' records, states and
// messages, the hook chain and the network ids refused.
#include "game/session/world_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/anm_registry.h"
#include "engine/matrix.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "moving/roadside_kinds.h"
#include "moving/roadside_record.h"
#include "physics/car_tech.h"
#include "physics/trash_tech.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/overlay.h"
#include "render/world_module.h"
#include "vehicles/helicopters/copter_record.h"
#include "vehicles/placement/anm_obj_record.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace world_objects_test {

// The link's lambdas read and fill these globals, so SetUp puts them back to known values before
// each test.
std::vector<std::pair<int, std::vector<uint8_t>>> sent;
double worldClock = 0;
bool sending = true;

WorldObjectLink recordingLink() {
    WorldObjectLink link;
    link.worldTime = [] { return worldClock; };
    link.sendsStates = [] { return sending; };
    link.sendObjectState = [](int message, const std::vector<uint8_t>& record) {
        sent.emplace_back(message, record);
    };
    return link;
}

// The values sent under a message for an id, in order.
std::vector<int> valuesSent(int message, int id) {
    std::vector<int> out;
    for (const auto& [m, record] : sent) {
        int32_t gotId = 0, value = 0;
        // Records of other messages, records that do not decode and records for other ids are
        // skipped, so a test can check one object's history while several objects send.
        if (m == message && decodeObjectState(record.data(), record.size(), gotId, value) && gotId == id)
            out.push_back(value);
    }
    return out;
}

class WorldObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(nullptr);
        // A tech table of ten roadside kinds, all of the first class.
        savedTrashCount = trashCount;
        trashCount = 10;
        // The count and the class starts are globals shared with other tests in the program. They
        // are copied here and put back in TearDown.
        std::copy(std::begin(trashClassStart), std::end(trashClassStart), savedClassStart);
        const int starts[7] = {0, 10, 10, 10, 10, 10, 10};
        std::copy(std::begin(starts), std::end(starts), trashClassStart);
        sent.clear();
        worldClock = 0;
        sending = true;
        installWorldObjectLink(recordingLink());
        // A class is the id divided by 1000, so 201003 belongs to class 201. Class 401 is left out
        // on purpose of the list, and one test checks that its node is passed over.
        for (int cls : {1, 2, 3, 4, 100, 101, 201, 202, 203, 300}) registry.addClass(cls);
        registry.createStateMod("aa");
        // With the module already loaded, a prop registered later in a test is loaded at once
        // instead of waiting for its module.
        registry.loadModule("aa");
        installWorldObjectHooks(&registry, false);
    }
    void TearDown() override {
        // The live props go with their objects.
        registry.unloadModule("aa");
        // The hooks go only after the module is unloaded, because the unload has to pass through
        // them to store and release the live props.
        uninstallWorldObjectHooks();
        installWorldObjectLink(WorldObjectLink{});
        trashCount = savedTrashCount;
        std::copy(std::begin(savedClassStart), std::end(savedClassStart), trashClassStart);
        setWarningLogName("warn.log");
    }
    // A room of the module holding object references of the given names.
    void addRoom(const std::vector<std::string>& names) {
        auto* room = new qvGroupNode("room_aa_000");
        module.addTopLevelNode(room);
        for (const auto& name : names) room->pushChild(0, new qvObjectRef(name.c_str()));
    }
    ModuleRegistration registration(bool replaying = false, int players = 1, int player = 0) {
        return {&registry, "aa", replaying, players, player};
    }
    AnmRegistry registry;
    qvModule module{"aa"};
    int savedTrashCount = 0;
    int savedClassStart[7] = {};
};

TEST_F(WorldObjectsTest, FreeIndexesWrapToTheBlockStartAndRunOut) {
    registry.createObject(4499, "aa");
    // Ids 4000 to 4499 form one block. The search starts at the given id, finds 4499 taken and
    // continues at 4000 rather than running into 4500.
    EXPECT_EQ(findFreeAnmIndex(registry, 4499), 4000);
    registry.createObject(4000, "aa");
    EXPECT_EQ(findFreeAnmIndex(registry, 4499), 4001);
    EXPECT_EQ(findFreeAnmIndex(registry, 4200), 4200);
    // This fills all 500 ids, including the two created above, so the next search goes round the
    // whole block without a result and ends the program.
    for (int n = 0; n < 500; ++n) registry.createObject(4000 + n, "aa");
    EXPECT_EXIT(findFreeAnmIndex(registry, 4000), ::testing::ExitedWithCode(kFatalExitCode), "");
}

TEST_F(WorldObjectsTest, NodeNamesAreAnmobjAndSevenDigits) {
    struct Case {
        const char* name;
        AnmNodeName::Kind kind;
        int id;
    };
    // The prefix is matched with its case, and only then do the digits matter: "anmobj12" is a bad
    // name, while "AnmObj0001" is no object name at all. Text after the seventh digit is ignored,
    // as in "anmobj0201003x".
    const Case cases[] = {
        {"anmobj0001005", AnmNodeName::kAnm, 1005},  {"anmobj0201003x", AnmNodeName::kAnm, 201003},
        {"anmobj00010a5", AnmNodeName::kBadName, 0}, {"anmobj12", AnmNodeName::kBadName, 0},
        {"AnmObj0001", AnmNodeName::kNotAnm, 0},     {"tree", AnmNodeName::kNotAnm, 0},
        {nullptr, AnmNodeName::kNotAnm, 0},
    };
    for (const Case& c : cases) {
        const AnmNodeName got = parseAnmObjectName(c.name);
        EXPECT_EQ(got.kind, c.kind) << (c.name ? c.name : "null");
        EXPECT_EQ(got.id, c.id) << (c.name ? c.name : "null");
    }
}

TEST_F(WorldObjectsTest, AModuleRegistersItsPropsAndRoadsideObjects) {
    addRoom({"anmobj0001005", "anmobj0003002", "anmobj0201003", "lamp", "anmobj0401000"});
    // Three of the five nodes count: 1005, 3002 and 201003. "lamp" is no object name, and 401000
    // is an object name of a class that is not handled here.
    EXPECT_EQ(registerModuleObjects(module, registration()), 3);

    AnmObject* mine = registry.getObject(1005);
    ASSERT_NE(mine, nullptr);
    SessionProp* prop = propOf(mine);
    ASSERT_NE(prop, nullptr);  // loaded at once
    EXPECT_EQ(prop->kind(), kClassMine);
    EXPECT_EQ(prop->record().moduleName, "room_aa_000");
    EXPECT_EQ(prop->record().nodeName, "anmobj0001005");
    ASSERT_NE(propOf(registry.getObject(3002)), nullptr);

    const std::vector<uint8_t>* roadside = getObjectSwitch(201003);
    ASSERT_NE(roadside, nullptr);
    RoadsideRecord record;
    ASSERT_TRUE(readRoadsideRecord(roadside->data(), roadside->size(), record));
    // The id splits into 200 plus the roadside kind, then the number: 201003 gives kind 1 and
    // subtype 3.
    EXPECT_EQ(record.aoNumber, 1);
    EXPECT_EQ(record.subtype, 3);
    EXPECT_STREQ(record.roomName, "room_aa_000");
    EXPECT_STREQ(record.nodeName, "anmobj0201003");
    EXPECT_EQ(registry.getObject(401000), nullptr);  // other ids belong to other code

    // The handled nodes are not drawn by the module; registering again adds
    // nothing.
    EXPECT_EQ(registerModuleObjects(module, registration()), 0);
}

TEST_F(WorldObjectsTest, ReplaysAndOtherStationsLeaveRoadsideObjectsAlone) {
    std::vector<std::string> names;
    for (int n = 0; n < 12; ++n)
        names.push_back("anmobj02010" + std::string(n < 10 ? "0" : "") + std::to_string(n));
    addRoom(names);
    EXPECT_EQ(registerModuleObjects(module, registration(true)), 0);
    // Roadside objects are shared out by number: with four players, player 2 takes those whose
    // remainder by 4 is 2, here 2, 6 and 10. The replay call before it created nothing, so all
    // twelve nodes are still free to be taken.
    EXPECT_EQ(registerModuleObjects(module, registration(false, 4, 2)), 3);
    for (int n = 0; n < 12; ++n) EXPECT_EQ(registry.getObject(201000 + n) != nullptr, n % 4 == 2) << n;
}

TEST_F(WorldObjectsTest, BadModuleNodesEndTheProgram) {
    struct Case {
        const char* name;
        bool reference;
    };
    const Case cases[] = {
        {"anmobj00a1005", true},   // a non-digit
        {"anmobj0201003", false},  // a roadside object that is no reference
        {"anmobj0001005", false},  // a prop that is no reference
        {"anmobj0005001", true},   // prop kind 5 (max 4)
    };
    for (const Case& c : cases) {
        // Each case ends its process, so the statement runs in a child process and the loop goes
        // on in this one with its registry unchanged.
        EXPECT_EXIT(
            {
                qvNode* node =
                    c.reference ? static_cast<qvNode*>(new qvObjectRef(c.name)) : new qvGroupNode(c.name);
                createAnmObject(node, registration());
            },
            ::testing::ExitedWithCode(kFatalExitCode), "")
            << c.name;
    }
}

TEST_F(WorldObjectsTest, PropRecordsAreWrittenFieldByField) {
    PropRecord r;
    r.id = 1005;
    r.state = 3;
    r.live = 1;
    r.moduleName = "room_aa_000";
    r.nodeName = "anmobj0001005";
    const std::vector<uint8_t> bytes = writePropRecord(r);
    ASSERT_EQ(bytes.size(), PropRecord::kSize);
    const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 12);
    // The three leading fields are 32-bit values with the low byte first: 1005 is 0x03ED and is
    // stored as ED 03 00 00, followed by state 3 and live 1.
    EXPECT_EQ(head, (std::vector<uint8_t>{0xED, 0x03, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[12])), "room_aa_000");
    // Each name has a fixed field of 32 bytes, so the first starts at 12 and the second at 12 + 32
    // = 44.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[44])), "anmobj0001005");
    EXPECT_EQ(writeRadarRecord(r).size(), PropRecord::kRadarSize);

    PropRecord back;
    ASSERT_TRUE(readPropRecord(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.state, 3);
    EXPECT_EQ(back.nodeName, r.nodeName);
    // Only whole records with terminated names are read.
    EXPECT_FALSE(readPropRecord(bytes.data(), bytes.size() - 1, back));
    // The radar's record has a size of its own, and the reader refuses a plain prop record instead
    // of reading part of it.
    EXPECT_FALSE(readRadarRecord(bytes.data(), bytes.size(), back));
    std::vector<uint8_t> unterminated = bytes;
    // Bytes 44 to 75 are the whole second name field. Filling them leaves no terminating zero, and
    // the reader must refuse the record rather than read on past the field.
    for (size_t i = 44; i < 76; ++i) unterminated[i] = 'x';
    EXPECT_FALSE(readPropRecord(unterminated.data(), unterminated.size(), back));
}

TEST_F(WorldObjectsTest, PumpsMinesRadarsAndPinsChangeStateAndSendTheChange) {
    addRoom({"anmobj0004001", "anmobj0001002", "anmobj0003003", "anmobj0002004"});
    registerModuleObjects(module, registration());

    SessionProp* petrol = propOf(registry.getObject(4001));
    ASSERT_NE(petrol, nullptr);
    EXPECT_EQ(petrol->pumpEvent(1, 0), 0);
    EXPECT_EQ(petrol->state(), 0x4);
    EXPECT_EQ(petrol->pumpEvent(1, 0), 1);
    // Two events give four values: 0 and 4 around the first, then 4 twice, since the second leaves
    // the state as it was but is still sent.
    EXPECT_EQ(valuesSent(kMessagePetrolState, 4001), (std::vector<int>{0, 4, 4, 4}));
    bool switches[4];
    petrol->petrolSwitches(switches);
    EXPECT_TRUE(switches[0] && !switches[1] && switches[2] && !switches[3]);
    // The setters and resets take the number within the class, not the full id: 1 here means
    // object 4001.
    EXPECT_TRUE(resetBenzoObject(1));
    EXPECT_EQ(petrol->state(), 0);

    SessionProp* mine = propOf(registry.getObject(1002));
    worldClock = 10.0;
    EXPECT_TRUE(mine->run());
    worldClock = 10.5;
    EXPECT_TRUE(mine->run());
    // One second after the first run the mine is finished: run returns false and the state is 3.
    // The half-second step before it still returns true.
    worldClock = 11.0;
    EXPECT_FALSE(mine->run());
    EXPECT_EQ(mine->state(), 3);
    EXPECT_EQ(valuesSent(kMessageMineState, 1002), (std::vector<int>{2, 0, 2, 0, 2, 3}));

    SessionProp* radar = propOf(registry.getObject(3003));
    radar->setState(1);
    // The clock stood at 11 when the state was set, yet the radar is still on at 23, so the time
    // counts from this first run at 20.
    worldClock = 20.0;
    radar->run();
    worldClock = 23.0;
    radar->run();
    EXPECT_EQ(radar->state(), 1);
    // Exactly three seconds, 20 to 23, are not enough. The state drops back only once more than
    // three have passed.
    worldClock = 23.01;
    radar->run();
    EXPECT_EQ(radar->state(), 0);
    EXPECT_EQ(valuesSent(kMessageRadarState, 3003), (std::vector<int>{1, 0}));

    EXPECT_TRUE(setPinObjectState(4, 1));
    // One call of the setter leads to a list that starts with the old state 0 and ends with the
    // new state 1.
    EXPECT_EQ(valuesSent(kMessagePinState, 2004), (std::vector<int>{0, 1}));
    // Nothing is sent while the session neither records nor plays over the
    // network.
    sending = false;
    sent.clear();
    EXPECT_TRUE(setPinObjectState(4, 0));
    EXPECT_TRUE(sent.empty());
}

TEST_F(WorldObjectsTest, UnloadingStoresThePropsStateAndSettersReachStoredRecords) {
    addRoom({"anmobj0001007"});
    registerModuleObjects(module, registration());
    EXPECT_TRUE(setMineObjectState(7, 2));
    registry.unloadModule("aa");
    AnmObject* mine = registry.getObject(1007);
    // The object itself stays in the registry after the unload. Only its live prop is gone, and
    // its state has moved into the object's data.
    EXPECT_EQ(propOf(mine), nullptr);
    PropRecord stored;
    ASSERT_TRUE(readPropRecord(mine->data.data(), mine->data.size(), stored));
    EXPECT_EQ(stored.state, 2);
    EXPECT_EQ(stored.live, 1);
    // There is no live prop now, so the setter has to write into the stored record. The reload
    // below builds the new prop from that record and therefore starts in state 3.
    EXPECT_TRUE(setMineObjectState(7, 3));
    ASSERT_TRUE(readPropRecord(mine->data.data(), mine->data.size(), stored));
    EXPECT_EQ(stored.state, 3);
    registry.loadModule("aa");
    ASSERT_NE(propOf(mine), nullptr);
    EXPECT_EQ(propOf(mine)->state(), 3);
    // No object has the number 99, neither live nor stored, and the setter reports that with
    // false.
    EXPECT_FALSE(setMineObjectState(99, 1));
}

// The earlier hooks come first: one that takes helicopters (class 300)
// keeps them, and the session's hook handles the props it leaves.
std::vector<int> earlierLoads;
int earlierLoad(AnmObject* object, int) {
    earlierLoads.push_back(object->id);
    // A result of 1 claims the object and ends the chain, while 0 leaves it to the session's hook.
    return object->id / 1000 == 300 ? 1 : 0;
}

TEST_F(WorldObjectsTest, TheSessionsHooksCallTheEarlierOnesFirst) {
    // SetUp has already installed the session's hooks. They are taken off first so that the
    // earlier callback is in place when they are installed again, since that is when it is picked
    // up for the chain.
    uninstallWorldObjectHooks();
    earlierLoads.clear();
    registry.setLoadCallback(earlierLoad);
    installWorldObjectHooks(&registry, false);
    for (int id : {300001, 2001}) {
        registry.createObject(id, "aa");
        PropRecord r;
        r.id = id;
        const auto bytes = writePropRecord(r);
        registry.setObjectData(id, "aa", static_cast<int32_t>(bytes.size()), bytes.data());
        // Both loads return 1 but for different reasons: the earlier hook claims 300001, and the
        // session's hook builds a prop for 2001.
        EXPECT_EQ(registry.getObject(id)->load(registry), 1) << id;
    }
    EXPECT_EQ(earlierLoads, (std::vector<int>{300001, 2001}));
    EXPECT_EQ(propOf(registry.getObject(300001)), nullptr);
    EXPECT_NE(propOf(registry.getObject(2001)), nullptr);
    uninstallWorldObjectHooks();
    // Uninstalling puts back the callback that was found at installation, not an empty one.
    EXPECT_EQ(registry.loadCallback(), &earlierLoad);
    // Object 2001 still has a live prop, and TearDown unloads the module expecting the session's
    // hooks to release it.
    installWorldObjectHooks(&registry, false);
}

TEST_F(WorldObjectsTest, NetworkIdsOutsideTheirBlockOrTechTableAreRefused) {
    struct Case {
        int id;
        bool accepted;
    };
    // A block holds the numbers 0 to 499, so 300499 passes while 300500 and 201700 do not. 211001
    // would be roadside kind 11, but SetUp's table has only ten. Props such as 1005 and trucks
    // such as 100002 are not accepted by this check.
    const Case cases[] = {{201003, true},  {300499, true}, {300500, false}, {201700, false}, {211001, false},
                          {291001, false}, {301005, true}, {1005, false},   {100002, false}};
    for (const Case& c : cases) EXPECT_EQ(acceptNetworkObjectId(c.id), c.accepted) << c.id;
}

// Another station announces its roadside object by the matrix of the
// object's node, which the kind's body frame (a ball's centre a metre above
// its node) stands off the body: the copy's record is placed where the
// owner's body is, not a body frame lower.
TEST_F(WorldObjectsTest, AnotherStationsRoadsideObjectStandsWhereItsOwnersBodyIs) {
    const int aoNumber = 2;
    const int kind = numberTechFromAO(aoNumber);
    const TrashBoxTech saved = trashTech[kind];
    trashTech[kind].bodyFrame = translationMatrix(qvVector(0, 0, 1));
    // The frame and its inverse are separate fields, so changing one means working out the other
    // again. Otherwise converting from body to node and back would not return to the same place.
    trashTech[kind].bodyFrameInverse = inverse(trashTech[kind].bodyFrame);
    qvMatrix body = rotationZ(0.5f);
    body.row[3] = qvVector(10, -30, 1);
    const qvMatrix announced = roadsideNodeMatrix(kind, &body);
    // The body's centre is at height 1 and the frame lifts it by 1 above the node, so the
    // announced node matrix lies at height 0.
    ASSERT_NEAR(announced.row[3].z, 0, 1e-5);
    const int id = registerNetworkObject(registry, roadsideObjectId(aoNumber, 4), "aa", "room_aa_002",
                                         "anmobj0202004", announced, 21030);
    ASSERT_EQ(id, roadsideObjectId(aoNumber, 4));
    RoadsideRecord record;
    ASSERT_TRUE(readRoadsideRecord(getObjectSwitch(id)->data(), getObjectSwitch(id)->size(), record));
    // All four rows are compared, so a lost rotation fails the test as well as a wrong height.
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(record.M.row[r].x, body.row[r].x, 1e-5) << r;
        EXPECT_NEAR(record.M.row[r].y, body.row[r].y, 1e-5) << r;
        EXPECT_NEAR(record.M.row[r].z, body.row[r].z, 1e-5) << r;
    }
    trashTech[kind] = saved;
}

TEST_F(WorldObjectsTest, PresentsAndOtherStationsObjectsAreRegistered) {
    // Tech entry 2 gets a model name of the test's own. This name is what must be found in the
    // name table before an object is created.
    std::strcpy(trashTech[2].node, "barrel_model");
    qvMatrix at = identityMatrix;
    at.row[3] = qvVector(5, 6, 7);
    registry.createObject(203000, "aa");  // number 0 of kind 3 is taken
    // The model is not in the name table: no object, and the game goes on.
    EXPECT_EQ(createVehicleAnmObject(registry, "aa", "room_aa_001", at, 2), 0);
    EXPECT_EQ(registry.getObject(203001), nullptr);
    int model = 0;
    NameTable::define("barrel_model", &model);
    // Tech index 2 is roadside kind 3, so the id comes from the block at 203000, where number 0 is
    // taken and 1 is the next free one.
    const int id = createVehicleAnmObject(registry, "aa", "room_aa_001", at, 2);
    EXPECT_EQ(id, 203001);
    RoadsideRecord record;
    const std::vector<uint8_t>* stored = getObjectSwitch(id);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(readRoadsideRecord(stored->data(), stored->size(), record));
    EXPECT_EQ(record.aoNumber, 3);
    EXPECT_EQ(record.subtype, 1);
    // An object made by this station has guest 0. The one announced by another station further
    // down is stored with guest 1.
    EXPECT_EQ(record.guest, 0);
    EXPECT_STREQ(record.nodeName, "barrel_model");
    EXPECT_FLOAT_EQ(record.M.row[3].y, 6.0f);
    EXPECT_EQ(createVehicleAnmObject(registry, "aa", "room", at, 20), 0);  // outside the table
    // The entry was defined with the address of a local variable, so it is removed before the test
    // ends.
    NameTable::clear();

    // A semitrailer present: variant 1 of tech 0 is sized by its cluster and
    // belongs to no player; a model without a cluster gets no object.
    const int savedVehicles = vehicleCount;
    // With a count of 1 only tech 0 exists, which makes model 1001, variant 1 of tech 1, fall
    // outside the table below.
    vehicleCount = 1;
    Cluster cluster(nullptr, "trailer_cl", {}, {}, {}, 0);
    vehicleTypeNodes[0].cluster[1] = &cluster;
    const int trailer = createSemitrailerAnmObject(registry, "aa", "room_aa_001", at, 1000);
    EXPECT_EQ(trailer, 101000);
    ASSERT_NE(registry.getObject(trailer), nullptr);
    AnmObjRecord trailerRecord;
    ASSERT_TRUE(loadAnmObjRecord(*registry.getObject(trailer), kAnmModelVariantStep, &trailerRecord));
    EXPECT_EQ(trailerRecord.model, 1000);
    EXPECT_EQ(trailerRecord.player, noPlayer());
    EXPECT_FLOAT_EQ(trailerRecord.matrix.row[3].z, 7.0f);
    // The size is what the registry takes from its budget when the object is loaded, so it has to
    // match the cluster the model uses.
    EXPECT_EQ(registry.getObject(trailer)->size, static_cast<uint32_t>(cluster.size()));
    // 2000 is variant 2 of tech 0. Its model is in range but has no cluster, and so nothing is
    // created.
    EXPECT_EQ(createSemitrailerAnmObject(registry, "aa", "room_aa_001", at, 2000), 0);
    EXPECT_EQ(createSemitrailerAnmObject(registry, "aa", "room_aa_001", at, 1001), 0);
    EXPECT_EQ(registry.getObject(101001), nullptr);
    // The cluster is a local of this test, so the global table must let go of it before it is
    // destroyed.
    vehicleTypeNodes[0].cluster[1] = nullptr;
    vehicleCount = savedVehicles;

    // The result is 0 although the object was stored, and a refused id below gives 0 too. Whether
    // it worked shows only in the stored record.
    EXPECT_EQ(addVehicleOrCopterObject(registry, 202007, "aa", "room_aa_002", "anmobj0202007", at, 9), 0);
    ASSERT_TRUE(readRoadsideRecord(getObjectSwitch(202007)->data(), getObjectSwitch(202007)->size(), record));
    EXPECT_EQ(record.guest, 1);
    EXPECT_EQ(record.extra, 9);
    addVehicleOrCopterObject(registry, 300004, "aa", "room_aa_002", "", at, 0);
    CopterRecord copter;
    const std::vector<uint8_t>* copterBytes = getObjectSwitch(300004);
    ASSERT_NE(copterBytes, nullptr);
    ASSERT_TRUE(parseCopterRecord(copterBytes->data(), copterBytes->size(), &copter));
    EXPECT_EQ(copter.modelName, "k50");
    EXPECT_EQ(copter.replica, 1);
    // Another station's helicopter 4 beside the one here: the next free
    // number, following its owner's net id.
    addVehicleOrCopterObject(registry, 300004, "aa", "room_aa_002", "", at, 11030);
    const std::vector<uint8_t>* secondBytes = getObjectSwitch(300005);
    ASSERT_NE(secondBytes, nullptr);
    ASSERT_TRUE(parseCopterRecord(secondBytes->data(), secondBytes->size(), &copter));
    EXPECT_EQ(copter.replica, 1);
    // The net id is kept in the record, which is how a later announcement can be matched to the
    // copy its owner already has.
    EXPECT_EQ(copter.bodyWord, 11030);
    // Announced again (a replay passing its creation once more), the same
    // owner's helicopter replaces its copy; another owner's takes the next
    // free number.
    const qvMatrix later = translationMatrix(qvVector(40, 50, 60));
    // The announcement asks for 300004 but the owner 11030 already has its copy at 300005. The
    // returned id is the one in use, so a caller must not go on with the id it passed in.
    EXPECT_EQ(registerNetworkObject(registry, 300004, "aa", "room_aa_002", "", later, 11030), 300005);
    EXPECT_EQ(registry.getObject(300006), nullptr);
    ASSERT_TRUE(parseCopterRecord(getObjectSwitch(300005)->data(), getObjectSwitch(300005)->size(), &copter));
    // The copy keeps its id but takes the new matrix, whose x is 40 where the first announcement
    // had 5.
    EXPECT_EQ(copter.M.row[3].x, 40.0f);
    // A third owner finds 300004 and 300005 taken and gets 300006.
    EXPECT_EQ(registerNetworkObject(registry, 300004, "aa", "room_aa_002", "", at, 11040), 300006);
    // Refused with a warning where the registry would end the program.
    EXPECT_EQ(addVehicleOrCopterObject(registry, 300600, "aa", "room", "", at, 0), 0);
    // Number 600 lies past the block's last number, 499. Here the refusal can be told apart, as
    // the result is -1 and not an id.
    EXPECT_EQ(registerNetworkObject(registry, 300600, "aa", "room", "", at, 0), -1);
}

}  // namespace world_objects_test
