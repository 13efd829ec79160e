// Heights under a contact and the point-in-triangle test.
#include "effects/trace_geometry.h"

#include <cmath>

#include "render/collision_shape.h"
#include "render/node_query.h"
#include "terrain/terrain.h"
#include "terrain/terrain_world.h"

namespace {

// Finds how high the ground lies under a point from what a probe hit. contactInfoFrom turns the
// probe's record into a contact placed in the world. groundHeightAt weighs the contacts at both
// ends of a segment and asks the terrain or heightOnSurface, which for a polygon finds the
// triangle under the point and solves the plane there. kNoHeight is passed back unchanged, so an
// exact comparison is enough to decide whether to try the next surface.
constexpr float kEpsilon = 1.1920929e-7f;

int knownKind(int kind) {
    return kind == kSurfacePlane || kind == kSurfacePolygons || kind == kSurfaceTerrain ? kind : kSurfaceNone;
}

// The plane is kept in the hit node's frame, so it has to be moved into the world before world x
// and y can be used on it.
float heightOnPlane(float x, float y, const qvPlane& local, const qvMatrix& placement) {
    return planeHeight(transformPlane(local, placement), x, y);
}

float terrainHeightOf(float x, float y, const ContactInfo& info) {
    return info.terrain ? info.terrain->terrainHeight(x, y) : kNoHeight;
}

// A contact that has a kind: the terrain's height, else its surface's.
float heightOf(float x, float y, const ContactInfo& info) {
    return info.kind == kSurfaceTerrain ? terrainHeightOf(x, y, info) : heightOnSurface(x, y, info);
}

}  // namespace

float planeHeight(const qvPlane& p, float x, float y) {
    // The negated test also catches a NaN, for which a plain "less than" would be false.
    if (!(std::fabs(p.n.z) >= kEpsilon)) return kNoHeight;  // also for a degenerate plane
    // For n = (0.6, 0, 0.8), d = -4 and x = 2 this gives -(1.2 - 4) / 0.8 = 3.5.
    return -(p.n.x * x + p.n.y * y + p.d) / p.n.z;
}

TraceVertex makeVertex(const qvVector& position, const qvVector& normal, float u, float v) {
    return {position.x, position.y, position.z, normal.x, normal.y, normal.z, u, v};
}

ContactInfo contactInfoFrom(const GroundContact* query) {
    ContactInfo info;
    if (!query) return info;
    info.placement = inverse(query->matrix);
    info.position = info.placement.transformPoint(query->hitPoint);
    info.normal = normalize(rotate(query->hitNormal, info.placement));
    info.shape = query->hitShape;
    info.kind = query->hitShape ? knownKind(query->hitShape->kind) : kSurfaceNone;
    info.polygon = query->hitCode;
    if (info.kind == kSurfaceTerrain) info.terrain = gameTerrain();
    return info;
}

bool pointInTriangle(float x, float y, const qvVector& a, const qvVector& b, const qvVector& c) {
    const qvVector* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const qvVector& p = *corners[i];
        const qvVector& q = *corners[(i + 1) % 3];
        // This is the edge's length times the point's distance to its left. For corners (0,0),
        // (4,0), (0,4) and the point (1,1) it gives 4, 8 and 4, so the point is inside; with the
        // corners in clockwise order the signs flip and it is rejected.
        const float side = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        if (side < -kEpsilon) return false;
    }
    return true;
}

float heightOnSurface(float x, float y, const ContactInfo& info) {
    if (!info.shape) return kNoHeight;
    if (info.kind == kSurfacePlane) return heightOnPlane(x, y, info.shape->plane, info.placement);
    if (info.kind != kSurfacePolygons) return kNoHeight;
    // A polygon number from a broken record gives no height rather than a
    // read beyond the shape's polygons.
    if (info.polygon < 1 || info.polygon > info.shape->count || !info.shape->polygons) return kNoHeight;
    const PolygonRecord& polygon = info.shape->polygons[info.polygon - 1];
    if (polygon.vertexCount < 3 || !polygon.hasPlane) return kNoHeight;
    const qvVector first = info.placement.transformPoint(polygon.vertices[0]);
    qvVector previous = info.placement.transformPoint(polygon.vertices[1]);
    // Splits the polygon into a fan around its first corner: four corners give the triangles 0-1-2
    // and 0-2-3. They share one plane, so the first match settles the height.
    for (int i = 1; i + 1 < polygon.vertexCount; ++i) {
        const qvVector next = info.placement.transformPoint(polygon.vertices[i + 1]);
        if (pointInTriangle(x, y, first, previous, next))
            return heightOnPlane(x, y, polygon.plane, info.placement);
        previous = next;
    }
    return kNoHeight;
}

float groundHeightAt(float x, float y, const ContactInfo& atB, const ContactInfo& atA) {
    const int kb = knownKind(atB.kind), ka = knownKind(atA.kind);
    if (kb == kSurfaceNone && ka == kSurfaceNone) return kNoHeight;
    if (ka == kSurfaceNone) return heightOf(x, y, atB);
    if (kb == kSurfaceNone) return heightOf(x, y, atA);
    if (kb != kSurfaceTerrain && ka != kSurfaceTerrain) {
        // A polygon at B is tried first, otherwise A's surface; the other one is used only when
        // the first has no height.
        const bool bFirst = kb == kSurfacePolygons;
        const float h = heightOnSurface(x, y, bFirst ? atB : atA);
        return h != kNoHeight ? h : heightOnSurface(x, y, bFirst ? atA : atB);
    }
    if (kb == kSurfaceTerrain) {
        if (ka == kSurfacePolygons) {
            const float h = heightOnSurface(x, y, atA);
            if (h != kNoHeight) return h;
        }
        // A plane at A is passed over here: only a polygon takes precedence over the terrain.
        return terrainHeightOf(x, y, atB);
    }
    // A on the terrain, B on something else.
    if (kb == kSurfacePolygons) {
        const float h = heightOnSurface(x, y, atB);
        if (h != kNoHeight) return h;
    }
    return terrainHeightOf(x, y, atA);
}
