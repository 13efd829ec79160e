// The props' drawn bodies in a world room: made when their module's
// objects load, standing in the room beside their hidden "anmobj" nodes,
// drawing and colliding through their kind's switch nodes as each prop's
// state says, and gone with the module.
#include "game/session/prop_body.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anm_registry.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/session/world_objects.h"
#include "game/world/game_world.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "render/world_module.h"
#include "testkit/temp_dir.h"

namespace {

constexpr int kFirstPostPin = 2001, kSecondPostPin = 2002, kLampStation = 4003;
bool propHitsAllowed = true;

// The object references standing in the group's lists.
int referencesInGroup(const qvGroup& group) {
    int n = 0;
    for (int i = 0; i < group.listCount(); ++i)
        for (qvNode* c = group.childList(i); c; c = c->nextSibling())
            n += c->getType() == ntObjectRef ? 1 : 0;
    return n;
}

// Whether `node` stands in one of the group's lists.
bool roomHolds(const qvGroup& group, const qvNode* node) {
    for (int i = 0; i < group.listCount(); ++i)
        for (qvNode* n = group.childList(i); n; n = n->nextSibling())
            if (n == node) return true;
    return false;
}

class PropBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        setWarningLogName(dir.file("warn.log").c_str());
        dir.write("truck.ini", "[ENV]\nfullscreen=off\n");
        base = std::make_unique<qvView>(640, 480, 2, 0);
        world = std::make_unique<GameWorld>(base.get(), SurfaceRect{0, 90, 640, 390}, "truck.ini");
        WorldObjectLink link;
        link.hitsAllowed = [] { return propHitsAllowed; };
        installWorldObjectLink(link);
        propHitsAllowed = true;
        // The objects every pin and every petrol station refers to, as a
        // common module holds them: their switch nodes with two children.
        pinKey->setListCount(2);
        pinObject->pushChild(0, pinKey);
        for (const char* name : {"BenzoKey", "Benzo0Key", "Benzo1Key", "Benzo2Key"}) {
            petrolKeys.push_back(new qvCaseNode(name));
            petrolKeys.back()->setListCount(2);
            petrolObject->pushChild(0, petrolKeys.back());
        }
        NameTable::define("AnmObj0002", static_cast<qvNode*>(pinObject));
        NameTable::define("AnmObj0004", static_cast<qvNode*>(petrolObject));

        registry = world->anmRegistry();
        for (int cls : {1, 2, 3, 4}) registry->addClass(cls);
        registry->createStateMod("aa");
        registry->loadModule("aa");
        installWorldObjectHooks(registry, false);
        room = new RoomNode("room_aa_000");
        module.addTopLevelNode(room);
        place.setMatrix(translationMatrix(500, -12, 0), qvSpace::kAbsolute);
        for (const char* name : {"anmobj0002001", "anmobj0002002", "anmobj0004003"}) {
            auto* ref = new qvObjectRef(name);
            ref->object = name[9] == '2' ? pinObject : petrolObject;
            ref->space = &place;
            room->pushChild(0, ref);
            NameTable::define(name, static_cast<qvNode*>(ref));
            refs.push_back(ref);
        }
        ASSERT_EQ(registerModuleObjects(module, {registry, "aa", false, 1, 0}), 3);
    }
    void TearDown() override {
        registry->unloadModule("aa");
        uninstallWorldObjectHooks();
        installWorldObjectLink(WorldObjectLink{});
        world.reset();
        base.reset();
        delete pinObject;
        delete petrolObject;
        NameTable::clear();
        setWarningLogName("warn.log");
    }
    PropBody* bodyOf(int id) {
        SessionProp* prop = propOf(registry->getObject(id));
        return prop ? prop->body() : nullptr;
    }
    int collide(int id) {
        NodeQuery query;
        return bodyOf(id)->refNode.collide(0, query);
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<qvView> base;
    std::unique_ptr<GameWorld> world;
    AnmRegistry* registry = nullptr;
    qvModule module{"aa"};
    RoomNode* room = nullptr;
    qvSpace place{"post_place"};
    qvGroupNode* pinObject = new qvGroupNode("AnmObj0002");
    qvCaseNode* pinKey = new qvCaseNode("PinKey");
    qvGroupNode* petrolObject = new qvGroupNode("AnmObj0004");
    std::vector<qvCaseNode*> petrolKeys;
    std::vector<qvObjectRef*> refs;
};

