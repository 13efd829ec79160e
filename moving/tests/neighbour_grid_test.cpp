// The neighbour grid against a walk over the whole list of bodies: the same
// six nearest, slot for slot and distance for distance, on layouts that
// stress the grid (crowded cells, centres on cell borders, equal distances,
// bodies kilometres apart, centres off their bodies, a long line of bodies
// whose nearest lie blocks away) and while bodies move, come and go.
#include "moving/neighbour_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pos_angles.h"
#include "moving/tests/moving_test_support.h"

namespace {

using testkit::MovingScene;
using testkit::TestBall;

constexpr int kSlots = _MovingItem::kNeighbourCount;
constexpr float kEmpty = 100000;

struct Slots {
    const _MovingItem* items[kSlots];
    float dist2[kSlots];
};

// The nearest bodies by a walk over every body of the list, newest first,
// an equal distance placed after the ones already there.
Slots walkEveryBody(const _MovingItem& self, const _MovingItem* leftOut) {
    Slots s;
    for (int i = 0; i < kSlots; ++i) {
        s.items[i] = nullptr;
        s.dist2[i] = kEmpty;
    }
    const qvVector here = self.M.row[3];
    const MovingItemArray all = movingItemArray();
    for (int k = 0; k < all.count; ++k) {
        const _MovingItem* other = all.items[k];
        if (other == &self || other == leftOut) continue;
        const qvMatrix& m = other->getM();
        const qvVector& c = other->out.collisionCentre;
        const float dx = c.x * m.row[0].x + c.y * m.row[1].x + c.z * m.row[2].x + m.row[3].x - here.x;
        const float dy = c.x * m.row[0].y + c.y * m.row[1].y + c.z * m.row[2].y + m.row[3].y - here.y;
        const float dz = c.x * m.row[0].z + c.y * m.row[1].z + c.z * m.row[2].z + m.row[3].z - here.z;
        float d2 = dx * dx;
        d2 += dy * dy;
        d2 += dz * dz;
        int slot = 0;
        while (slot < kSlots && s.items[slot] && d2 >= s.dist2[slot]) ++slot;
        if (slot == kSlots) continue;
        for (int j = kSlots - 1; j > slot; --j) {
            s.items[j] = s.items[j - 1];
            s.dist2[j] = s.dist2[j - 1];
        }
        s.items[slot] = other;
        s.dist2[slot] = d2;
    }
    return s;
}

// Every body's neighbour list against the walk; `leftOut` asks for each
// body leaving out its successor in the list as well.
void expectSameAsWalk(const std::string& what, bool leftOut = false) {
    const MovingItemArray all = movingItemArray();
    int differing = 0;
    for (int k = 0; k < all.count; ++k) {
        _MovingItem& self = *all.items[k];
        const _MovingItem* skip = leftOut && k + 1 < all.count ? all.items[k + 1] : nullptr;
        self.collectNeighbours(skip);
        const Slots expected = walkEveryBody(self, skip);
        for (int i = 0; i < kSlots; ++i) {
            if (self.neighbours[i] == expected.items[i] && self.neighbourDist2[i] == expected.dist2[i])
                continue;
            if (++differing > 5) continue;  // a few are enough to see the fault
            ADD_FAILURE() << what << ": body " << k << " slot " << i << ": grid " << self.neighbours[i]
                          << " at " << self.neighbourDist2[i] << ", walk " << expected.items[i] << " at "
                          << expected.dist2[i];
        }
    }
}

// A small reproducible sequence in [0, 1).
struct Lcg {
    uint32_t s;
    float next() {
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / 16777216.0f;
    }
};

struct Body {
    Body() = default;
    Body(const qvVector& at_) : at(at_) {}  // NOLINT: a layout lists bare places
    qvVector at;
    float yaw = 0;
    qvVector centre{};  // the collision centre in the body frame
};

std::vector<Body> grid(int nx, int ny, float dx, float dy, qvVector origin = qvVector()) {
    std::vector<Body> out;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) out.push_back({origin + qvVector(i * dx, j * dy, 0)});
    return out;
}

