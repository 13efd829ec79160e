// Collision geometry: the eight shape kinds that shape nodes, volume
// switches and moving bodies carry, their point test, their reading from a
// scene file, and the segment or swept-sphere test against one shape.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"

namespace platform {
class ByteReader;
}

// The record a shape node hands to whoever hits or contains it.
struct TagRecord {
    int32_t code = 0;
    int32_t value = 0;
    int32_t wordCount = 0;
    std::unique_ptr<uint32_t[]> words;  // null when there are none
};

// One convex polygon of a polygon set.
struct PolygonRecord {
    uint16_t vertexCount = 0;
    std::unique_ptr<qvVector[]> vertices;
    qvVector centroid;
    double boundingRadius = 0;
    qvPlane plane;
    // False for a polygon of fewer than three vertices: it has no plane and
    // nothing hits it.
    bool hasPlane = false;

    // Fills centroid, bounding radius and plane from the vertices.
    void finish();
};

enum ShapeKind : int {
    skEverything = 0,
    skSphere = 1,
    skSphereInside = 2,
    skCylinder = 3,
    skCylinderInside = 4,
    skHalfSpace = 5,
    skPolygonSet = 6,
    skPolyline = 7,
    // The terrain's height field, answered by the terrain itself; such a
    // shape only names what was hit and holds no geometry.
    skTerrain = 8,
};

// Bits of the flags a sweep reads.
constexpr int kSweepSphere = 2;

// The result of loading a shape.
enum class ShapeLoad { Ok, Bad, RepeatedPoint };

struct CollisionShape {
    int kind = skEverything;
    // Polygons of a polygon set, points of a polyline.
    int count = 0;

    // Kinds 1, 2: centre, radius. Kinds 3, 4: centre, unit axis, radius,
    // half-length. Kind 5: the plane; its positive side is the inside.
    qvVector centre;
    qvVector axis;
    float radius = 0;
    float halfLength = 0;
    qvPlane plane;

    std::unique_ptr<PolygonRecord[]> polygons;  // kind 6
    // Of a polygon set read from a file: a sphere round all its polygons'
    // spheres, which a sweep that never comes near it need not look past
    // (a negative radius: none, every polygon is looked at).
    qvVector setCentre;
    double setRadius = -1;
    std::unique_ptr<qvVector[]> points;  // kind 7

    CollisionShape() = default;
    explicit CollisionShape(int k) : kind(k) {}

    // Reads the shape's data; for a polyline `count` must be set first.
    // A repeated polyline point stops the load with `repeated` set to it.
    ShapeLoad load(platform::ByteReader& in, qvVector* repeated = nullptr);
    // Works out the polygon set's sphere from its polygons' own.
    void boundPolygonSet();
    // 1 when the point lies inside.
    int contains(const qvVector& p) const;
    // Where the segment a→b (a sphere of `radius` swept along it with flag
    // bit 1) first meets the shape: 0 for none (a and b untouched), else 1,
    // or the 1-based polygon or segment number, with a the contact and b
    // the normal.
    int sweepCollision(int flags, qvVector& a, qvVector& b, float radius) const;

    // Shapes built in code.
    static CollisionShape sphere(const qvVector& c, float r, bool inside = false);
    static CollisionShape cylinder(const qvVector& c, const qvVector& axis, float r, float halfLength,
                                   bool inside = false);
    static CollisionShape halfSpace(const qvVector& normal, float distance);
};

// The free form moving bodies call.
inline int sweepCollision(const CollisionShape& shape, int flags, qvVector& a, qvVector& b, float radius) {
    return shape.sweepCollision(flags, a, b, radius);
}

int sweepPolygonFace(int flags, const PolygonRecord& polygon, qvVector& a, qvVector& b, float radius);
int sweepPolygonEdges(int flags, const PolygonRecord& polygon, qvVector& a, qvVector& b, float radius);
int sweepFenceSegment(int flags, const qvVector& p, const qvVector& q, qvVector& a, qvVector& b,
                      float radius);

// Both |x − lo| and |x − hi| at most |hi − lo| + 0.001.
int withinRange(float x, float lo, float hi);
