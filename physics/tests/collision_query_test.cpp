/*
 * Builds small scenes of clusters, each with optional road, object and dynamical geometry, and
 * checks what segment and sphere queries report about them. A query finds a cluster's geometry
 * through its name, with a cache in front of that search, tests it, and may pass through a portal
 * into the next cluster. Results come back in a NodeQuery and as flag bits, while the simpler
 * helpers reduce them to a point, a normal and a small return value. The cache outlives any single
 * scene, so tests that reuse addresses or add geometry late depend on when it is reset.
 */
#include "physics/collision_query.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>

#include "physics/hit_records.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "testkit/scene_builder.h"
#include "testkit/temp_dir.h"

namespace {

using testkit::SceneBuilder;
using testkit::SurfaceTag;

// Resets the lookup cache on both sides of each test. TearDown runs before the scene member is
// destroyed, so no cached pointer outlives the nodes it refers to, and a later scene that gets the
// same addresses starts with an empty cache.
class CollisionQueryTest : public testing::Test {
protected:
    void SetUp() override { resetCollisionNodeCache(); }
    void TearDown() override { resetCollisionNodeCache(); }
    SceneBuilder scene;
};

TEST_F(CollisionQueryTest, GeometryOfAClusterByTheNamingRule) {
    // The first four characters are a prefix that is swapped for the kind of geometry, and the
    // rest is kept: room0412 leads to road0412 and obj0412.
    RoomNode* c = scene.cluster("room0412");
    qvGroupNode* road = scene.road(c);
    qvGroupNode* obj = scene.objects(c);
    EXPECT_STREQ(road->getName(), "road0412");
    EXPECT_EQ(get_road_collision(c), road);
    EXPECT_EQ(get_road_collision(c), road);  // from the cache
    EXPECT_EQ(get_obj_collision(c), obj);
    EXPECT_EQ(getDynamicalNode(road), nullptr);

    // Exactly four characters: the whole name is the prefix.
    RoomNode* bare = scene.cluster("room");
    EXPECT_EQ(get_road_collision(bare), nullptr);
    qvGroupNode* roadOfBare = scene.road(bare);
    EXPECT_STREQ(roadOfBare->getName(), "road");
    EXPECT_EQ(get_road_collision(bare), roadOfBare);  // a miss was not cached
    EXPECT_STREQ(scene.objects(bare)->getName(), "obj");

    // The dynamical cache keeps its null answer until the road node changes.
    qvGroupNode* dyn = scene.dynamical(c);
    // The question asked before this node existed stored a null answer, and that answer still
    // stands. Unlike a miss for road geometry, it is not withdrawn when a node joins, so dynamical
    // geometry has to be in place before the first question or be followed by a reset.
    EXPECT_EQ(getDynamicalNode(road), nullptr);
    resetCollisionNodeCache();
    EXPECT_EQ(getDynamicalNode(road), dyn);
}

// A cluster without the geometry is not searched again while nothing joins
// below it; geometry joining at any depth, or in any of several clusters
// asked in turn, is found at the next question.
TEST_F(CollisionQueryTest, GeometryJoiningBelowAClusterAfterAMissIsFound) {
    RoomNode* c = scene.cluster("room0412");
    auto* inner = new qvGroupNode("inner");
    c->addChild(0, inner, nullptr);
    EXPECT_EQ(get_obj_collision(c), nullptr);
    // Asking twice matters: the second answer may come from the remembered miss, which the next
    // step has to make invalid.
    EXPECT_EQ(get_obj_collision(c), nullptr);
    auto* deep = new qvGroupNode("obj0412");
    // The node joins below inner, not below the cluster itself, so watching only the cluster's
    // direct children would miss it.
    inner->addChild(0, deep, nullptr);
    EXPECT_EQ(get_obj_collision(c), deep);

    RoomNode* others[3] = {scene.cluster("room0001"), scene.cluster("room0002"), scene.cluster("room0003")};
    // The second round repeats the questions once the misses of all three clusters are known, so
    // the road added next must undo the miss of the middle one without disturbing the other two.
    for (int round = 0; round < 2; ++round)
        for (RoomNode* other : others) EXPECT_EQ(get_road_collision(other), nullptr);
    qvGroupNode* road = scene.road(others[1]);
    for (RoomNode* other : others) EXPECT_EQ(get_road_collision(other), other == others[1] ? road : nullptr);
}

// Vehicles in several clusters ask in turn, each for its own cluster and the
// next: every cluster keeps its own answer, also when more are asked than
// the cache holds.
TEST_F(CollisionQueryTest, ClustersAskedInTurnEachGetTheirOwnGeometry) {
    constexpr int kClusters = 11;
    RoomNode* clusters[kClusters];
    qvGroupNode* roads[kClusters];
    qvGroupNode* objects[kClusters];
    for (int i = 0; i < kClusters; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "room%04d", i);
        clusters[i] = scene.cluster(name);
        roads[i] = scene.road(clusters[i]);
        objects[i] = scene.objects(clusters[i]);
    }
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < kClusters; ++i) {
            // Round 1 runs backwards; the others step by 4 modulo 11, giving 0, 4, 8, 1, 5, 9, 2,
            // 6, 10, 3, 7. As 4 and 11 share no factor, each cluster is visited once per round,
            // but never right after its neighbour in number.
            const int k = round == 1 ? kClusters - 1 - i : (i * 4) % kClusters;
            EXPECT_EQ(get_road_collision(clusters[k]), roads[k]) << "round " << round << " cluster " << k;
            EXPECT_EQ(get_obj_collision(clusters[k]), objects[k]) << "round " << round << " cluster " << k;
            EXPECT_EQ(getDynamicalNode(roads[k]), nullptr);
        }
}

