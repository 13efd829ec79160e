// Queries against scene graphs: first and nearest hits, proxies, spaces,
// object references and their owners, portals and volume switches.
#include "render/node_query.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/tests/square_shape.h"

namespace {

// The query statistics read this clock instead of calibrating the game
// clock in every test program.
double fixedClock() {
    return 0;
}
const bool kClockSet = (setQueryClock(&fixedClock), true);

ShapeNode* floorAt(float z, int code, float half = 10) {
    ShapeNode* s = new ShapeNode("", skPolygonSet);
    s->tag.code = code;
    s->shape = squareShape(z, half);
    return s;
}

NodeQuery downward(float from = 20, float to = -20) {
    NodeQuery q;
    q.start = {0, 0, from};
    q.end = {0, 0, to};
    return q;
}

TEST(NodeQuery, FirstAndNearestHits) {
    qvGroupNode g("g");
    g.pushChild(0, floorAt(0, 1));
    g.addChild(0, floorAt(5, 2), nullptr);
    g.addChild(0, floorAt(5, 3), nullptr);

    NodeQuery first = downward();
    EXPECT_EQ(g.collide(kQueryOwnGeometry | kQuerySolid, first), kCollideHit);
    EXPECT_EQ(first.hitTag->code, 1);

    NodeQuery nearest = downward();
    EXPECT_EQ(g.collide(kQueryOwnGeometry | kQuerySolid | kQueryNearest, nearest), kCollideHit);
    // Two hits at the same distance: the first is kept.
    EXPECT_EQ(nearest.hitTag->code, 2);
    EXPECT_FLOAT_EQ(nearest.hitPoint.z, 5);
    EXPECT_FLOAT_EQ(nearest.hitNormal.z, 1);
    EXPECT_EQ(nearest.hitCode, 1);
    EXPECT_EQ(nearest.testedCount, 3);
    EXPECT_EQ(nearest.depth, 0);

    // Shapes answer only solid queries for their own geometry.
    NodeQuery rooms = downward();
    EXPECT_EQ(g.collide(0, rooms), 0);
}

TEST(NodeQuery, ProxiesAnswerForTheirGroup) {
    qvGroupNode g("g");
    ShapeNode* proxy = floorAt(1, 9);
    g.proxy = proxy;
    g.owner = &g;
    g.pushChild(0, floorAt(7, 1));
    NodeQuery q = downward();
    EXPECT_EQ(g.collide(kQuerySolid, q), kCollideHit);
    EXPECT_EQ(q.hitTag->code, 9);
    EXPECT_EQ(q.hitOwner, &g);
    NodeQuery own = downward();
    EXPECT_EQ(g.collide(kQuerySolid | kQueryOwnGeometry, own), kCollideHit);
    EXPECT_EQ(own.hitTag->code, 1);
    delete proxy;
}

TEST(NodeQuery, SpacesMoveTheQueryIntoTheirFrame) {
    qvSpace space("space");
    space.local = translationMatrix(0, 0, 10);
    SpaceGroupNode sg("sg");
    sg.space = &space;
    sg.pushChild(0, floorAt(0, 1));
    NodeQuery q = downward();
    ASSERT_EQ(sg.collide(kQuerySolid | kQueryOwnGeometry, q), kCollideHit);
    EXPECT_FLOAT_EQ(q.hitPoint.z, 0);  // in the shape's frame
    EXPECT_FLOAT_EQ(inverse(q.matrix).transformPoint(q.hitPoint).z, 10);

    NodeQuery miss = downward(20, 15);
    EXPECT_EQ(sg.collide(kQuerySolid | kQueryOwnGeometry, miss), 0);
    EXPECT_FLOAT_EQ(miss.matrix.row[3].z, 0);  // put back
}

TEST(NodeQuery, AReferenceNeverHitsItsOwnBody) {
    qvGroupNode body("body");
    body.pushChild(0, floorAt(0, 1));
    qvObjectRef ref("ref");
    ref.object = &body;
    int ownerA = 0, ownerB = 0;
    ref.owner = &ownerA;

    NodeQuery other = downward();
    other.selfOwner = &ownerB;
    EXPECT_EQ(ref.collide(kQuerySolid | kQueryOwnGeometry, other), kCollideHit);
    EXPECT_EQ(other.hitOwner, &ownerA);

    NodeQuery self = downward();
    self.selfOwner = &ownerA;
    EXPECT_EQ(ref.collide(kQuerySolid | kQueryOwnGeometry, self), 0);

    NodeQuery plain = downward();
    EXPECT_EQ(ref.collide(kQuerySolid | kQueryOwnGeometry, plain), kCollideHit);
    EXPECT_EQ(ref.collide(kQueryOwnGeometry, plain), 0);  // not a solid query
}

TEST(NodeQuery, AReferenceLoopEnds) {
    qvGroupNode g("g");
    qvObjectRef* ref = new qvObjectRef("loop");
    ref->object = &g;
    g.pushChild(0, ref);
    NodeQuery q = downward();
    EXPECT_EQ(g.collide(kQuerySolid | kQueryOwnGeometry, q), 0);
}

struct PortalScene {
    RoomNode a{"roomA"};
    RoomNode b{"roomB"};
    PortalNode* door = new PortalNode("door");
    PortalScene() {
        // An upright door in the plane x = 0, passed from -x to +x.
        door->setCorners({0, 2, 0}, {0, -2, 3});
        door->target = &b;
        a.pushChild(0, door);
    }
};

TEST(NodeQuery, PortalsLeadToTheirTarget) {
    PortalScene s;
    ASSERT_GT(s.door->normal.x, 0.99f);
    NodeQuery q;
    q.start = {-5, 0, 1};
    q.end = {5, 0, 1};
    EXPECT_EQ(s.a.collide(0, q), kCollidePortal);
    EXPECT_EQ(q.reachedNode, &s.b);

    NodeQuery back;
    back.start = {5, 0, 1};
    back.end = {-5, 0, 1};
    EXPECT_EQ(s.a.collide(0, back), 0);

    NodeQuery still;
    still.start = still.end = {0, 0, 1};
    EXPECT_EQ(s.a.collide(0, still), 0);

    NodeQuery beside;
    beside.start = {-5, 3, 1};
    beside.end = {5, 3, 1};
    EXPECT_EQ(s.a.collide(0, beside), 0);

    // A swept sphere touching the rectangle reaches behind it unmarked.
    s.b.pushChild(0, new ShapeNode("", skEverything));
    NodeQuery sphere;
    sphere.radius = 1;
    sphere.start = {-3, 0, 1};
    sphere.end = {-0.5f, 0, 1};
    EXPECT_EQ(s.a.collide(kQuerySolid | kQueryOwnGeometry | kQuerySphere, sphere), kCollideHit);
    NodeQuery point = sphere;
    EXPECT_EQ(s.a.collide(kQuerySolid | kQueryOwnGeometry, point), 0);
}

TEST(NodeQuery, APassageThroughARoomOfManyReferencesFollowsItsChanges) {
    qvGroupNode body("body");
    body.pushChild(0, new ShapeNode("", skEverything));
    PortalScene s;
    for (int i = 0; i < 50; ++i) {
        qvObjectRef* r = new qvObjectRef("");
        r->object = &body;
        s.a.pushChild(0, r);
    }
    NodeQuery q;
    q.start = {-5, 0, 1};
    q.end = {5, 0, 1};
    EXPECT_EQ(s.a.collide(0, q), kCollidePortal);
    EXPECT_EQ(q.reachedNode, &s.b);
    // The references still answer solid queries.
    NodeQuery solid = q;
    solid.reachedNode = nullptr;
    EXPECT_EQ(s.a.collide(kQuerySolid | kQueryOwnGeometry, solid), kCollideHit);

    // The door taken away, then a second one: each passage sees the room as
    // it is now.
    s.door->detach();
    NodeQuery none = q;
    none.reachedNode = nullptr;
    EXPECT_EQ(s.a.collide(0, none), 0);
    RoomNode c{"roomC"};
    PortalNode* other = new PortalNode("other");
    other->setCorners({0, 2, 0}, {0, -2, 3});
    other->target = &c;
    s.a.pushChild(0, other);
    NodeQuery again = none;
    EXPECT_EQ(s.a.collide(0, again), kCollidePortal);
    EXPECT_EQ(again.reachedNode, &c);
    delete s.door;
}

// What can answer a query: drawing-only leaves never do, nor a plain group
// or pool holding only such (until something that answers joins it); a
// proxy, a shape, a portal or a reference always may.
TEST(NodeQuery, DrawingOnlyNodesAnswerNoQuery) {
    MeshNode mesh("mesh");
    SpriteSetNode sprites("sprites");
    PointSetNode points("points");
    SoundNode sound("sound");
    qvSpace space("space");
    ShapeNode shape("shape", skEverything);
    PortalNode portal("portal");
    qvObjectRef reference("reference");
    EXPECT_TRUE(answersNoQuery(&mesh));
    EXPECT_TRUE(answersNoQuery(&sprites));
    EXPECT_TRUE(answersNoQuery(&points));
    EXPECT_TRUE(answersNoQuery(&sound));
    EXPECT_TRUE(answersNoQuery(&space));
    EXPECT_FALSE(answersNoQuery(&shape));
    EXPECT_FALSE(answersNoQuery(&portal));
    EXPECT_FALSE(answersNoQuery(&reference));

    VertexPoolNode pool("pool");
    pool.pushChild(0, new MeshNode("a"));
    qvGroupNode inner("inner");
    inner.pushChild(0, new MeshNode("b"));
    pool.pushChild(0, &inner);
    EXPECT_TRUE(answersNoQuery(&pool));
    inner.pushChild(0, new ShapeNode("deep", skEverything));
    EXPECT_FALSE(answersNoQuery(&pool));
    inner.detach();

    qvGroupNode proxied("proxied");
    proxied.pushChild(0, new MeshNode("c"));
    EXPECT_TRUE(answersNoQuery(&proxied));
    proxied.proxy = &shape;
    EXPECT_FALSE(answersNoQuery(&proxied));
}

// A long list of drawing-only members (the land's meshes and pools) answers
// as its shapes do, first and nearest, asking only them; a shape joining a
// pool that only drew, or a member leaving, is seen by the next query.
TEST(NodeQuery, ALongListOfDrawingMembersAnswersAsItsShapes) {
    // Each member joins at the head: the low floor comes first in the list.
    qvGroupNode g("g");
    VertexPoolNode* pool = new VertexPoolNode("pool");
    pool->pushChild(0, new MeshNode("pool mesh"));
    g.pushChild(0, pool);
    for (int i = 0; i < 20; ++i) g.pushChild(0, new MeshNode("land"));
    g.pushChild(0, floorAt(5, 2));
    for (int i = 0; i < 20; ++i) g.pushChild(0, new MeshNode("land"));
    ShapeNode* low = floorAt(3, 1);
    g.pushChild(0, low);
    const int solid = kQueryOwnGeometry | kQuerySolid;

    for (int round = 0; round < 2; ++round) {
        NodeQuery first = downward();
        EXPECT_EQ(g.collide(solid, first), kCollideHit);
        EXPECT_EQ(first.hitTag->code, 1);
        NodeQuery nearest = downward();
        EXPECT_EQ(g.collide(solid | kQueryNearest, nearest), kCollideHit);
        EXPECT_EQ(nearest.hitTag->code, 2);
        EXPECT_EQ(nearest.testedCount, 2);
    }

    pool->pushChild(0, floorAt(8, 3));
    NodeQuery joined = downward();
    EXPECT_EQ(g.collide(solid | kQueryNearest, joined), kCollideHit);
    EXPECT_EQ(joined.hitTag->code, 3);

    low->detach();
    delete low;
    NodeQuery nearest = downward(4, -20);
    EXPECT_EQ(g.collide(solid | kQueryNearest, nearest), 0);
    NodeQuery miss = downward(2, -20);
    EXPECT_EQ(g.collide(solid, miss), 0);
}

// A portal joining a room inside a group that only drew is found by the
// next passage through the room.
TEST(NodeQuery, APortalJoiningADrawingGroupOfARoomIsPassed) {
    PortalScene s;
    s.door->detach();
    qvGroupNode* drawing = new qvGroupNode("drawing");
    for (int i = 0; i < 10; ++i) drawing->pushChild(0, new MeshNode("land"));
    for (int i = 0; i < 10; ++i) s.a.pushChild(0, new MeshNode("land"));
    s.a.pushChild(0, drawing);
    NodeQuery q;
    q.start = {-5, 0, 1};
    q.end = {5, 0, 1};
    NodeQuery before = q;
    EXPECT_EQ(s.a.collide(0, before), 0);
    drawing->pushChild(0, s.door);
    NodeQuery after = q;
    EXPECT_EQ(s.a.collide(0, after), kCollidePortal);
    EXPECT_EQ(after.reachedNode, &s.b);
}

TEST(NodeQuery, ExternalPortalsNameTheirModule) {
    RoomNode a("roomA");
    PortalNode* door = new PortalNode("door");
    door->setCorners({0, 2, 0}, {0, -2, 3});
    std::strcpy(door->externalModule, "AB");
    std::strcpy(door->externalNode, "room7");
    a.pushChild(0, door);
    NodeQuery q;
    q.start = {-5, 0, 1};
    q.end = {5, 0, 1};
    EXPECT_EQ(a.collide(0, q), kCollideExternal);
    EXPECT_STREQ(q.text, "AB::room7");
}

TEST(NodeQuery, APortalPassReplacesAnEarlierNearestHit) {
    PortalScene s;
    s.a.pushChild(0, floorAt(-100, 1));
    NodeQuery q;
    q.start = {-5, 0, 1};
    q.end = {5, 0, 1};
    EXPECT_EQ(s.a.collide(kQuerySolid | kQueryOwnGeometry | kQueryNearest, q), kCollidePortal);
}

// Counts how often a query reaches the callback node `node` stands for.
std::map<const qvNode*, int> reached;
int countReach(int, NodeQuery&, qvNode* node) {
    ++reached[node];
    return 0;
}

CallbackNode* counter(const char* name) {
    CallbackNode* cb = new CallbackNode(name);
    cb->collideCallback = reinterpret_cast<void*>(&countReach);
    return cb;
}

constexpr int kEveryWay = kQuerySolid | kQueryOwnGeometry | kQuerySphere | kQueryNearest;

// Twenty rooms, each with a door into every other one, all doors across
// the query's path: without marks a nearest query would follow every order
// of rooms. Each room now answers once.
TEST(NodeQuery, FullyConnectedRoomsAnswerOncePerQuery) {
    constexpr int kRooms = 20;
    std::vector<std::unique_ptr<RoomNode>> rooms;
    std::vector<CallbackNode*> counters;
    for (int i = 0; i < kRooms; ++i) {
        rooms.push_back(std::make_unique<RoomNode>(("room" + std::to_string(i)).c_str()));
        counters.push_back(counter("count"));
        rooms.back()->pushChild(0, counters.back());
    }
    for (int i = 0; i < kRooms; ++i)
        for (int j = 0; j < kRooms; ++j) {
            if (i == j) continue;
            PortalNode* door = new PortalNode("door");
            door->setCorners({0, 2, 0}, {0, -2, 3});
            door->target = rooms[j].get();
            rooms[i]->pushChild(0, door);
        }
    for (int flags : {kEveryWay, kEveryWay & ~kQueryNearest, kEveryWay & ~kQuerySphere}) {
        for (int round = 0; round < 2; ++round) {
            reached.clear();
            NodeQuery q;
            q.radius = 0.5f;
            q.start = {-5, 0, 1};
            q.end = {5, 0, 1};
            EXPECT_EQ(rooms[0]->collide(flags, q) & kCollidePortal, kCollidePortal) << flags;
            EXPECT_NE(q.reachedNode, nullptr);
            // A first-hit query ends at the first door; a nearest one looks
            // behind every door. The query's own room may be reached once
            // more through a door.
            for (int i = 0; i < kRooms; ++i) {
                EXPECT_LE(reached[counters[i]], i == 0 ? 2 : 1) << flags;
                if (flags & kQueryNearest) {
                    EXPECT_GE(reached[counters[i]], 1) << flags;
                }
            }
        }
    }
}

// References that lead back into the group holding them, and a door the
// query's sphere touches that leads back into the room: each link answers
// once, so the group is searched once for the query, once through each of
// its references and once more behind the door.
TEST(NodeQuery, ReferencesWovenIntoLoopsAnswerOncePerQuery) {
    RoomNode room("room");
    qvGroupNode* group = new qvGroupNode("grp");
    room.pushChild(0, group);
    CallbackNode* count = counter("count");
    group->pushChild(0, count);
    for (const char* name : {"ref1", "ref2", "ref3"}) {
        qvObjectRef* ref = new qvObjectRef(name);
        ref->object = group;
        group->pushChild(0, ref);
    }
    PortalNode* door = new PortalNode("door");
    door->setCorners({0, 2, 0}, {0, -2, 3});
    door->target = &room;
    group->pushChild(0, door);
    for (int flags : {kEveryWay, kEveryWay & ~kQueryNearest}) {
        reached.clear();
        NodeQuery q;
        q.radius = 0.5f;
        q.start = {-5, 0, 1};
        q.end = {-0.2f, 0, 1};
        EXPECT_EQ(room.collide(flags, q), 0);
        EXPECT_EQ(reached[count], 1 + 3 + 1) << flags;
        EXPECT_EQ(q.visitDepth, 0);
    }
}

TEST(NodeQuery, VolumeSwitchesChooseByTheStart) {
    VolumeSwitchNode v("v", skSphere);
    v.shape.centre = {0, 0, 0};
    v.shape.radius = 5;
    v.pushChild(0, floorAt(0, 1));   // seen from inside
    v.pushChild(1, floorAt(-1, 2));  // seen from outside
    NodeQuery inside;
    inside.start = {0, 0, 2};
    inside.end = {0, 0, -2};
    EXPECT_EQ(v.collide(kQuerySolid | kQueryOwnGeometry, inside), kCollideHit);
    EXPECT_EQ(inside.hitTag->code, 1);

    NodeQuery outside;
    outside.start = {8, 0, 2};
    outside.end = {8, 0, -2};
    EXPECT_EQ(v.collide(kQuerySolid | kQueryOwnGeometry, outside), kCollideHit);
    EXPECT_EQ(outside.hitTag->code, 2);
}

TEST(NodeQuery, CaseNodesSearchTheSelectedList) {
    qvCaseNode c("c");
    c.setListCount(2);
    c.pushChild(0, floorAt(0, 1));
    c.pushChild(1, floorAt(0, 2));
    c.index = 1;
    NodeQuery q = downward();
    EXPECT_EQ(c.collide(kQuerySolid | kQueryOwnGeometry, q), kCollideHit);
    EXPECT_EQ(q.hitTag->code, 2);
    c.index = 2;  // the count itself selects nothing
    NodeQuery none = downward();
    EXPECT_EQ(c.collide(kQuerySolid | kQueryOwnGeometry, none), 0);
}

int collideCallback(int, NodeQuery& q, qvNode*) {
    q.hitCode = 42;
    return kCollideHit;
}

TEST(NodeQuery, CallbackNodesAskTheirCallbackOrProxy) {
    CallbackNode cb("cb");
    NodeQuery q = downward();
    EXPECT_EQ(cb.collide(kQuerySolid, q), 0);
    cb.collideCallback = reinterpret_cast<void*>(&collideCallback);
    EXPECT_EQ(cb.collide(kQuerySolid, q), kCollideHit);
    EXPECT_EQ(q.hitCode, 42);
    EXPECT_EQ(cb.collide(0, q), 0);
}

}  // namespace
