// Touch objects: which nodes have a touch slot, the frame a touch body takes
// from its node, and how far a contact pushes it.
#include "moving/touch.h"

#include <gtest/gtest.h>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/node_query.h"
#include "testkit/temp_dir.h"

namespace {

TEST(Touch, NodesWithATouchSlotPointBack) {
    NetSystemBase world;
    SpaceVertexPoolNode pool("pool");
    VertexPoolNode plain("plain");
    SpaceGroupNode spaceGroup("sg");
    qvGroupNode group("g");
    qvObjectRef ref("ref");
    // The addresses of the owner fields are kept, not their values, so the loop sees what each
    // touch object writes when it binds.
    void* const* slots[] = {&pool.owner, &plain.owner, &spaceGroup.owner, &group.owner, &ref.owner};
    qvNode* nodes[] = {&pool, &plain, &spaceGroup, &group, &ref};
    for (int i = 0; i < 5; ++i) {
        touch* t = new touch(&world, 5, nodes[i]);
        EXPECT_EQ(t->boundNode, nodes[i]) << nodes[i]->getName();
        // The link goes both ways: the touch object knows its node, and the node's owner slot
        // points back at it.
        EXPECT_EQ(*slots[i], static_cast<void*>(t)) << nodes[i]->getName();
        EXPECT_EQ(t->manager(), &world.taskManager());
        EXPECT_EQ(t->priority(), 5);
        EXPECT_STREQ(t->name(), "touch");
    }
    qvSpace space("space");
    touch* unbound = new touch(&world, 0, &space);
    // A qvSpace has no touch slot, so the object is still made but stays bound to nothing.
    EXPECT_EQ(unbound->boundNode, nullptr);
}

TEST(Touch, TheBodyTakesTheFrameOfItsNode) {
    NetSystemBase world;
    qvSpace space("space");
    space.setMatrix(translationMatrix(1, 2, 3), qvSpace::kAbsolute);
    SpaceGroupNode placed("placed");
    placed.space = &space;
    touchBody* body = new touchBody(&world, 0, &placed, 1);
    // The constructor leaves the frame to the motion object's second binding.
    EXPECT_EQ(body->space, nullptr);
    // This call is what binds the frame; before it the body has no space to read or move.
    body->checkNode(&placed);
    EXPECT_EQ(body->space, &space);
    EXPECT_EQ(body->touchPosition().z, 3.0f);
    EXPECT_DOUBLE_EQ(body->position[1], 2.0);
    body->setTouchMatrix(translationMatrix(4, 5, 6));
    qvMatrix m;
    // Read back from the space itself: moving the body moves the node, because both use the same
    // space.
    space.getMatrix(m);
    EXPECT_EQ(m.row[3].x, 4.0f);

    // A reference without a space shows a point: the body moves the point.
    SpriteSetNode point("point");
    point.position = {7, 8, 9};
    qvObjectRef ref("ref");
    ref.object = &point;
    ref.radius = 2;
    body->checkNode(&ref);
    // Binding again must drop the earlier space, or the body would go on moving `placed`.
    EXPECT_EQ(body->space, nullptr);
    // The body holds the address of the node's position and no copy, so setTouchMatrix() below
    // changes the node directly.
    EXPECT_EQ(body->fixedPoint, &point.position);
    EXPECT_EQ(body->touchPosition().y, 8.0f);
    body->setTouchMatrix(translationMatrix(1, 1, 1));
    EXPECT_EQ(point.position.x, 1.0f);
    // The reference's centre has to follow the point it shows, while its radius is left alone.
    EXPECT_EQ(ref.centre.z, 1.0f);
    EXPECT_EQ(ref.radius, 2.0f);
}

TEST(TouchDeathTest, AReferenceThatShowsNoPointIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // A group offers neither a space nor a point to move, so checkNode() ends the program.
    // Everything is built inside the statement because it runs in the child process.
    EXPECT_EXIT(
        {
            NetSystemBase world;
            qvGroupNode other("other");
            qvObjectRef ref("ref");
            ref.object = &other;
            touchBody* body = new touchBody(&world, 0, nullptr, 1);
            body->checkNode(&ref);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(Touch, AContactPushesByItsDepthOrByAShareOfThePushFactor) {
    NetSystemBase world;
    qvSpace space("space");
    SpaceGroupNode placed("placed");
    placed.space = &space;
    // The last argument, 2, is the push factor; the smallest push in the cases below, 0.2, is a
    // tenth of it.
    touchBody* body = new touchBody(&world, 0, nullptr, 2);
    body->checkNode(&placed);
    struct Case {
        float depth, push;
    };
    // The push is the larger of 0.2 and the depth without its sign: 0.05 gives 0.2, while 0.3 and
    // -0.3 both give 0.3.
    for (Case c : {Case{0.05f, 0.2f}, Case{0.3f, 0.3f}, Case{-0.3f, 0.3f}}) {
        NodeQuery contact;
        contact.hitNormal = {0, 0, 1};
        const qvMatrix reference = translationMatrix(0, 0, 0);
        // The depth is the offset from the reference along the normal. The 5 in x lies across the
        // normal and must come through unchanged.
        qvMatrix matrix = translationMatrix(5, 0, c.depth);
        body->contactResponse(reference, matrix, contact);
        // For a depth of 0.05 the body ends at z = 0.25, for -0.3 at 0.
        EXPECT_NEAR(matrix.row[3].z, c.depth + c.push, 1e-6) << c.depth;
        EXPECT_EQ(matrix.row[3].x, 5.0f);
        qvMatrix placedNow;
        space.getMatrix(placedNow);
        // The response changes the caller's matrix and also writes the result to the node's space,
        // so the two must agree.
        EXPECT_EQ(placedNow.row[3].z, matrix.row[3].z);
    }
}

}  // namespace