TEST(CollisionQueryDeathTest, ClusterNamesShorterThanFourCharactersAreFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    SceneBuilder scene;
    // Two characters leave no full prefix to replace, so both lookups end the process instead of
    // reporting a miss.
    RoomNode* c = scene.cluster("ab");
    EXPECT_EXIT(get_road_collision(c), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log")
                  .find("get_road_collision():\n EITHER node is invalid OR strlen(node's_name)<4 (\"ab\")"),
              std::string::npos);
    EXPECT_EXIT(get_obj_collision(c), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("get_obj_collision(): (len<4)tree_name=\"ab\""), std::string::npos);
    // A name holding a conversion is printed, never used as a format.
    RoomNode* odd = scene.cluster("%n%");
    EXPECT_EXIT(get_road_collision(odd), testing::ExitedWithCode(1), "");
    EXPECT_NE(dir.read("warn.log").find("(\"%n%\")"), std::string::npos);
    NodeQuery q;
    // A null cluster is fatal here, whereas roomAfterMove and the node queries tested below accept
    // null and answer null or 0.
    EXPECT_EXIT(roadQuery(nullptr, kSegmentQuery, q), testing::ExitedWithCode(1), "");
}

TEST_F(CollisionQueryTest, AFreedAddressUnderAnotherNameIsLookedUpAfresh) {
    // Placement into one aligned buffer makes the second node take the first one's address for
    // certain; with heap allocation such reuse would be left to chance. The nodes built here need
    // explicit destructor calls.
    alignas(RoomNode) unsigned char storage[sizeof(RoomNode)];
    auto* first = new (storage) RoomNode("room0001");
    auto* firstRoad = new qvGroupNode("road0001");
    first->addChild(0, firstRoad, nullptr);
    ASSERT_EQ(get_road_collision(first), firstRoad);
    first->~RoomNode();

    auto* second = new (storage) RoomNode("room0002");
    // The test proves nothing unless the addresses coincide, so it stops here if they do not.
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    auto* secondRoad = new qvGroupNode("road0002");
    second->addChild(0, secondRoad, nullptr);
    // The address alone would match the old entry; the differing name is what forces a new search.
    EXPECT_EQ(get_road_collision(second), secondRoad);
    second->~RoomNode();

    // The same after an explicit reset, and with names that only differ
    // beyond the 39 characters a cache entry keeps.
    resetCollisionNodeCache();
    const std::string stem(39, 'x');
    auto* third = new (storage) RoomNode(("room" + stem + "A").c_str());
    auto* thirdRoad = new qvGroupNode(("road" + stem + "A").c_str());
    third->addChild(0, thirdRoad, nullptr);
    EXPECT_EQ(get_road_collision(third), thirdRoad);
    third->~RoomNode();
    auto* fourth = new (storage) RoomNode(("room" + stem + "B").c_str());
    // The fourth node has no road of its own, yet the cached answer of the third is returned. The
    // compared part is "room" plus 35 of the x characters, while the names first differ at
    // character 44. Clusters that may share an address must therefore differ within their first 39
    // characters. The returned pointer is only compared here, not followed.
    EXPECT_EQ(get_road_collision(fourth), thirdRoad) << "names equal on their first 39 characters";
    fourth->~RoomNode();
    resetCollisionNodeCache();
}

