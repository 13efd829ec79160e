// The random point in a triangle: always inside, and spread over the whole
// triangle rather than heaped in a corner.
#include "effects/triangle_point.h"

#include <gtest/gtest.h>

#include "platform/crt.h"

namespace {

TEST(TrianglePointTest, PointsFallInsideAndCoverTheTriangle) {
    platform::crtSrand(3);
    const qvVector p1(0, 0, 1), p2(4, 0, 1), p3(0, 2, 1);
    int nearEachCorner[3] = {};
    for (int i = 0; i < 4000; ++i) {
        qvVector out;
        randomPointInTriangle(out, p1, p2, p3);
        ASSERT_GE(out.x, -1e-5f);
        ASSERT_GE(out.y, -1e-5f);
        ASSERT_LE(out.x / 4 + out.y / 2, 1 + 1e-5f);
        ASSERT_FLOAT_EQ(out.z, 1);
        if (length(out - p1) < 0.8f) ++nearEachCorner[0];
        if (length(out - p2) < 0.8f) ++nearEachCorner[1];
        if (length(out - p3) < 0.8f) ++nearEachCorner[2];
    }
    for (int n : nearEachCorner) EXPECT_GT(n, 20);
}

}  // namespace
