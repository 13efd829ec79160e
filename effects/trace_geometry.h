// The small geometry the tyre traces share with the other ground effects
// (shadows, pedestrians, rain drops, the sea): the lit vertex record, what
// is kept of a ground contact, the height of the ground under a point of
// such a contact, and the point-in-triangle test.
#pragma once

#include <cstdint>

#include "engine/matrix.h"

class Terrain;
struct CollisionShape;
struct NodeQuery;
struct qvPlane;

// A wheel's (or a caster's) ground contact as it is handed in: the query
// record of its ground probe.
using GroundContact = NodeQuery;

// The vertex of the lit format: position, normal, one texture pair.
struct TraceVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(TraceVertex) == 32, "the lit vertex format is 32 bytes");

// Position, normal and one texture pair.
inline constexpr uint32_t kTraceVertexFormat = 0x112;

TraceVertex makeVertex(const qvVector& position, const qvVector& normal, float u, float v);

// The height that means "no ground found".
inline constexpr float kNoHeight = 9999.9f;

// The surface kinds a contact can carry; any other counts as none.
inline constexpr int kSurfaceNone = 0;
inline constexpr int kSurfacePlane = 5;
inline constexpr int kSurfacePolygons = 6;
inline constexpr int kSurfaceTerrain = 8;

// What is kept of a ground contact: the point and normal in the world, the
// kind of surface hit with its shape and polygon number (from 1), the
// terrain for a terrain hit, and the placement of the hit node (its frame
// into the world).
struct ContactInfo {
    qvVector position;
    qvVector normal;
    int kind = kSurfaceNone;
    int polygon = 0;
    const CollisionShape* shape = nullptr;
    const Terrain* terrain = nullptr;
    qvMatrix placement;
};

// A contact record made into a ContactInfo: the query's matrix takes the
// world into the hit node's frame and its hit point and normal lie in that
// frame, so the placement is its inverse. A terrain hit takes the world's
// terrain. Without a query: all zero with the identity placement.
ContactInfo contactInfoFrom(const GroundContact* query);

// True when (x, y) lies on the left of (or within 1.19e-7 of) each directed
// edge a→b, b→c, c→a: inside a triangle that runs counter-clockwise seen
// from above.
bool pointInTriangle(float x, float y, const qvVector& a, const qvVector& b, const qvVector& c);

// The height of a world plane over (x, y): −(a·x + b·y + d)/c, kNoHeight
// when c is (nearly) 0.
float planeHeight(const qvPlane& plane, float x, float y);

// The height of the contact's surface under (x, y): on its plane, or on its
// polygon when (x, y) lies in it; kNoHeight otherwise (also for a polygon
// number outside the shape's polygons).
float heightOnSurface(float x, float y, const ContactInfo& info);
// The ground under (x, y) between the contacts at the two ends of a trace
// segment, preferring polygons over the terrain; kNoHeight when neither
// knows a height.
float groundHeightAt(float x, float y, const ContactInfo& atB, const ContactInfo& atA);