TEST_F(CollisionQueryTest, DynamicalGeometryIsAskedFirst) {
    RoomNode* c = scene.cluster("room0001");
    scene.addSquare(scene.road(c), 0, 0, 0, 5, SurfaceTag{7, {0.3f, 0.02f, 1.5f}});
    scene.addSquare(scene.dynamical(c), 2, 2, -1, 1, SurfaceTag{8, {}});

    // Under the dynamical square it answers, although the road lies nearer.
    NodeQuery q;
    // The segment runs down from z = 5 and meets the road at 0 before the dynamical square at -1,
    // yet -1 is reported: a dynamical hit ends the search, and distances are not compared between
    // the two.
    EXPECT_EQ(segment_road_collision(c, {2, 2, 5}, {2, 2, -5}, q), 1);
    EXPECT_FLOAT_EQ(q.hitPoint.z, -1);
    EXPECT_EQ(surfaceRecordOf(q.hitTag).kind, 8);

    // Beside it only the road answers, with its record.
    NodeQuery beside;
    ASSERT_EQ(segment_road_collision(c, {-2, -2, 5}, {-2, -2, -5}, beside), 1);
    EXPECT_FLOAT_EQ(beside.hitPoint.z, 0);
    const SurfaceRecord s = surfaceRecordOf(beside.hitTag);
    EXPECT_EQ(s.type, 1);
    EXPECT_EQ(s.kind, 7);
    EXPECT_EQ(s.paramCount(), 3);
    EXPECT_FLOAT_EQ(s.param(0), 0.3f);
    EXPECT_FLOAT_EQ(s.param(2), 1.5f);
    // Three parameters were stored, so index 3 is past the end and reads as 0. A null tag likewise
    // gives a record of type 0, while a real one has type 1.
    EXPECT_EQ(s.param(3), 0.0f);
    EXPECT_EQ(surfaceRecordOf(nullptr).type, 0);
}

// Two clusters joined by an upright portal in the plane x = 0, crossed
// toward +x.
struct TwoClusters {
    RoomNode* a;
    RoomNode* b;
    explicit TwoClusters(SceneBuilder& scene) {
        a = scene.cluster("room0001");
        b = scene.cluster("room0002");
        // The two points are opposite corners, spanning y from -2 to 2 and z from -5 to 5; a path
        // has to cross x = 0 inside that area to reach the second cluster.
        scene.addPortal(a, b, {0, 2, -5}, {0, -2, 5});
    }
};

