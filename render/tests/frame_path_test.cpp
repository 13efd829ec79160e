// Road paths: linking of meeting ends, the signed distance and nearest
// segment, the nearest path followed through its links, and the road's
// direction.
#include "render/frame_path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "render/group_nodes.h"
#include "render/leaf_nodes.h"

namespace {

std::unique_ptr<FramePath> path(const std::vector<qvVector>& points, int type = 0) {
    std::vector<float> xyz;
    for (const qvVector& p : points) {
        xyz.push_back(p.x);
        xyz.push_back(p.y);
        xyz.push_back(p.z);
    }
    return std::make_unique<FramePath>(static_cast<int>(points.size()), xyz.data(), type, 0, 10);
}

TEST(FramePath, EndsNearerThanOneUnitAreLinkedAtTheEndsThatMeet) {
    auto a = path({{0, 0, 0}, {10, 0, 0}});
    auto near = path({{10.9f, 0, 0}, {20, 0, 0}});
    auto far = path({{11, 0, 0}, {20, 0, 0}});
    EXPECT_EQ(a->link(near.get()), 1);
    EXPECT_EQ(a->link(far.get()), 0);
    ASSERT_EQ(a->endLinkCount, 1);
    EXPECT_EQ(a->endLinks[0], near.get());
    ASSERT_EQ(near->startLinkCount, 1);
    EXPECT_EQ(near->startLinks[0], a.get());
    EXPECT_EQ(a->startLinkCount, 0);
    // Start to start, and a second link of the same pair is not recorded twice.
    auto back = path({{0, 0.5f, 0}, {-10, 0, 0}});
    EXPECT_EQ(a->link(back.get()), 1);
    EXPECT_EQ(a->link(back.get()), 1);
    EXPECT_EQ(a->startLinkCount, 1);
    EXPECT_EQ(back->startLinks[0], a.get());
    // One way: only this path records the other.
    auto one = path({{10, 0.2f, 0}, {10, 9, 0}});
    EXPECT_EQ(one->linkOneWay(a.get()), 1);
    EXPECT_EQ(one->startLinks[0], a.get());
    EXPECT_EQ(a->endLinkCount, 1);
}

TEST(FramePath, TheEleventhLinkAtAnEndIsDropped) {
    auto hub = path({{0, 0, 0}, {10, 0, 0}});
    std::vector<std::unique_ptr<FramePath>> spokes;
    for (int i = 0; i < 11; ++i) {
        spokes.push_back(path({{10, 0, 0}, {10 + static_cast<float>(i), 5, 0}}));
        hub->link(spokes.back().get());
    }
    EXPECT_EQ(hub->endLinkCount, FramePath::kMaxLinks);
    EXPECT_EQ(spokes[10]->startLinkCount, 1);
}

TEST(FramePath, DistanceIsHorizontalAndItsSignFlipsAcrossTheCentreLine) {
    auto p = path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    int s = 0;
    qvVector nearest;
    const float left = p->distanceToSegment({5, 2, 7}, s, nearest);
    EXPECT_EQ(s, 0);
    EXPECT_FLOAT_EQ(std::fabs(left), 2);
    EXPECT_FLOAT_EQ(nearest.x, 5);
    s = 0;
    const float right = p->distanceToSegment({5, -2, 0}, s, nearest);
    EXPECT_FLOAT_EQ(right, -left);
    // Outside the segments there is none.
    s = 2;
    EXPECT_EQ(p->distanceToSegment({5, 2, 0}, s, nearest), 0);
    EXPECT_EQ(s, -1);
}

TEST(FramePath, BeyondTheLastPointTheLastPointIsNearestWithAComplementedIndex) {
    auto p = path({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    float d = 0;
    qvVector nearest;
    EXPECT_EQ(p->nearestSegment({25, 3, 0}, d, nearest), -2);  // segment 1, complemented
    EXPECT_FLOAT_EQ(nearest.x, 20);
    EXPECT_FLOAT_EQ(std::fabs(d), std::sqrt(34.0f));
    EXPECT_EQ(p->nearestSegment({15, 3, 0}, d, nearest), 1);
    // A path of one point has no segment.
    auto dot = path({{1, 1, 1}});
    EXPECT_EQ(dot->nearestSegment({0, 0, 0}, d, nearest), 0);
    EXPECT_EQ(d, FramePath::kNoSegmentDistance);
    // A segment of no length measures to its point.
    auto still = path({{3, 4, 0}, {3, 4, 0}});
    EXPECT_EQ(still->nearestSegment({0, 0, 0}, d, nearest), -1);
    EXPECT_FLOAT_EQ(std::fabs(d), 5);
}

TEST(FramePath, TheNearestPathIsFollowedIntoItsLinks) {
    // A runs to x = 10 and type 1; B continues it with type 2.
    FramePath* list = nullptr;
    auto a = path({{0, 0, 0}, {10, 0, 0}}, 1);
    auto b = path({{10.5f, 0, 0}, {30, 0, 0}}, 2);
    auto other = path({{0, 50, 0}, {30, 50, 0}}, 4);
    FramePath::addToList(list, a.get());
    FramePath::addToList(list, b.get());
    FramePath::addToList(list, other.get());
    float d = 0;
    int s = 0;
    qvVector nearest;
    // Asked for type 1 beyond A's end: B, linked at A's end, is nearer.
    EXPECT_EQ(findNearestPath(list, {20, 1, 0}, d, s, nearest, 1), b.get());
    EXPECT_EQ(s, 0);
    EXPECT_FLOAT_EQ(std::fabs(d), 1);
    // Within A no link is followed.
    EXPECT_EQ(findNearestPath(list, {5, 1, 0}, d, s, nearest, 1), a.get());
    // A mask function decides from the first path.
    EXPECT_EQ(findNearestPath(list, {5, 49, 0}, d, s, nearest, 1, [](const FramePath*) { return 4; }),
              other.get());
    // No path of the type and none untyped: the first path as it stands.
    EXPECT_EQ(findNearestPath(list, {5, 1, 0}, d, s, nearest, 8), a.get());
    EXPECT_EQ(d, 100000.0f);
    EXPECT_EQ(findNearestPath(nullptr, {0, 0, 0}, d, s, nearest, 1), nullptr);
    a->unlink();
    b->unlink();
    other->unlink();
}

TEST(FramePath, UntypedPathsServeWhenNoTypedOneMatches) {
    FramePath* list = nullptr;
    auto typed = path({{0, 0, 0}, {10, 0, 0}}, 2);
    auto plain = path({{0, 20, 0}, {10, 20, 0}}, 0);
    FramePath::addToList(list, typed.get());
    FramePath::addToList(list, plain.get());
    float d = 0;
    int s = 0;
    qvVector nearest;
    EXPECT_EQ(findNearestPath(list, {5, 1, 0}, d, s, nearest, 1), plain.get());
    typed->unlink();
    plain->unlink();
}

TEST(FramePath, DirectionTurnsAlongTheSegmentIntoTheNext) {
    auto p = path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const qvVector start = p->directionAt({0, 0, 0}, 0);
    EXPECT_FLOAT_EQ(start.x, 1);
    const qvVector middle = p->directionAt({5, 0, 0}, 0);
    EXPECT_NEAR(middle.x, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(middle.y, std::sqrt(0.5f), 1e-6);
    const qvVector end = p->directionAt({10, 0, 0}, 0);
    EXPECT_NEAR(end.y, 1, 1e-6);
    // Outside the path: the default direction.
    const qvVector outside = p->directionAt({0, 0, 0}, 5);
    EXPECT_EQ(outside.y, kDefaultPathDirection.y);
    // The last segment turns into the linked path of the same type.
    auto next = path({{10, 10, 0}, {0, 10, 0}});
    p->link(next.get());
    const qvVector turning = p->directionAt({10, 10, 0}, 1);
    EXPECT_NEAR(turning.x, -1, 1e-6);
    // Without one it keeps its own direction.
    auto lone = path({{0, 0, 0}, {0, 10, 0}});
    EXPECT_NEAR(lone->directionAt({0, 10, 0}, 0).y, 1, 1e-6);
}

TEST(FramePath, RoomsLinkTheirPathsAndJoinThoseOfTheRoomsTheirPortalsReach) {
    RoomNode a("a"), b("b");
    float first[] = {0, 0, 0, 10, 0, 0};
    float second[] = {10.5f, 0, 0, 20, 0, 0};
    float third[] = {20.2f, 0, 0, 30, 0, 0};
    a.addRoadPath(new FramePath(2, first, 1, 0, 10));
    a.addRoadPath(new FramePath(2, second, 1, 0, 10));
    b.addRoadPath(new FramePath(2, third, 1, 0, 10));
    FramePath* inA = a.roadPaths()->nextPath();
    EXPECT_EQ(a.roadPaths()->endLinks[0], inA);
    auto* portal = new PortalNode("door");
    portal->target = &b;
    a.pushChild(0, portal);
    a.connectRoads();
    ASSERT_EQ(inA->endLinkCount, 1);
    EXPECT_EQ(inA->endLinks[0], b.roadPaths());
    // Only the room that joins records the link.
    EXPECT_EQ(b.roadPaths()->startLinkCount, 0);
}

}  // namespace