std::vector<Body> scattered(int n, float width, float depth, uint32_t seed, float centreOff = 0) {
    Lcg r{seed};
    std::vector<Body> out;
    for (int i = 0; i < n; ++i) {
        Body b;
        b.at = qvVector((r.next() - 0.5f) * width, (r.next() - 0.5f) * depth, 1 + 3 * r.next());
        b.yaw = 6.2831853f * r.next();
        b.centre = qvVector((r.next() - 0.5f) * centreOff, (r.next() - 0.5f) * centreOff, 0);
        out.push_back(b);
    }
    return out;
}

struct Layout {
    const char* name;
    std::vector<Body> bodies;
};

std::vector<Layout> layouts() {
    const float S = NeighbourGrid::cellSize();
    std::vector<Layout> all;
    all.push_back({"one crowded cell", grid(4, 3, 1.5f, 2.0f, qvVector(0.5f, 0.5f, 1))});
    {
        // Centres exactly on the cell lines, a hair either side of them,
        // and bodies asking from the lines themselves.
        Layout l{"on cell borders", {}};
        for (float x : {-S, 0.0f, S, 2 * S})
            for (float y : {-S, 0.0f, S}) l.bodies.push_back({qvVector(x, y, 1)});
        for (float x : {S, -S}) {
            l.bodies.push_back({qvVector(std::nextafter(x, 0.0f), 3, 1)});
            l.bodies.push_back({qvVector(std::nextafter(x, 2 * x), -3, 1)});
        }
        all.push_back(l);
    }
    {
        // Twelve bodies at one squared distance (25) from the middle one, in
        // four cells: the newer goes first.
        Layout l{"equal distances", {{qvVector(0, 0, 1)}}};
        const float ring[][2] = {{5, 0},  {0, 5},   {-5, 0}, {0, -5}, {3, 4},  {4, 3},
                                 {-3, 4}, {-4, -3}, {3, -4}, {-4, 3}, {4, -3}, {-3, -4}};
        for (const auto& p : ring) l.bodies.push_back({qvVector(p[0], p[1], 1)});
        all.push_back(l);
    }
    all.push_back({"kilometres apart",
                   {{qvVector(12000, 12000, 1)},
                    {qvVector(-12000, 12000, 1)},
                    {qvVector(-12000, -12000, 1)},
                    {qvVector(12000, -11990, 1)},
                    {qvVector(0, 0, 1)},
                    {qvVector(3, 0, 1)},
                    {qvVector(-14000, 9000, 1)},
                    {qvVector(200, -7000, 1)}}});
    all.push_back({"fewer than seven", {{qvVector(0, 0, 1)}, {qvVector(40, 0, 1)}, {qvVector(0, 90, 1)}}});
    all.push_back({"stacked in height",
                   {{qvVector(2, 2, 1)},
                    {qvVector(2, 2, 4)},
                    {qvVector(2, 2, 9)},
                    {qvVector(2, 2, 16)},
                    {qvVector(2, 2, 25)},
                    {qvVector(2, 2, 36)},
                    {qvVector(2, 2, 49)},
                    {qvVector(30, 2, 1)}}});
    all.push_back({"centres off their bodies", scattered(40, 60, 60, 7, 30)});
    all.push_back({"a car park", grid(20, 10, 6, 8)});
    all.push_back({"a crowd", scattered(200, 120, 80, 11)});
    all.push_back({"spread over four kilometres", scattered(150, 4000, 4000, 23)});
    {
        // Traffic on a road 2.4 km long: a body every 20 m on each
        // side, the sides 26 m apart and staggered, so that the nearest lie
        // farther than a few cells and the search goes on block by block.
        Layout l{"along a road", {}};
        for (int i = 0; i < 120; ++i) {
            l.bodies.push_back({qvVector(-1200.0f + 20.0f * static_cast<float>(i), -4.5f, 1)});
            l.bodies.push_back({qvVector(-1190.0f + 20.0f * static_cast<float>(i), 21.5f, 1)});
        }
        all.push_back(l);
    }
    return all;
}

TestBall* place(MovingScene& scene, const Body& b) {
    auto* ball = new TestBall(scene, b.at, 0.5f);
    if (b.yaw != 0 || b.centre.x != 0 || b.centre.y != 0 || b.centre.z != 0) {
        ball->out.collisionCentre = b.centre;
        ball->setM(ball->room, matrixFromPosAngles(b.at, b.yaw, 0, 0));
    }
    return ball;
}