TEST_F(CollisionQueryTest, AHitOnlyInTheNextClusterCarriesBitTwo) {
    TwoClusters w(scene);
    scene.addSquare(scene.road(w.a), -30, 0, 0, 5);  // nowhere near the segment
    scene.addSquare(scene.road(w.b), 3, 0, -1, 2, SurfaceTag{3, {}});

    NodeQuery q;
    q.start = {-5, 0, 2};
    q.end = {5, 0, -2};
    // Along this segment z = -0.4x. It crosses the portal at the origin and reaches the square's
    // height of -1 at x = 2.5, which is the hit expected below.
    EXPECT_EQ(roadQuery(w.a, kSegmentQuery, q), kCollideHit | kCollidePortal);
    EXPECT_EQ(q.reachedNode, w.b);
    EXPECT_NEAR(q.hitPoint.x, 2.5f, 1e-5);
    EXPECT_NEAR(q.hitPoint.z, -1.0f, 1e-5);
    EXPECT_EQ(surfaceRecordOf(q.hitTag).kind, 3);

    // The segment helpers answer 1 for the same hit.
    qvVector p, n;
    // The helper drops the portal bit and the reached node, so its caller cannot tell a hit in the
    // next cluster from one in its own.
    EXPECT_EQ(segment_road_point(w.a, {-5, 0, 2}, {5, 0, -2}, p, n), 1);
    EXPECT_NEAR(p.x, 2.5f, 1e-5);
    EXPECT_NEAR(n.z, 1.0f, 1e-6);

    // A next cluster whose road misses still reports the passage.
    NodeQuery miss;
    miss.start = {-5, 0, 3};
    miss.end = {5, 0, 2};
    // The path stays between z = 3 and z = 2, above the square at -1. The result is nonzero
    // without a hit, so callers must test the kCollideHit bit rather than the whole value.
    EXPECT_EQ(roadQuery(w.a, kSegmentQuery, miss), kCollidePortal);
    EXPECT_EQ(miss.reachedNode, w.b);
}

TEST_F(CollisionQueryTest, NoRoadAndNoNextClusterGiveNothing) {
    RoomNode* c = scene.cluster("room0001");
    NodeQuery q;
    q.start = {0, 0, 5};
    q.end = {0, 0, -5};
    // Absent geometry is an ordinary miss, not an error: the name is long enough, and the search
    // simply finds nothing.
    EXPECT_EQ(roadQuery(c, kSegmentQuery, q), 0);
    EXPECT_EQ(objQuery(c, kSegmentQuery, q), 0);
    EXPECT_EQ(worldQuery(c, nullptr, 0, {0, 0, 5}, {0, 0, -5}, q), 0);
}

TEST_F(CollisionQueryTest, ObjectsOfTheNextCluster) {
    TwoClusters w(scene);
    scene.addWallX(scene.objects(w.b), 3, -5, 5, -5, 5);
    qvVector p, n;
    EXPECT_EQ(segmentObjPoint(w.a, {-5, 0, 1}, {5, 0, 1}, p, n), 1);
    EXPECT_NEAR(p.x, 3.0f, 1e-5);
    NodeQuery q;
    EXPECT_EQ(objSegmentQuery(nullptr, w.a, {-5, 0, 1}, {5, 0, 1}, q), kCollideHit | kCollidePortal);
    EXPECT_EQ(q.reachedNode, w.b);
}

TEST_F(CollisionQueryTest, RoadsWinOverNearerObjects) {
    RoomNode* c = scene.cluster("room0001");
    scene.addSquare(scene.road(c), 0, 0, 0, 5);
    scene.addSquare(scene.objects(c), 0, 0, 1, 5, SurfaceTag{12, {}});
    qvVector p, n;
    EXPECT_EQ(sweep_collision_point(c, nullptr, 0, {0, 0, 5}, {0, 0, -5}, p, n), 1);
    // The object at z = 1 is met first on the way down from 5, but the road at 0 is returned: a
    // road hit settles the sweep before nearer objects count.
    EXPECT_FLOAT_EQ(p.z, 0);
}