TEST_F(PropBodyTest, ALoadedPropStandsInItsRoomInPlaceOfItsNode) {
    for (int id : {kFirstPostPin, kSecondPostPin, kLampStation}) {
        PropBody* body = bodyOf(id);
        ASSERT_NE(body, nullptr) << id;
        EXPECT_TRUE(roomHolds(*room, &body->refNode)) << id;
        EXPECT_EQ(body->refNode.object, refs[id == kLampStation ? 2 : id % 1000 - 1]->object);
        EXPECT_EQ(body->anmIndex, id);
        const qvMatrix at = body->touchMatrix();
        EXPECT_FLOAT_EQ(at.row[3].x, 500);
        EXPECT_FLOAT_EQ(at.row[3].y, -12);
    }
    // The module's own nodes are hidden: only the bodies draw.
    for (qvObjectRef* ref : refs) EXPECT_TRUE(ref->hidden()) << ref->getName();
    EXPECT_EQ(bodyOf(kFirstPostPin)->switches(), std::vector<qvNode*>{pinKey});
    EXPECT_EQ(bodyOf(kLampStation)->switches().size(), 4u);
}

TEST_F(PropBodyTest, EachPinShowsTheChildOfItsOwnStateWhileHitsAreAllowed) {
    ASSERT_TRUE(setPinObjectState(2, 1));  // the second post's car has left
    collide(kSecondPostPin);
    EXPECT_EQ(pinKey->index, 1);
    collide(kFirstPostPin);
    EXPECT_EQ(pinKey->index, 0);
    collide(kSecondPostPin);
    EXPECT_EQ(pinKey->index, 1);
    // Without hits the pins neither draw nor collide, and leave the switch.
    propHitsAllowed = false;
    EXPECT_FALSE(bodyOf(kFirstPostPin)->applyState());
    collide(kFirstPostPin);
    EXPECT_EQ(pinKey->index, 1);
    // A petrol station is shown always, its lamps by its pumps' bits.
    ASSERT_NE(propOf(registry->getObject(kLampStation)), nullptr);
    propOf(registry->getObject(kLampStation))->pumpEvent(1, 0);
    EXPECT_TRUE(bodyOf(kLampStation)->applyState());
    EXPECT_EQ(petrolKeys[0]->index, 1);
    EXPECT_EQ(petrolKeys[1]->index, 0);
    EXPECT_EQ(petrolKeys[2]->index, 1);
    EXPECT_EQ(petrolKeys[3]->index, 0);
}

TEST_F(PropBodyTest, UnloadingTheModuleTakesTheBodiesOutOfTheRoom) {
    EXPECT_EQ(referencesInGroup(*room), 6);  // three nodes, three bodies
    registry->unloadModule("aa");
    EXPECT_EQ(propOf(registry->getObject(kFirstPostPin)), nullptr);
    EXPECT_EQ(referencesInGroup(*room), 3);
    // Loaded again, the pin stands again with the state it kept.
    registry->loadModule("aa");
    ASSERT_NE(bodyOf(kFirstPostPin), nullptr);
    EXPECT_TRUE(roomHolds(*room, &bodyOf(kFirstPostPin)->refNode));
}

TEST_F(PropBodyTest, ABodyWhoseWorldWentFirstLeavesItsPropBehind) {
    // The world's tasks are released with it (a body is one of them): the
    // prop then holds no body, and unloading it later is safe.
    SessionProp* prop = propOf(registry->getObject(kFirstPostPin));
    delete bodyOf(kFirstPostPin);
    EXPECT_EQ(prop->body(), nullptr);
    EXPECT_EQ(referencesInGroup(*room), 5);
}

}  // namespace