TEST(NeighbourGridTest, EveryLayoutGivesTheNeighboursOfAWalkOverEveryBody) {
    for (const Layout& layout : layouts()) {
        movingtest::FakeMovingWorld fake;
        MovingScene scene{0.02};
        for (const Body& b : layout.bodies) place(scene, b);
        ASSERT_EQ(neighbourGrid().size(), static_cast<int>(layout.bodies.size())) << layout.name;
        expectSameAsWalk(layout.name);
        expectSameAsWalk(std::string(layout.name) + ", one left out", true);
    }
}

// The bodies within a radius against a walk over the list, from every body
// of every layout and from points between them, for radii from inside one
// cell to beyond the spread of the layout (the grid then visits its cells
// rather than the square's).
TEST(NeighbourGridTest, TheBodiesWithinARadiusAreThoseAWalkFinds) {
    for (const Layout& layout : layouts()) {
        movingtest::FakeMovingWorld fake;
        MovingScene scene{0.02};
        for (const Body& b : layout.bodies) place(scene, b);
        const MovingItemArray all = movingItemArray();
        std::vector<qvVector> points;
        for (int k = 0; k < all.count; ++k) {
            points.push_back(all.items[k]->M.row[3]);
            points.push_back(all.items[k]->M.row[3] + qvVector(3.7f, -2.2f, 0.5f));
        }
        for (const qvVector& here : points)
            for (const float radius : {0.0f, 2.5f, 8.0f, 30.0f, 170.0f, 30000.0f}) {
                std::vector<const _MovingItem*> expected;
                for (int k = 0; k < all.count; ++k) {
                    const _MovingItem* other = all.items[k];
                    const qvMatrix& m = other->getM();
                    const qvVector& c = other->out.collisionCentre;
                    const float dx =
                        c.x * m.row[0].x + c.y * m.row[1].x + c.z * m.row[2].x + m.row[3].x - here.x;
                    const float dy =
                        c.x * m.row[0].y + c.y * m.row[1].y + c.z * m.row[2].y + m.row[3].y - here.y;
                    const float dz =
                        c.x * m.row[0].z + c.y * m.row[1].z + c.z * m.row[2].z + m.row[3].z - here.z;
                    if (dx * dx + dy * dy + dz * dz <= radius * radius) expected.push_back(other);
                }
                std::vector<_MovingItem*> found;
                neighbourGrid().within(here, radius, found);
                std::vector<const _MovingItem*> got(found.begin(), found.end());
                std::sort(expected.begin(), expected.end());
                std::sort(got.begin(), got.end());
                ASSERT_EQ(got, expected) << layout.name << ", radius " << radius << " from " << here.x << ","
                                         << here.y << "," << here.z;
            }
    }
}

// The look ahead: of the bodies within the radius, those whose centre lies
// no more than the given distance behind the point along the direction,
// against a walk over the list.
TEST(NeighbourGridTest, TheBodiesAheadWithinARadiusAreThoseAWalkFinds) {
    struct Ahead {
        qvVector direction;
        float behind;
    };
    const Ahead aheads[] = {{{0, 1, 0}, 0.0f}, {{0.6f, -0.8f, 0}, 2.5f}, {{-1, 0, 0}, 40.0f},
                            {{0, 0.6f, 0.8f}, 1.0f}};
    for (const Layout& layout : layouts()) {
        movingtest::FakeMovingWorld fake;
        MovingScene scene{0.02};
        for (const Body& b : layout.bodies) place(scene, b);
        const MovingItemArray all = movingItemArray();
        for (int from = 0; from < all.count; ++from) {
            const qvVector here = all.items[from]->M.row[3] + qvVector(0.3f, 0.2f, 0);
            for (const Ahead& a : aheads)
                for (const float radius : {8.0f, 30.0f, 170.0f, 30000.0f}) {
                    std::vector<const _MovingItem*> expected;
                    for (int k = 0; k < all.count; ++k) {
                        const _MovingItem* other = all.items[k];
                        const qvVector c = other->getM().transformPoint(other->out.collisionCentre) - here;
                        const float along = c.x * a.direction.x + c.y * a.direction.y + c.z * a.direction.z;
                        if (c.x * c.x + c.y * c.y + c.z * c.z <= radius * radius && along >= -a.behind)
                            expected.push_back(other);
                    }
                    std::vector<_MovingItem*> found;
                    neighbourGrid().withinAhead(here, radius, a.direction, a.behind, found);
                    std::vector<const _MovingItem*> got(found.begin(), found.end());
                    std::sort(expected.begin(), expected.end());
                    std::sort(got.begin(), got.end());
                    ASSERT_EQ(got, expected) << layout.name << ", radius " << radius << " behind " << a.behind;
                }
        }
    }
}

