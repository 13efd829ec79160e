// Placing run-time references: whole on one side of a split plane, split
// into a twin when they straddle it without a depth buffer, whole in front
// with one; rooms let their portals give crossing references a twin in the
// room behind; groups with a proxy and global lamps refuse.
#include <gtest/gtest.h>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/render_flags.h"

namespace {

struct Flags {
    uint32_t saved = globalRenderFlags;
    explicit Flags(uint32_t flags) { globalRenderFlags = flags; }
    ~Flags() { globalRenderFlags = saved; }
};

qvObjectRef* reference(qvVector at, float radius) {
    auto* r = new qvObjectRef("car");
    r->centre = at;
    r->radius = radius;
    return r;
}

int count(const qvGroup& g, int list) {
    int n = 0;
    for (qvNode* c = g.childList(list); c; c = c->nextSibling()) ++n;
    return n;
}

struct Split : ::testing::Test {
    Split() {
        split.plane.n = qvVector(1, 0, 0);  // front where x > 0
        split.plane.d = 0;
    }
    SplitPlaneNode split{"split"};
};

TEST_F(Split, ClearOfThePlaneGoesWholeToItsSide) {
    Flags f(0);
    split.adopt(reference({5, 0, 0}, 1));
    split.adopt(reference({-5, 0, 0}, 1));
    EXPECT_EQ(count(split, 0), 1);
    EXPECT_EQ(count(split, 2), 1);
}

TEST_F(Split, StraddlingWithoutDepthBufferIsSplitIntoATwin) {
    Flags f(0);
    qvObjectRef* r = reference({0.5f, 0, 0}, 2);
    split.adopt(r);
    ASSERT_EQ(count(split, 0), 1);
    ASSERT_EQ(count(split, 2), 1);
    EXPECT_EQ(split.childList(0), r);
    auto* twin = static_cast<qvObjectRef*>(split.childList(2));
    EXPECT_EQ(r->twin, twin);
    EXPECT_EQ(twin->isTwin, 1);
    EXPECT_EQ(twin->object, r);
    // Each keeps its own half.
    EXPECT_FLOAT_EQ(r->clipPlane.n.x, 1);
    EXPECT_FLOAT_EQ(twin->clipPlane.n.x, -1);
    // A twin placed elsewhere is not split again.
    qvObjectRef* other = reference({0.5f, 0, 0}, 2);
    other->isTwin = 1;
    split.adopt(other);
    EXPECT_EQ(other->twin, nullptr);
    EXPECT_EQ(count(split, 2), 1);
    // Detaching the reference takes its twin away.
    r->detach();
    EXPECT_EQ(count(split, 2), 0);
    delete r;
}

TEST_F(Split, StraddlingWithDepthBufferGoesWholeToTheFront) {
    Flags f(kRenderZBuffer);
    qvObjectRef* r = reference({-0.5f, 0, 0}, 2);
    split.adopt(r);
    EXPECT_EQ(count(split, 0), 1);
    EXPECT_EQ(count(split, 2), 0);
    EXPECT_EQ(r->twin, nullptr);
}

TEST(Adoption, RoomsLetTheirPortalsTwinCrossingReferences) {
    Flags f(0);
    RoomNode beyondRoom("beyond");
    RoomNode* beyond = &beyondRoom;
    RoomNode room("here");
    auto* door = new PortalNode("door");
    door->setCorners({-1, 10, -1}, {1, 10, 1});
    door->target = beyond;
    room.pushChild(0, door);
    qvObjectRef* r = reference({0, 10.5f, 0}, 1);
    room.adopt(r);
    ASSERT_NE(r->twin, nullptr);
    EXPECT_EQ(beyond->childList(0), r->twin);
    // The reference stays on this side.
    int here = 0;
    for (qvNode* c = room.childList(0); c; c = c->nextSibling()) here += c == r;
    EXPECT_EQ(here, 1);
    // Far from the rectangle: no twin.
    qvObjectRef* away = reference({5, 10, 0}, 1);
    room.adopt(away);
    EXPECT_EQ(away->twin, nullptr);
}

TEST(Adoption, ProxiesAndGlobalLampsRefuseAndGroupsOfferToTheirChildren) {
    qvGroupNode withProxy("g");
    qvGroupNode proxy("p");
    withProxy.proxy = &proxy;
    qvObjectRef* r = reference({}, 1);
    EXPECT_EQ(withProxy.adopt(r), 0);
    LampNode lamp("lamp");
    lamp.global = 1;
    EXPECT_EQ(lamp.adopt(r), 0);
    qvGroupNode outer("outer");
    auto* sort = new DepthSortNode("sort");
    outer.pushChild(0, sort);
    EXPECT_EQ(outer.adopt(r), 1);
    EXPECT_EQ(sort->childList(0), r);
}

}  // namespace
