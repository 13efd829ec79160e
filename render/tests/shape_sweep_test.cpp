// Segment and swept-sphere tests against each shape kind: hits, misses,
// grazing paths and paths that start inside, with their contacts and
// normals.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/byte_writer.h"
#include "render/collision_shape.h"
#include "render/tests/square_shape.h"

namespace {

// Runs segments and swept spheres against one shape at a time and compares the returned code,
// contact and normal with a table of expected rows. Each sweep test builds its shape by factory,
// by hand or from bytes, then passes the rows to runCases, which calls sweepCollision on copies of
// the path's ends. That call answers through its two point arguments: on a hit the start becomes
// the contact and the end becomes the normal. Rows expecting code 0 leave contact and normal
// empty. The last tests check contains and withinRange directly.
struct SweepCase {
    const char* label;
    float radius;  // > 0: a swept sphere
    qvVector a, b;
    // 0 is a miss. For polygon sets and fences a hit gives the number of the polygon or segment,
    // counted from 1; the other shapes here give 1.
    int code;
    // In the swept rows the contact is the point touched on the shape, not the sphere's centre at
    // that moment.
    qvVector contact, normal;
};

void runCases(const CollisionShape& shape, const std::vector<SweepCase>& cases) {
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The sweep overwrites its point arguments, so it works on copies and the row keeps the
        // originals for the miss check.
        qvVector a = c.a, b = c.b;
        int flags = c.radius > 0 ? kSweepSphere : 0;
        int code = shape.sweepCollision(flags, a, b, c.radius);
        EXPECT_EQ(code, c.code);
        // The branch follows the returned code, not the expected one, so a wrong answer still has
        // its points checked by the rule for what was returned.
        if (code == 0) {
            // A miss leaves both points exactly as they were.
            EXPECT_EQ(a.x, c.a.x);
            EXPECT_EQ(a.y, c.a.y);
            EXPECT_EQ(a.z, c.a.z);
            EXPECT_EQ(b.x, c.b.x);
            EXPECT_EQ(b.y, c.b.y);
            EXPECT_EQ(b.z, c.b.z);
            continue;
        }
        // Contacts and normals come out of float arithmetic, hence a tolerance here where the miss
        // branch compares exactly.
        EXPECT_NEAR(a.x, c.contact.x, 1e-4f);
        EXPECT_NEAR(a.y, c.contact.y, 1e-4f);
        EXPECT_NEAR(a.z, c.contact.z, 1e-4f);
        EXPECT_NEAR(b.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(b.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(b.z, c.normal.z, 1e-4f);
    }
}

const qvVector X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

// With no surface to look for, the contact is simply the start of the path.
TEST(ShapeSweep, EverythingIsAlwaysHitAtTheStart) {
    CollisionShape all(skEverything);
    runCases(all, {{"point", 0, {1, 2, 3}, {1, 2, 0}, 1, {1, 2, 3}, Z}});
}

// Only entering counts: from the centre to x = 5 the entry at x = -1 lies behind the start, and
// the exit at x = 1 is not reported. Both ends of a path are inclusive, so touching the surface at
// the first or last point is a hit. The 0.5 sphere stops with its centre at x = -1.5, but its
// contact is still x = -1. A path of zero length becomes an inside test that returns the point
// itself, with the outward normal.
TEST(ShapeSweep, SolidSphere) {
    CollisionShape s = CollisionShape::sphere({0, 0, 0}, 1);
    runCases(s, {
                    {"hit", 0, {-5, 0, 0}, {5, 0, 0}, 1, {-1, 0, 0}, -X},
                    {"swept hit", 0.5f, {-5, 0, 0}, {5, 0, 0}, 1, {-1, 0, 0}, -X},
                    {"miss", 0, {-5, 2, 0}, {5, 2, 0}, 0, {}, {}},
                    {"grazing", 0, {-5, 1, 0}, {5, 1, 0}, 1, {0, 1, 0}, Y},
                    {"starts inside", 0, {0, 0, 0}, {5, 0, 0}, 0, {}, {}},
                    {"stops short", 0, {-5, 0, 0}, {-2, 0, 0}, 0, {}, {}},
                    {"ends on the surface", 0, {-5, 0, 0}, {-1, 0, 0}, 1, {-1, 0, 0}, -X},
                    {"starts on the surface moving in", 0, {-1, 0, 0}, {0, 0, 0}, 1, {-1, 0, 0}, -X},
                    {"zero length inside", 0, {0.5f, 0, 0}, {0.5f, 0, 0}, 1, {0.5f, 0, 0}, X},
                    {"zero length outside", 0, {2, 0, 0}, {2, 0, 0}, 0, {}, {}},
                });
}

TEST(ShapeSweep, InsideOfASphere) {
    // The final true turns the shape inside out: everything beyond radius 5 is solid and normals
    // point back to the centre. The swept sphere of radius 1 stops with its centre at x = 4 and
    // touches at x = 5.
    CollisionShape s = CollisionShape::sphere({0, 0, 0}, 5, true);
    runCases(s, {
                    {"leaves", 0, {0, 0, 0}, {10, 0, 0}, 1, {5, 0, 0}, -X},
                    {"swept leaves", 1, {0, 0, 0}, {10, 0, 0}, 1, {5, 0, 0}, -X},
                    {"stays inside", 0, {0, 0, 0}, {3, 0, 0}, 0, {}, {}},
                    {"starts in the solid", 0, {10, 0, 0}, {20, 0, 0}, 0, {}, {}},
                    {"zero length outside", 0, {0, 6, 0}, {0, 6, 0}, 1, {0, 6, 0}, -Y},
                });
}

TEST(ShapeSweep, SolidCylinder) {
    // The last number is half the height, so the caps lie at z = -2 and z = 2. The steep path
    // falls from z = 5 to -5 and reaches 2 after 0.3 of its length, where x is 0.3 × 0.2 = 0.06.
    // Unlike the sphere, the cylinder reports no hit for a grazing path or for one of zero length
    // inside it.
    CollisionShape s = CollisionShape::cylinder({0, 0, 0}, Z, 1, 2);
    runCases(s, {
                    {"side", 0, {-5, 0, 0}, {5, 0, 0}, 1, {-1, 0, 0}, -X},
                    {"swept side", 0.5f, {-5, 0, 1}, {5, 0, 1}, 1, {-1, 0, 1}, -X},
                    {"miss", 0, {-5, 2, 0}, {5, 2, 0}, 0, {}, {}},
                    {"grazing the side", 0, {-5, 1, 0}, {5, 1, 0}, 0, {}, {}},
                    {"steep onto the cap", 0, {0, 0, 5}, {0.2f, 0, -5}, 1, {0.06f, 0, 2}, Z},
                    {"along the axis onto the cap", 0, {0, 0, 5}, {0, 0, -5}, 1, {0, 0, 2}, Z},
                    {"along the axis beside it", 0, {3, 0, 5}, {3, 0, -5}, 0, {}, {}},
                    {"starts inside", 0, {0, 0, 0}, {5, 0, 0}, 0, {}, {}},
                    {"zero length", 0, {0, 0, 0}, {0, 0, 0}, 0, {}, {}},
                });
}

TEST(ShapeSweep, InsideOfACylinder) {
    // Inverted, so the hollow is radius 2 between z = -3 and z = 3 and the normals point into it.
    // A path that starts in the solid at z = 10 passes the cap into the hollow without a hit.
    CollisionShape s = CollisionShape::cylinder({0, 0, 0}, Z, 2, 3, true);
    runCases(s, {
                    {"through the side", 0, {0, 0, 0}, {5, 0, 0}, 1, {2, 0, 0}, -X},
                    {"swept through the side", 0.5f, {0, 0, 0}, {5, 0, 0}, 1, {2, 0, 0}, -X},
                    {"through the top", 0, {0, 0, 0}, {0, 0, 5}, 1, {0, 0, 3}, -Z},
                    {"through the bottom", 0, {0, 0, 0}, {0, 0, -5}, 1, {0, 0, -3}, Z},
                    {"stays inside", 0, {0, 0, 0}, {1, 0, 1}, 0, {}, {}},
                    {"starts beyond a cap", 0, {0, 0, 10}, {0, 0, 0}, 0, {}, {}},
                });
}

TEST(ShapeSweep, HalfSpace) {
    // Only a path going against the normal is stopped. One parallel to the plane has no crossing
    // point: at height 0.005 it counts as touching and the contact is its middle, x = 0 between -5
    // and 5, at its own height; at 0.5 it misses.
    CollisionShape s = CollisionShape::halfSpace(Z, 0);
    runCases(s, {
                    {"falls through", 0, {0, 0, 5}, {0, 0, -5}, 1, {0, 0, 0}, Z},
                    {"swept falls through", 1, {0, 0, 5}, {0, 0, -5}, 1, {0, 0, 0}, Z},
                    {"moves away", 0, {0, 0, -5}, {0, 0, 5}, 0, {}, {}},
                    {"along the plane", 0, {-5, 0, 0.005f}, {5, 0, 0.005f}, 1, {0, 0, 0.005f}, Z},
                    {"along above the plane", 0, {-5, 0, 0.5f}, {5, 0, 0.5f}, 0, {}, {}},
                    {"stops short", 0, {0, 0, 5}, {0, 0, 1}, 0, {}, {}},
                });
}

TEST(ShapeSweep, PolygonFaceEdgesAndCorners) {
    // The face is one-sided, and its edges belong to it. At x = 1.3 the 0.5 sphere is 0.3 beyond
    // the edge, so it touches when its centre is sqrt(0.25 - 0.09) = 0.4 above; the normal is
    // (0.3, 0, 0.4) / 0.5. At the corner the offset is 0.3 on both axes, which leaves sqrt(0.25 -
    // 0.18) for the height.
    CollisionShape s = squareShape(0);
    runCases(s, {
                    {"face", 0, {0, 0, 5}, {0, 0, -5}, 1, {0, 0, 0}, Z},
                    {"from behind", 0, {0, 0, -5}, {0, 0, 5}, 0, {}, {}},
                    {"outside", 0, {3, 0, 5}, {3, 0, -5}, 0, {}, {}},
                    {"exactly on an edge", 0, {1, 0, 5}, {1, 0, -5}, 1, {1, 0, 0}, Z},
                    {"swept face", 0.5f, {0, 0, 5}, {0, 0, -5}, 1, {0, 0, 0}, Z},
                    {"swept past an edge", 0.5f, {1.3f, 0, 5}, {1.3f, 0, -5}, 1, {1, 0, 0}, {0.6f, 0, 0.8f}},
                    {"swept past a corner",
                     0.5f,
                     {1.3f, 1.3f, 5},
                     {1.3f, 1.3f, -5},
                     1,
                     {1, 1, 0},
                     normalize(qvVector(0.3f, 0.3f, std::sqrt(0.25f - 0.18f)))},
                    {"swept well clear", 0.5f, {3, 0, 5}, {3, 0, -5}, 0, {}, {}},
                });
}

// Long paths that meet the polygon late, far from both ends and from their
// middle: the polygon must not be passed over for lying far from the
// points of the path one might test it against.
TEST(ShapeSweep, ALongPathMeetsAPolygonLate) {
    // The first path crosses z = 0 after 50/60 of its length, while its middle is at (-20, 0, 20).
    // The swept one touches when its centre is at z = 0.5, 50 units down, hence x = 0.5. The edge
    // row stops at z = 0.4, where y is -0.4.
    CollisionShape s = squareShape(0);
    runCases(s, {
                    {"face", 0, {-50, 0, 50}, {10, 0, -10}, 1, {0, 0, 0}, Z},
                    {"swept face", 0.5f, {-49.5f, 0, 50.5f}, {10.5f, 0, -9.5f}, 1, {0.5f, 0, 0}, Z},
                    {"swept past an edge", 0.5f, {1.3f, -10, 10}, {1.3f, 2, -2}, 1, {1, -0.4f, 0},
                     {0.6f, 0, 0.8f}},
                    {"swept well clear", 0.5f, {3, -10, 10}, {3, 2, -2}, 0, {}, {}},
                });
}

TEST(ShapeSweep, AFaceOfALaterPolygonWinsOverAnEarlierEdge) {
    CollisionShape s(skPolygonSet);
    s.count = 2;
    s.polygons = std::make_unique<PolygonRecord[]>(2);
    // The sphere would touch the upper square's edge first, with its centre at z = 0.4, and the
    // lower face only at z = -0.5. The lower face is still the expected answer, so a face hit
    // anywhere in the set outranks an edge hit.
    CollisionShape first = squareShape(0), second = squareShape(-1, 5);
    // Each record owns its vertices through a unique_ptr, so it is moved. squareShape has already
    // called finish(), and what that derived moves along with it.
    s.polygons[0] = std::move(first.polygons[0]);
    s.polygons[1] = std::move(second.polygons[0]);
    runCases(s, {{"edge of 1, face of 2", 0.5f, {1.3f, 0, 5}, {1.3f, 0, -5}, 2, {1.3f, 0, -1}, Z}});
}

// A polygon set read as a scene file holds it: a unit square level at z = 0
// round the origin and a 2 × 2 one level at z = 0 round (100, 0). The set's
// sphere spares a sweep that never comes near any of them the polygons'
// own tests, and must still let through every path that meets one.
TEST(ShapeSweep, APolygonSetReadFromAFileAnswersAsEachOfItsPolygons) {
    platform::ByteWriter w;
    // The layout is the polygon count, then for each polygon its vertex count and three floats per
    // vertex.
    w.i32(2);
    for (const auto& [cx, half] : {std::pair{0.0f, 1.0f}, std::pair{100.0f, 2.0f}}) {
        w.i32(4);
        // The corners run counter-clockwise seen from above, as in squareShape, so both faces look
        // up and stop paths coming down.
        for (const auto& [x, y] : {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}}) {
            w.f32(cx + x);
            w.f32(y);
            w.f32(0);
        }
    }
    platform::ByteReader in(w.data());
    CollisionShape s(skPolygonSet);
    ASSERT_EQ(s.load(in), ShapeLoad::Ok);
    ASSERT_EQ(s.count, 2);
    // The squares span x = -1 to 102, and any sphere holding both also holds the point (50, 0, 0).
    // The row between them therefore gets past the set's sphere and must be turned down by the
    // polygons' own tests.
    runCases(s, {
                    {"face of the first", 0, {0, 0, 5}, {0, 0, -5}, 1, {0, 0, 0}, Z},
                    {"face of the second", 0, {101.5f, 1.5f, 5}, {101.5f, 1.5f, -5}, 2, {101.5f, 1.5f, 0}, Z},
                    {"swept past the outer corner of the second",
                     0.5f,
                     {102.3f, 2.3f, 5},
                     {102.3f, 2.3f, -5},
                     2,
                     {102, 2, 0},
                     normalize(qvVector(0.3f, 0.3f, std::sqrt(0.25f - 0.18f)))},
                    {"a long path from far outside", 0, {-500, 0, 500}, {100, 0, -100}, 1, {0, 0, 0}, Z},
                    {"above them all", 0.5f, {50, 0, 80}, {50, 0, 60}, 0, {}, {}},
                    {"beside them all", 0.5f, {50, 60, 5}, {50, 60, -5}, 0, {}, {}},
                    {"between them", 0.5f, {50, 0, 5}, {50, 0, -5}, 0, {}, {}},
                });
}

TEST(ShapeSweep, APolygonOfFewerThanThreeVerticesIsNeverHit) {
    CollisionShape s(skPolygonSet);
    s.count = 1;
    s.polygons = std::make_unique<PolygonRecord[]>(1);
    PolygonRecord& p = s.polygons[0];
    p.vertexCount = 2;
    p.vertices = std::make_unique<qvVector[]>(2);
    p.vertices[0] = {-1, 0, 0};
    p.vertices[1] = {1, 0, 0};
    // finish() works from the vertices, so it comes after they are filled in. Two points span no
    // plane, and without one even a sphere of radius 1 dropped onto the line between them passes.
    p.finish();
    EXPECT_FALSE(p.hasPlane);
    runCases(
        s, {{"point", 0, {0, 0, 5}, {0, 0, -5}, 0, {}, {}}, {"sphere", 1, {0, 0, 5}, {0, 0, -5}, 0, {}, {}}});
}

// Makes an open polyline: n points give n - 1 segments. The order of the points matters, as it
// decides which side of each segment is its left.
CollisionShape fence(std::vector<qvVector> points) {
    CollisionShape s(skPolyline);
    s.count = static_cast<int>(points.size());
    s.points = std::make_unique<qvVector[]>(points.size());
    for (size_t i = 0; i < points.size(); ++i) s.points[i] = points[i];
    return s;
}

TEST(ShapeSweep, FenceStopsFromTheLeftOnly) {
    // The left of the first segment is the +Y side and of the second the -X side, and the normals
    // point there. The points lie at z = 0, yet the first path is stopped at z = 2, keeping its
    // own height. In the last row the sphere comes in from past x = 10 and meets the first
    // segment's end, but still gets that segment's normal Y.
    CollisionShape s = fence({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    runCases(s, {
                    {"from the left", 0, {5, 5, 1}, {5, -5, 3}, 1, {5, 0, 2}, Y},
                    {"from the right", 0, {5, -5, 0}, {5, 5, 0}, 0, {}, {}},
                    {"beyond the end", 0, {25, 5, 0}, {25, -5, 0}, 0, {}, {}},
                    {"second segment", 0, {5, 5, 0}, {15, 5, 0}, 2, {10, 5, 0}, -X},
                    {"swept", 1, {5, 5, 0}, {5, -5, 0}, 1, {5, 0, 0}, Y},
                    {"swept beside the end", 1, {14, 0.95f, 2}, {9, 0.9f, 2}, 1, {10, 0, 2}, Y},
                });
}

TEST(ShapeSweep, FenceOfOnePointNeverHits) {
    CollisionShape s = fence({{0, 0, 0}});
    runCases(s, {{"point", 0, {5, 5, 0}, {5, -5, 0}, 0, {}, {}}});
}

// A solid sphere includes its surface and the inverted one leaves it out, so a boundary point
// belongs to just one of them. The half space counts the side its normal faces, without the plane
// itself. A polygon has no inside, so even a point on its face gives 0.
TEST(ShapeContains, PointsOnTheBoundaries) {
    EXPECT_EQ(CollisionShape::sphere({0, 0, 0}, 1).contains({1, 0, 0}), 1);
    EXPECT_EQ(CollisionShape::sphere({0, 0, 0}, 1, true).contains({1, 0, 0}), 0);
    EXPECT_EQ(CollisionShape::sphere({0, 0, 0}, 1, true).contains({1.5f, 0, 0}), 1);
    EXPECT_EQ(CollisionShape::halfSpace(Z, 0).contains({0, 0, 0}), 0);
    EXPECT_EQ(CollisionShape::halfSpace(Z, 0).contains({0, 0, 0.1f}), 1);
    CollisionShape cyl = CollisionShape::cylinder({0, 0, 0}, Z, 1, 2);
    EXPECT_EQ(cyl.contains({1, 0, 2}), 1);
    EXPECT_EQ(cyl.contains({0, 0, 2.1f}), 0);
    EXPECT_EQ(CollisionShape::cylinder({0, 0, 0}, Z, 1, 2, true).contains({0, 0, 2.1f}), 1);
    EXPECT_EQ(squareShape(0).contains({0, 0, 0}), 0);
    EXPECT_EQ(CollisionShape(skEverything).contains({9, 9, 9}), 1);
}

// The slack is about 0.001 past a bound: 1.0005 passes for 0 to 1 and 1.002 does not. The bounds
// may come in either order.
TEST(WithinRange, ToleratesAMillimetre) {
    EXPECT_EQ(withinRange(1.0005f, 0, 1), 1);
    EXPECT_EQ(withinRange(1.002f, 0, 1), 0);
    EXPECT_EQ(withinRange(0.5f, 1, 0), 1);
}

}  // namespace
