// Collision shapes: reading, the point test and shapes built in code. The
// sweeps are in shape_sweep.cpp.
#include "render/collision_shape.h"

#include <algorithm>
#include <cmath>

#include "platform/byte_reader.h"

namespace {

// Three 32-bit floats as stored in the file; load() uses it to check counts against the bytes left
// before it allocates.
constexpr size_t kVectorBytes = 12;

qvVector readVector(platform::ByteReader& in) {
    qvVector v;
    v.x = in.f32();
    v.y = in.f32();
    v.z = in.f32();
    return v;
}

}  // namespace

// Clears its results first, so it can run again after the vertices change. The centroid is the
// plain mean of the vertices, and the radius reaches the farthest of them. Only the first three
// vertices decide the plane.
void PolygonRecord::finish() {
    centroid = qvVector();
    boundingRadius = 0;
    plane = qvPlane();
    hasPlane = false;
    if (vertexCount == 0) return;
    for (int i = 0; i < vertexCount; ++i) centroid += vertices[i];
    centroid /= static_cast<float>(vertexCount);
    for (int i = 0; i < vertexCount; ++i) {
        double r = length(vertices[i] - centroid);
        if (r > boundingRadius) boundingRadius = r;
    }
    if (vertexCount >= 3) {
        plane.fromPoints(vertices[0], vertices[1], vertices[2]);
        hasPlane = true;
    }
}

void CollisionShape::boundPolygonSet() {
    // Set before the checks, so that an early return leaves the set marked as having no sphere.
    setRadius = -1;
    if (kind != skPolygonSet || count <= 0 || !polygons) return;
    // The middle of the box round the polygons' spheres, and the farthest
    // reach of any of them from it.
    qvVector lo = polygons[0].centroid, hi = lo;
    for (int i = 0; i < count; ++i) {
        const PolygonRecord& p = polygons[i];
        const float r = static_cast<float>(p.boundingRadius);
        lo = qvVector(std::min(lo.x, p.centroid.x - r), std::min(lo.y, p.centroid.y - r),
                      std::min(lo.z, p.centroid.z - r));
        hi = qvVector(std::max(hi.x, p.centroid.x + r), std::max(hi.y, p.centroid.y + r),
                      std::max(hi.z, p.centroid.z + r));
    }
    // For centroids at x = 0 with radius 1 and x = 10 with radius 3, the box runs from -1 to 13.
    // The centre is then 6, and the radius is the larger of 6 + 1 and 4 + 3, which is 7.
    const qvVector centre = (lo + hi) * 0.5f;
    double radius = 0;
    for (int i = 0; i < count; ++i) {
        const PolygonRecord& p = polygons[i];
        radius = std::max(radius, static_cast<double>(length(p.centroid - centre)) + p.boundingRadius);
    }
    // A NaN anywhere leaves the set without a sphere.
    if (!(radius >= 0) || !std::isfinite(radius)) return;
    setCentre = centre;
    setRadius = radius;
}