TEST(NeighbourGridTest, BodiesThatMoveComeAndGoStayFoundWhereTheyAre) {
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
    Lcg r{5};
    std::vector<TestBall*> balls;
    for (const Body& b : scattered(120, 200, 200, 3)) balls.push_back(place(scene, b));
    for (int round = 0; round < 12; ++round) {
        const std::string what = "round " + std::to_string(round);
        // Small steps, jumps into other cells, onto cell lines, far away.
        for (TestBall* b : balls) {
            qvVector p = b->M.row[3];
            const float u = r.next();
            if (u < 0.5f) {
                p += qvVector(r.next() - 0.5f, r.next() - 0.5f, 0) * 3.0f;
            } else if (u < 0.8f) {
                p = qvVector((r.next() - 0.5f) * 200, (r.next() - 0.5f) * 200, 1);
            } else if (u < 0.95f) {
                p.x = NeighbourGrid::cellSize() * std::round(p.x / NeighbourGrid::cellSize());
            } else {
                p = qvVector((r.next() - 0.5f) * 20000, (r.next() - 0.5f) * 20000, 1);
            }
            b->set_Pos(b->room, translationMatrix(p));
        }
        expectSameAsWalk(what);
        // Some go, some come.
        for (int k = 0; k < 10; ++k) {
            const size_t i = static_cast<size_t>(r.next() * static_cast<float>(balls.size()));
            delete balls[i];
            balls.erase(balls.begin() + static_cast<long>(i));
        }
        for (const Body& b : scattered(10, 100, 100, 100 + round)) balls.push_back(place(scene, b));
        ASSERT_EQ(neighbourGrid().size(), static_cast<int>(balls.size())) << what;
        expectSameAsWalk(what + ", after some came and went");
    }
}

TEST(NeighbourGridTest, BodiesInTheirStepsAreFoundWhereTheStepHasTakenThem) {
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
    // Balls thrown across each other's paths over the road: their frames
    // move them through cells, and into each other.
    Lcg r{9};
    for (const Body& b : scattered(60, 40, 40, 17)) {
        TestBall* ball = place(scene, b);
        ball->set_V(qvVector(r.next() - 0.5f, r.next() - 0.5f, 0) * 40.0f, "test");
    }
    for (int frame = 0; frame < 25; ++frame) {
        scene.frame();
        expectSameAsWalk("frame " + std::to_string(frame));
    }
}

TEST(NeighbourGridTest, AMatrixWrittenDirectlyCountsOnceNoted) {
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
    TestBall* a = place(scene, {qvVector(0, 0, 1)});
    TestBall* b = place(scene, {qvVector(100, 0, 1)});
    b->M.row[3] = qvVector(2, 0, 1);
    b->noteMoved();
    a->findNeighbours();
    EXPECT_EQ(a->neighbours[0], b);
    EXPECT_FLOAT_EQ(a->neighbourDist2[0], 4);
    // While its step is under way the tentative matrix counts.
    b->MI.goodM = translationMatrix(0, 3, 1);
    b->MI.moving = 1;
    b->noteMoved();
    a->findNeighbours();
    EXPECT_FLOAT_EQ(a->neighbourDist2[0], 9);
    b->MI.moving = 0;
    b->noteMoved();
}

TEST(NeighbourGridTest, AResetListForgetsEveryBody) {
    movingtest::FakeMovingWorld fake;
    MovingScene scene{0.02};
    TestBall* a = place(scene, {qvVector(0, 0, 1)});
    place(scene, {qvVector(1, 0, 1)});
    resetMovingItemList();
    EXPECT_EQ(neighbourGrid().size(), 0);
    // A body of the old list is not filed again when it moves.
    a->set_Pos(a->room, translationMatrix(2, 0, 1));
    EXPECT_EQ(neighbourGrid().size(), 0);
    TestBall* c = place(scene, {qvVector(5, 0, 1)});
    c->findNeighbours();
    EXPECT_EQ(c->neighbours[0], nullptr);
}

}  // namespace
