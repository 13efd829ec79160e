// Software clipping: the cut of each view plane, the order of the planes,
// user planes with nearly parallel edges, and polygons that grow with every
// plane without leaving the buffer.
#include "render/clip_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/render_context.h"

namespace {

ClipVertex at(float x, float y, float z, float u = 0) {
    ClipVertex v;
    v.p = {x, y, z};
    v.u = u;
    return v;
}

std::vector<qvVector> polygon(const ClipBuffer& b) {
    std::vector<qvVector> out;
    for (int i = 0; i < b.count(); ++i) out.push_back(b.vertex(i).p);
    return out;
}

void expectPolygon(const ClipBuffer& b, const std::vector<qvVector>& expected) {
    std::vector<qvVector> got = polygon(b);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-5) << "vertex " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-5) << "vertex " << i;
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-5) << "vertex " << i;
    }
}

TEST(ClipBuffer, EachViewPlaneCutsItsEdgeOnThePlane) {
    struct Case {
        uint32_t plane;
        qvVector outside;
        float t;
    };
    // From (0, 2, 0), inside every plane.
    const Case cases[] = {
        {kClipNear, {0, 0, 0}, 0.5f},      {kClipNear, {0, -2, 0}, 0.25f},
        {kClipLeft, {-6, 2, 0}, 1 / 3.0f}, {kClipRight, {4, 2, 0}, 0.5f},
        {kClipTop, {0, 2, 10}, 0.2f},      {kClipBottom, {0, 2, -4}, 0.5f},
        {kClipRight, {4, 0, 0}, 1 / 3.0f}, {kClipLeft, {-8, 4, 0}, 1.0f / 3},
    };
    const ClipVertex a = at(0, 2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plane);
        const ClipVertex b = at(c.outside.x, c.outside.y, c.outside.z);
        EXPECT_TRUE(ClipBuffer::inside(a, c.plane));
        EXPECT_FALSE(ClipBuffer::inside(b, c.plane));
        const float t = ClipBuffer::intersection(a, b, c.plane);
        EXPECT_NEAR(t, c.t, 1e-6);
        // The cut lies on the plane: just inside, and outside a hair beyond.
        const qvVector p = a.p + (b.p - a.p) * t;
        EXPECT_TRUE(ClipBuffer::inside(at(p.x, p.y, p.z), c.plane) ||
                    ClipBuffer::inside(at(p.x, p.y + 1e-5f, p.z), c.plane));
    }
    // The far plane and unknown values never clip.
    EXPECT_TRUE(ClipBuffer::inside(at(0, -5, 0), kClipFar));
    EXPECT_TRUE(ClipBuffer::inside(at(0, -5, 0), 3));
}

TEST(ClipBuffer, NearThenRightInThatOrderCarryingCoordinates) {
    ClipBuffer b;
    b.clear();
    ASSERT_TRUE(b.add(at(0, 0.5f, 0, 0)));
    ASSERT_TRUE(b.add(at(0, 4, 0, 1)));
    ASSERT_TRUE(b.add(at(8, 4, 0, 3)));
    EXPECT_EQ(b.clip(kClipCarryCoordinates, kClipNear | kClipRight, nullptr, 0), 4);
    expectPolygon(b, {{0, 1, 0}, {0, 4, 0}, {4, 4, 0}, {1, 1, 0}});
    EXPECT_NEAR(b.vertex(0).u, 1 / 7.0f, 1e-6);
    EXPECT_NEAR(b.vertex(2).u, 2.0f, 1e-6);
    EXPECT_EQ(b.vertex(2).intensity, 0.0f);  // not carried

    // Planes the sphere test did not flag are left alone.
    b.clear();
    b.add(at(0, 0.5f, 0));
    b.add(at(0, 4, 0));
    b.add(at(8, 4, 0));
    EXPECT_EQ(b.clip(0, kClipRight, nullptr, 0), 4);
    expectPolygon(b, {{0, 0.5f, 0}, {0, 4, 0}, {4, 4, 0}, {8 / 9.0f, 8 / 9.0f, 0}});
}

