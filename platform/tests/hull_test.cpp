/*
 * Feeds point clouds to the convex hull code and checks the planes it returns, first directly and
 * then as numbered keys in a profile section. Points travel as a flat array of x, y, z floats with
 * a count of points, not floats. Planes are unit normals pointing outwards plus an offset, so an
 * inner point gives a negative distance.
 */
#include "platform/hull.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "testkit/temp_dir.h"

namespace {

// The eight corners of a cube with half side h, centred on (0, 0, 3) so that plane offsets depend
// on position as well as size.
std::vector<float> cube(float h) {
    std::vector<float> p;
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2) {
                p.push_back(sx * h);
                p.push_back(sy * h);
                p.push_back(sz * h + 3.0f);
            }
    return p;
}

TEST(HullTest, CubeHasSixOutwardFaces) {
    std::vector<float> p = cube(1.0f);
    p.insert(p.end(), {0.2f, 0.1f, 3.3f});  // an inner point changes nothing
    std::vector<platform::HullPlane> planes = platform::convexHullPlanes(p.data(), p.size() / 3);
    // Six and not twelve: the two triangles of a square side must merge into one plane.
    ASSERT_EQ(planes.size(), 6u);
    for (const platform::HullPlane& pl : planes) {
        EXPECT_NEAR(std::sqrt(pl.nx * pl.nx + pl.ny * pl.ny + pl.nz * pl.nz), 1.0f, 1e-5);
        // The centre (0, 0, 3) lies inside every face, one unit away.
        EXPECT_NEAR(pl.nz * 3.0f + pl.d, -1.0f, 1e-5);
    }
}

// Without volume there is no hull: too few points, five points in one plane, four equal points and
// a null array with a count of 0 each give an empty list.
TEST(HullTest, DegenerateInputsGiveNoFaces) {
    const float three[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    EXPECT_TRUE(platform::convexHullPlanes(three, 3).empty());
    const float flat[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0.5f, 0.5f, 0};
    EXPECT_TRUE(platform::convexHullPlanes(flat, 5).empty());
    const float same[] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(platform::convexHullPlanes(same, 4).empty());
    EXPECT_TRUE(platform::convexHullPlanes(nullptr, 0).empty());
}

TEST(HullTest, PlanesAreWrittenAsKeysAtMostTwenty) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("t.ini", "[OBJ]\r\nmass=1\r\nCollisionPlane9=1 1 1 1\r\n");
    // The file was written directly, so cached profile contents are dropped before the section is
    // read.
    platform::profileFlushCache();
    std::vector<float> p = cube(0.5f);
    EXPECT_EQ(platform::writeHullPlanes(p.data(), p.size() / 3, "t.ini", "OBJ"), 6);
    // Six planes take the keys 0 to 5. The old key 9 must go, or it would remain as a seventh
    // plane, while unrelated keys such as mass survive.
    EXPECT_NE(platform::profileGetString("t.ini", "OBJ", "CollisionPlane5", ""), "");
    EXPECT_EQ(platform::profileGetString("t.ini", "OBJ", "CollisionPlane6", ""), "");
    EXPECT_EQ(platform::profileGetString("t.ini", "OBJ", "CollisionPlane9", ""), "");
    EXPECT_EQ(platform::profileGetString("t.ini", "OBJ", "mass", ""), "1");

    // A many-faced hull keeps its twenty largest faces.
    std::vector<float> ball;
    // Points spiral down a unit sphere, with r chosen so that each lies on its surface and is a
    // corner of the hull. That gives far more faces than the limit of twenty.
    for (int i = 0; i < 200; ++i) {
        double a = i * 2.399963, z = 1.0 - 2.0 * (i + 0.5) / 200.0, r = std::sqrt(1 - z * z);
        ball.insert(ball.end(), {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)),
                                 static_cast<float>(z)});
    }
    EXPECT_EQ(platform::writeHullPlanes(ball.data(), 200, "t.ini", "OBJ"), 20);
    EXPECT_NE(platform::profileGetString("t.ini", "OBJ", "CollisionPlane19", ""), "");
    EXPECT_EQ(platform::profileGetString("t.ini", "OBJ", "CollisionPlane20", ""), "");
}

}  // namespace
