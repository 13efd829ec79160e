// The ground under a contact: on planes and polygon fans (moved by their
// node's placement), on the terrain, the choice between the two contacts
// of a segment, and the point-in-triangle test.
#include "effects/trace_geometry.h"

#include <gtest/gtest.h>

#include "effects_fixture.h"
#include "engine/matrix.h"
#include "render/node_query.h"

namespace {

using effects_test::contactOn;
using effects_test::planeShape;
using effects_test::polygonShape;

TEST(TraceGeometryTest, PointInTriangleTakesCounterClockwiseTrianglesAndTheirEdges) {
    const qvVector a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{1, 1, true},  {0, 0, true},       {2, 2, true},      {2, 0, true},
                 {3, 3, false}, {-0.01f, 1, false}, {1, -0.01f, false}};
    for (const Case& k : cases) EXPECT_EQ(pointInTriangle(k.x, k.y, a, b, c), k.inside) << k.x << "," << k.y;
    // Clockwise: nothing is inside.
    EXPECT_FALSE(pointInTriangle(1, 1, a, c, b));
}

TEST(TraceGeometryTest, HeightsOnPlanes) {
    const CollisionShape flat = planeShape(qvVector(0, 0, 1), -2);
    EXPECT_FLOAT_EQ(heightOnSurface(5, 7, contactOn(flat, kSurfacePlane, qvVector())), 2);
    // The node's placement lifts the plane.
    const qvMatrix lifted = translationMatrix(0, 0, 3);
    EXPECT_FLOAT_EQ(heightOnSurface(5, 7, contactOn(flat, kSurfacePlane, qvVector(), 0, lifted)), 5);
    const CollisionShape slope = planeShape(qvVector(0.6f, 0, 0.8f), 0);
    EXPECT_NEAR(heightOnSurface(4, 0, contactOn(slope, kSurfacePlane, qvVector())), -3, 1e-5);
    // A wall has no height.
    const CollisionShape wall = planeShape(qvVector(1, 0, 0), 0);
    EXPECT_EQ(heightOnSurface(4, 0, contactOn(wall, kSurfacePlane, qvVector())), kNoHeight);
    // Another kind or no shape.
    EXPECT_EQ(heightOnSurface(4, 0, contactOn(flat, kSurfaceNone, qvVector())), kNoHeight);
    ContactInfo none;
    none.kind = kSurfacePlane;
    EXPECT_EQ(heightOnSurface(4, 0, none), kNoHeight);
}

TEST(TraceGeometryTest, HeightsOnPolygonFans) {
    // A ramp rising along x, and a triangle of two corners only.
    const CollisionShape set =
        polygonShape({{{0, 0, 1}, {4, 0, 3}, {4, 4, 3}, {2, 5, 2}, {0, 4, 1}}, {{10, 0, 0}, {12, 0, 0}}});
    struct Case {
        float x, y;
        int polygon;
        float height;
    } cases[] = {
        {2, 1, 1, 2},           // first triangle of the fan
        {1, 4.2f, 1, 1.5f},     // last triangle of the fan
        {6, 1, 1, kNoHeight},   // outside every triangle
        {11, 0, 2, kNoHeight},  // a polygon of two corners
        {2, 1, 0, kNoHeight},   // polygon numbers count from 1
        {2, 1, 3, kNoHeight},   // beyond the shape's polygons
        {2, 1, -7, kNoHeight},
    };
    for (const Case& c : cases) {
        const float h = heightOnSurface(c.x, c.y, contactOn(set, kSurfacePolygons, qvVector(), c.polygon));
        if (c.height == kNoHeight)
            EXPECT_EQ(h, kNoHeight) << c.x << "," << c.y << " polygon " << c.polygon;
        else
            EXPECT_NEAR(h, c.height, 1e-5) << c.x << "," << c.y << " polygon " << c.polygon;
    }
    // Placed 10 further along y and 1 higher.
    const qvMatrix moved = translationMatrix(0, 10, 1);
    EXPECT_NEAR(heightOnSurface(2, 11, contactOn(set, kSurfacePolygons, qvVector(), 1, moved)), 3, 1e-5);
    EXPECT_EQ(heightOnSurface(2, 1, contactOn(set, kSurfacePolygons, qvVector(), 1, moved)), kNoHeight);
}

