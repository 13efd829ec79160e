// Motion objects: placing the reference node by node or by taking over
// another reference node, and moving between rooms with and without an
// entry in the world's registry.
#include "moving/motion_object.h"

#include <gtest/gtest.h>

#include "render/group_nodes.h"
#include "testkit/temp_dir.h"

namespace {

class MotionObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        barrel.centre = {0, 0, 1};
        barrel.radius = 1.5f;
    }
    // The world goes last: it deletes the objects still attached to it.
    RoomNode room1{"room1"};
    RoomNode room2{"room2"};
    qvGroupNode barrel{"barrel"};
    NetSystemBase world;
};

TEST_F(MotionObjectTest, ByNodeTheObjectIsShownInTheRoomFromItsOwnSpace) {
    auto* o = new _MotionObject(&world, &room1, &barrel, 150, 0.5f, translationMatrix(3, 4, 5),
                                _MotionObject::AO_BY_NODE);
    EXPECT_EQ(o->refNode.parent, &room1);
    EXPECT_EQ(o->refNode.object, &barrel);
    EXPECT_EQ(o->refNode.space, o->ownSpace.get());
    EXPECT_EQ(o->refNode.radius, 1.5f);
    EXPECT_EQ(o->refNode.owner, static_cast<void*>(static_cast<touch*>(o)));
    EXPECT_EQ(o->space, o->ownSpace.get());
    EXPECT_EQ(o->touchPosition().y, 4.0f);
    EXPECT_EQ(o->anmIndex, -1);
    EXPECT_EQ(o->priority(), 150);
    delete o;
    EXPECT_EQ(room1.childList(0), nullptr);
}

TEST_F(MotionObjectTest, ByObjectAReferenceNodeIsTakenOverAndHidden) {
    qvSpace placed("placed");
    placed.setMatrix(translationMatrix(9, 9, 9), qvSpace::kAbsolute);
    qvObjectRef old("old");
    old.object = &barrel;
    old.space = &placed;
    room1.pushChild(0, &old);
    auto* o = new _MotionObject(&world, nullptr, &old, 150, 1, identityMatrix, _MotionObject::AO_BY_OBJECT);
    EXPECT_TRUE(old.hidden());
    EXPECT_EQ(o->refNode.object, &barrel);
    EXPECT_EQ(o->refNode.parent, &room1);
    EXPECT_EQ(o->touchPosition().x, 9.0f);
    delete o;
    old.detach();
}

TEST(MotionObjectDeathTest, ByObjectWithAnotherNodeIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(
        {
            NetSystemBase world;
            qvGroupNode plain("plain");
            new _MotionObject(&world, nullptr, &plain, 1, 1, identityMatrix, _MotionObject::AO_BY_OBJECT);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST_F(MotionObjectTest, MovingBetweenRooms) {
    auto* o = new _MotionObject(&world, &room1, &barrel, 150, 1, identityMatrix, _MotionObject::AO_BY_NODE);
    // Without a registry entry: into another room, or nowhere (nothing).
    EXPECT_EQ(o->reparent(&room2, "md"), 1);
    EXPECT_EQ(o->refNode.parent, &room2);
    EXPECT_EQ(room1.childList(0), nullptr);
    EXPECT_EQ(o->reparent(nullptr, "md"), 0);
    EXPECT_EQ(o->refNode.parent, &room2);

    // With one: another module's room binds it there; leaving every room
    // binds it to the module named and releases the object.
    NetAnmRegistry& registry = *world.anmRegistry();
    registry.addClass(200);
    registry.createObject(200017, "ab");
    NetAnmObject* entry = registry.getObject(200017);
    o->anmIndex = 200017;
    EXPECT_EQ(o->reparent(&room1, "cd"), 1);
    EXPECT_STREQ(entry->moduleName(), "cd");
    EXPECT_EQ(o->refNode.parent, &room1);
    EXPECT_EQ(o->reparent(nullptr, "ef"), 0);
    EXPECT_STREQ(entry->moduleName(), "ef");
    world.taskManager().tick();  // the release falls due
    EXPECT_EQ(room1.childList(0), nullptr);
}

}  // namespace