TEST_F(CollisionQueryTest, RadiusZeroSweepsASegmentAndAboveZeroASphere) {
    RoomNode* c = scene.cluster("room0001");
    // A wall ending at y = 1; the path passes 0.2 beside its end.
    scene.addWallX(scene.objects(c), 0, -1, 1, 0, 2);
    const qvVector a(-1, 1.2f, 1), b(1, 1.2f, 1);
    NodeQuery q;
    EXPECT_EQ(worldQuery(c, nullptr, 0, a, b, q), 0);
    EXPECT_EQ(q.radius, 0.0f);
    // The gap of 0.2 is less than the radius 0.3, so the sphere touches the wall's end when its
    // centre is sqrt(0.09 - 0.04), about 0.22, short of the plane x = 0. The mask keeps the check
    // to the hit bit alone.
    EXPECT_EQ(worldQuery(c, nullptr, 0.3f, a, b, q) & kCollideHit, kCollideHit);
    EXPECT_EQ(q.radius, 0.3f);
    EXPECT_LT(q.hitPoint.x, 0.0f);  // the sphere touched the wall's end before reaching it
    qvVector p, n;
    EXPECT_EQ(sweep_collision_point(c, nullptr, 0.3f, a, b, p, n) & kCollideHit, kCollideHit);
    EXPECT_EQ(sweep_collision_point(c, nullptr, 0, a, b, p, n), 0);
}

TEST_F(CollisionQueryTest, PassageBetweenRooms) {
    TwoClusters w(scene);
    EXPECT_EQ(roomAfterMove(w.a, {-5, 0, 1}, {-1, 0, 1}), w.a);
    EXPECT_EQ(roomAfterMove(w.a, {-5, 0, 1}, {5, 0, 1}), w.b);
    EXPECT_EQ(nextClusterAlong(w.a, 0, {-5, 0, 1}, {5, 0, 1}), w.b);
    EXPECT_EQ(nextClusterAlong(w.a, 0.5f, {-5, 0, 1}, {5, 0, 1}), w.b);
    EXPECT_EQ(roomAfterMove(nullptr, {-5, 0, 1}, {5, 0, 1}), nullptr);

    // The name buffer is input as well as output. Text already in it means a pending external
    // passage, so the room comes back unchanged; the buffer must be emptied before a new passage
    // can be looked up.
    char name[kQueryTextSize] = "AB::room7";
    EXPECT_EQ(roomAfterMoveNamed(w.a, {-5, 0, 1}, {5, 0, 1}, name, sizeof name), w.a);  // no query
    name[0] = 0;
    EXPECT_EQ(roomAfterMoveNamed(w.a, {-5, 0, 1}, {5, 0, 1}, name, sizeof name), w.b);

    // A portal that leads nowhere names its module and node.
    RoomNode* edge = scene.cluster("room0003");
    PortalNode* out = scene.addPortal(edge, nullptr, {0, 2, -5}, {0, -2, 5});
    std::snprintf(out->externalModule, sizeof out->externalModule, "CD");
    std::snprintf(out->externalNode, sizeof out->externalNode, "room9");
    // The room stays the same because there is no node to move into; the destination is handed
    // over only as text, module and node joined by "::".
    EXPECT_EQ(roomAfterMoveNamed(edge, {-5, 0, 1}, {5, 0, 1}, name, sizeof name), edge);
    EXPECT_STREQ(name, "CD::room9");
    char small[4] = "";
    roomAfterMoveNamed(edge, {-5, 0, 1}, {5, 0, 1}, small, sizeof small);
    // Four bytes hold three characters and the terminator, so the text is cut short but still
    // terminated.
    EXPECT_STREQ(small, "CD:");
    name[0] = 0;
    EXPECT_EQ(roomAfterMoveNamed(edge, {-5, 0, 1}, {-2, 0, 1}, name, sizeof name), edge);
    EXPECT_STREQ(name, "");
}