TEST(ClipBuffer, PolygonsWhollyOutsideVanish) {
    ClipBuffer b;
    b.clear();
    b.add(at(0, 0.5f, 0));
    b.add(at(1, 0.5f, 0));
    b.add(at(1, 0.5f, 1));
    const qvPlane keepAll{{0, 1, 0}, 10};
    EXPECT_EQ(b.clip(0, kClipNear, &keepAll, 1), 0);
    EXPECT_EQ(b.count(), 0);
    // An empty polygon stays empty.
    EXPECT_EQ(b.clipToUserPlane(0, keepAll), 0);
}

TEST(ClipBuffer, UserPlaneCutsWithTinyDenominators) {
    const qvPlane plane{{1, 0, 0}, 0};
    struct Case {
        qvVector a, b;
        float t;
    };
    const Case cases[] = {
        {{2, 1, 0}, {-2, 1, 0}, 0.5f},
        // n·(b − a) = −2e-6 is taken as −0.00001.
        {{1e-6f, 2, 0}, {-1e-6f, 3, 0}, 0.1f},
        // ... and the fraction is held to 1.
        {{3e-5f, 2, 0}, {2.8e-5f, 3, 0}, 1.0f},
        // Parallel to the plane: +0.00001, then held to 0.
        {{1, 2, 0}, {1, 3, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        const float t = ClipBuffer::intersection(at(c.a.x, c.a.y, c.a.z), at(c.b.x, c.b.y, c.b.z), plane);
        EXPECT_TRUE(std::isfinite(t));
        EXPECT_NEAR(t, c.t, 1e-5);
    }
    ClipBuffer b;
    b.clear();
    b.add(at(-1, 2, 0));
    b.add(at(1, 2, 0));
    b.add(at(1, 2, 1));
    EXPECT_EQ(b.clipToUserPlane(0, plane), 4);
    expectPolygon(b, {{0, 2, 0}, {1, 2, 0}, {1, 2, 1}, {0, 2, 0.5f}});
}

TEST(ClipBuffer, AFullFaceCutByEveryPlaneStaysWithinTheBuffer) {
    ClipBuffer b;
    b.clear();
    // A 22-gon at depth 2 reaching beyond every side of the view.
    for (int i = 0; i < ClipBuffer::kMaxPolygon; ++i) {
        const float a = 6.2831853f * i / ClipBuffer::kMaxPolygon;
        ASSERT_TRUE(b.add(at(5 * std::cos(a), 2 + 1.5f * std::sin(a), 5 * std::sin(a))));
    }
    EXPECT_FALSE(b.add(at(0, 2, 0)));
    std::vector<qvPlane> planes;
    for (int i = 0; i < RenderContext::kMaxUserPlanes; ++i) {
        const float a = 6.2831853f * i / RenderContext::kMaxUserPlanes + 0.1f;
        planes.push_back({{-std::cos(a), 0, -std::sin(a)}, 1.9f});
    }
    const int n = b.clip(kClipCarryCoordinates | kClipCarryIntensity, kClipViewPlanes, planes.data(),
                         static_cast<int>(planes.size()));
    ASSERT_GT(n, 2);
    EXPECT_LE(n, ClipBuffer::kCapacity);
    for (int i = 0; i < n; ++i) {
        const qvVector& p = b.vertex(i).p;
        EXPECT_GE(p.y, 1.0f - 1e-4f);
        EXPECT_LE(std::fabs(p.x), p.y + 1e-4f);
        EXPECT_LE(std::fabs(p.z), p.y + 1e-4f);
        for (const qvPlane& plane : planes) EXPECT_GE(dot(plane.n, p) + plane.d, -1e-4f);
    }
}

}  // namespace