// The kind must be set before the call, as it decides what is read. On Bad or RepeatedPoint the
// shape may be partly filled, with its count and array already in place.
ShapeLoad CollisionShape::load(platform::ByteReader& in, qvVector* repeated) {
    switch (kind) {
        case skEverything:
            return ShapeLoad::Ok;
        case skCylinder:
        case skCylinderInside:
            centre = readVector(in);
            axis = readVector(in);
            halfLength = in.f32();
            radius = in.f32();
            return in.ok() ? ShapeLoad::Ok : ShapeLoad::Bad;
        case skPolygonSet: {
            int32_t n = in.i32();
            // Every polygon takes at least the four bytes of its vertex count, so 40 bytes left
            // allow no more than 10. This bounds the allocation before it is made.
            if (!in.ok() || n < 0 || static_cast<size_t>(n) > in.remaining() / 4) return ShapeLoad::Bad;
            count = n;
            polygons = std::make_unique<PolygonRecord[]>(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                PolygonRecord& p = polygons[i];
                // Only the low 16 bits count: 0x10003 is read as 3 vertices.
                p.vertexCount = static_cast<uint16_t>(in.i32() & 0xFFFF);
                if (!in.ok() || p.vertexCount > in.remaining() / kVectorBytes) return ShapeLoad::Bad;
                p.vertices = std::make_unique<qvVector[]>(p.vertexCount);
                for (int k = 0; k < p.vertexCount; ++k) p.vertices[k] = readVector(in);
                p.finish();
            }
            if (!in.ok()) return ShapeLoad::Bad;
            // Runs last because it needs the centroid and radius that finish() gave every polygon.
            boundPolygonSet();
            return ShapeLoad::Ok;
        }
        case skPolyline: {
            if (count < 0 || static_cast<size_t>(count) > in.remaining() / kVectorBytes)
                return ShapeLoad::Bad;
            points = std::make_unique<qvVector[]>(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) {
                points[i] = readVector(in);
                // Neighbouring points must lie at least kTinyLength apart, so each segment has a
                // direction. Only neighbours are compared; a polyline may return to an earlier
                // point.
                if (i > 0 && length(points[i] - points[i - 1]) < kTinyLength) {
                    if (repeated) *repeated = points[i];
                    return ShapeLoad::RepeatedPoint;
                }
            }
            return in.ok() ? ShapeLoad::Ok : ShapeLoad::Bad;
        }
        case skHalfSpace:
            plane.n = readVector(in);
            plane.d = in.f32();
            return in.ok() ? ShapeLoad::Ok : ShapeLoad::Bad;
        default:  // spheres, and four floats for any other kind
            centre = readVector(in);
            radius = in.f32();
            return in.ok() ? ShapeLoad::Ok : ShapeLoad::Bad;
    }
}

// The two sphere kinds split the space between them, with the surface itself belonging to
// skSphere. Polygon sets, polylines and terrain contain no point.
int CollisionShape::contains(const qvVector& p) const {
    switch (kind) {
        case skEverything:
            return 1;
        case skSphere:
            return length(p - centre) <= radius ? 1 : 0;
        case skSphereInside:
            return length(p - centre) > radius ? 1 : 0;
        case skCylinder:
        case skCylinderInside: {
            qvVector w = p - centre;
            // The distance along the axis, correct only for an axis of unit length. With the
            // centre at the origin, axis (0, 0, 1) and p = (3, 4, 2), o is 2 and the distance from
            // the axis is 5.
            float o = dot(axis, w);
            float fromAxis = length(w - axis * o);
            bool inside = std::fabs(o) <= halfLength && fromAxis <= radius;
            // Comparing the two truths turns the answer round for skCylinderInside, which contains
            // what lies outside the cylinder.
            return (kind == skCylinder) == inside ? 1 : 0;
        }
        case skHalfSpace:
            // A point on the plane itself is not contained, unlike in ClipBuffer's user planes,
            // which keep it.
            return dot(plane.n, p) + plane.d > 0 ? 1 : 0;
        default:
            return 0;
    }
}

CollisionShape CollisionShape::sphere(const qvVector& c, float r, bool inside) {
    CollisionShape s(inside ? skSphereInside : skSphere);
    s.centre = c;
    s.radius = r;
    return s;
}

// The axis is stored as given and must have unit length for contains(). Radius comes before
// half-length here, while load() reads them the other way round.
CollisionShape CollisionShape::cylinder(const qvVector& c, const qvVector& a, float r, float h, bool inside) {
    CollisionShape s(inside ? skCylinderInside : skCylinder);
    s.centre = c;
    s.axis = a;
    s.radius = r;
    s.halfLength = h;
    return s;
}

// The distance is the plane's d, not the height along the normal: for everything above z = 5, pass
// the normal (0, 0, 1) and -5.
CollisionShape CollisionShape::halfSpace(const qvVector& normal, float distance) {
    CollisionShape s(skHalfSpace);
    s.plane.n = normal;
    s.plane.d = distance;
    return s;
}

int withinRange(float x, float lo, float hi) {
    float span = std::fabs(hi - lo) + 0.001f;
    return std::fabs(x - lo) <= span && std::fabs(x - hi) <= span ? 1 : 0;
}