TEST_F(CollisionQueryTest, HitsOfOneNodeComeOutInTheQueryFrame) {
    qvSpace space("lift");
    space.local = translationMatrix(0, 0, 10);
    SpaceGroupNode placed("placed");
    // The node only points at the space, which is declared first and therefore destroyed after it.
    placed.space = &space;
    placed.proxy = testkit::makePolygonShape({{-5, -5, 0}, {5, -5, 0}, {5, 5, 0}, {-5, 5, 0}});
    placed.addChild(0, placed.proxy, nullptr);

    NodeQuery local;
    // The shape lies at z = 0 in its own frame and at 10 once the space's translation is applied.
    // This query reports the former; the Hit and World variants below convert to the frame in
    // which the path was given.
    ASSERT_EQ(nodeSegmentQuery(&placed, {0, 0, 20}, {0, 0, -20}, local), kCollideHit);
    EXPECT_FLOAT_EQ(local.hitPoint.z, 0);  // in the frame of the node hit
    NodeQuery world;
    ASSERT_EQ(nodeSegmentHit(&placed, {0, 0, 20}, {0, 0, -20}, world), kCollideHit);
    EXPECT_FLOAT_EQ(world.hitPoint.z, 10);
    EXPECT_FLOAT_EQ(world.hitNormal.z, 1);
    qvVector p, n;
    EXPECT_EQ(sweepNodePoint(&placed, nullptr, 0.5f, {0, 0, 20}, {0, 0, -20}, p, n), kCollideHit);
    // The sphere's centre is at 10.5 when it touches, so the reported point is the contact on the
    // surface and not the centre.
    EXPECT_NEAR(p.z, 10.0f, 1e-5);
    EXPECT_EQ(nodeSphereQueryWorld(&placed, 0.5f, {0, 0, 20}, {0, 0, -20}, world), kCollideHit);
    EXPECT_NEAR(world.hitPoint.z, 10.0f, 1e-5);
    // This path stops at z = 15, short of the surface at 10.
    EXPECT_EQ(nodeSegmentHit(&placed, {0, 0, 20}, {0, 0, 15}, world), 0);
    EXPECT_EQ(nodeSegmentHit(nullptr, {0, 0, 20}, {0, 0, -20}, world), 0);
    EXPECT_EQ(sweep_node_collision(nullptr, nullptr, 0, {0, 0, 20}, {0, 0, -20}, world), 0);
}

TEST_F(CollisionQueryTest, TheOwnerIgnoresItsOwnBody) {
    RoomNode* c = scene.cluster("room0001");
    qvGroupNode body("body");
    scene.addSquare(scene.road(c), 0, 0, 0, 5);
    auto* ref = new qvObjectRef("ref");
    ref->object = scene.road(c);
    // Only the address of this variable matters; it serves as the owner's identity.
    int self = 0;
    ref->owner = &self;
    body.addChild(0, ref, nullptr);

    NodeQuery q;
    EXPECT_EQ(nodeSegmentHitOwner(nullptr, &body, {0, 0, 5}, {0, 0, -5}, q), 1);
    EXPECT_EQ(q.hitOwner, &self);
    // The owner passed in equals the reference's owner, so the square behind that reference is
    // skipped, though the same path hit it with a null owner.
    EXPECT_EQ(nodeSegmentHitOwner(&self, &body, {0, 0, 5}, {0, 0, -5}, q), 0);
    EXPECT_EQ(segment_node_collision(&self, &body, {0, 0, 5}, {0, 0, -5}, q), 0);
    EXPECT_EQ(nodeSphereHitOwner(&self, &body, {0, 0, 5}, {0, 0, -5}, q, 0.2f), 0);
    EXPECT_EQ(nodeSphereHit(&body, {0, 0, 5}, {0, 0, -5}, q, 0.2f), kCollideHit);
    // q was last used with &self as the owner. nodeSphereHit has to clear that, or the leftover
    // owner would hide the hit just found.
    EXPECT_EQ(q.selfOwner, nullptr);
}

}  // namespace