TEST(TraceGeometryTest, TheTwoContactsOfASegmentPreferPolygonsToTheTerrain) {
    effects_test::TerrainGround ground;
    const qvVector p = effects_test::TerrainGround::inside();
    const float terrainZ = ground.terrain->terrainHeight(p.x, p.y);
    const CollisionShape deck = polygonShape({{{p.x - 5, p.y - 5, 600},
                                               {p.x + 5, p.y - 5, 600},
                                               {p.x + 5, p.y + 5, 600},
                                               {p.x - 5, p.y + 5, 600}}});
    const CollisionShape plane = planeShape(qvVector(0, 0, 1), -700);
    const ContactInfo onTerrain = ground.contactAt(p);
    const ContactInfo onDeck = contactOn(deck, kSurfacePolygons, p, 1);
    const ContactInfo offDeck = contactOn(deck, kSurfacePolygons, p, 1, translationMatrix(100, 0, 0));
    const ContactInfo onPlane = contactOn(plane, kSurfacePlane, p);
    const ContactInfo nothing;
    struct Case {
        const char* what;
        const ContactInfo& b;
        const ContactInfo& a;
        float height;
    } cases[] = {
        {"none", nothing, nothing, kNoHeight},
        {"terrain at B only", onTerrain, nothing, terrainZ},
        {"plane at A only", nothing, onPlane, 700},
        {"polygon before plane", onPlane, onDeck, 600},
        {"plane when off the polygon", onPlane, offDeck, 700},
        {"both terrain", onTerrain, onTerrain, terrainZ},
        {"B terrain, A polygon", onTerrain, onDeck, 600},
        {"B terrain, A polygon missed", onTerrain, offDeck, terrainZ},
        {"B terrain, A plane", onTerrain, onPlane, terrainZ},
        {"A terrain, B polygon", onDeck, onTerrain, 600},
        {"A terrain, B polygon missed", offDeck, onTerrain, terrainZ},
        {"A terrain, B plane", onPlane, onTerrain, terrainZ},
    };
    for (const Case& c : cases) EXPECT_NEAR(groundHeightAt(p.x, p.y, c.b, c.a), c.height, 1e-3) << c.what;
}

TEST(TraceGeometryTest, AContactRecordGivesItsPointInTheWorld) {
    const CollisionShape flat = planeShape(qvVector(0, 0, 1), 0);
    NodeQuery q;
    // The hit node stands at (10, 20, 30): the query's matrix takes the
    // world into its frame.
    q.matrix = translationMatrix(-10, -20, -30);
    q.hitPoint = qvVector(1, 2, 0);
    q.hitNormal = qvVector(0, 0, 1);
    q.hitShape = &flat;
    q.hitCode = 1;
    const ContactInfo c = contactInfoFrom(&q);
    EXPECT_TRUE(nearlyEqual(c.position, qvVector(11, 22, 30)));
    EXPECT_EQ(c.kind, kSurfacePlane);
    EXPECT_FLOAT_EQ(heightOnSurface(0, 0, c), 30);
    const ContactInfo empty = contactInfoFrom(nullptr);
    EXPECT_EQ(empty.kind, kSurfaceNone);
    EXPECT_TRUE(nearlyEqual(empty.position, qvVector()));
    // Kinds other than plane, polygons and terrain count as none.
    const CollisionShape ball = CollisionShape::sphere(qvVector(), 1);
    q.hitShape = &ball;
    EXPECT_EQ(contactInfoFrom(&q).kind, kSurfaceNone);
}

TEST(TraceGeometryTest, VerticesAreFilledInFormatOrder) {
    const TraceVertex v = makeVertex(qvVector(1, 2, 3), qvVector(0, 0, 1), 0.25f, 0.75f);
    const float* f = &v.x;
    const float expected[8] = {1, 2, 3, 0, 0, 1, 0.25f, 0.75f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(f[i], expected[i]) << i;
}

}  // namespace
