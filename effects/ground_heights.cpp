// The height rules shared by the projected shadows and the lamp reflections.
#include "effects/ground_heights.h"

#include <cmath>

#include "render/collision_shape.h"

namespace {

// Finds ground heights under effect geometry, either from polygons cut into world triangles or
// from the tangent planes of contacts. Triangles are gathered first and then searched in the order
// they were added; kNoHeight tells the caller to try another rule.
constexpr float kFlatNormal = 1.1920929e-7f;

float planDistanceSquared(const qvVector& p, float x, float y) {
    const float dx = p.x - x, dy = p.y - y;
    return dx * dx + dy * dy;
}

}  // namespace

bool GroundTriangles::addPolygonOf(const ContactInfo& contact) {
    if (contact.kind != kSurfacePolygons || !contact.shape || !contact.shape->polygons) return true;
    // A polygon number from a broken record adds nothing rather than
    // reading beyond the shape's polygons.
    if (contact.polygon < 1 || contact.polygon > contact.shape->count) return true;
    // Polygon numbers in a contact start at 1.
    const PolygonRecord& polygon = contact.shape->polygons[contact.polygon - 1];
    if (polygon.vertexCount < 3 || !polygon.hasPlane || !polygon.vertices) return true;
    const qvPlane plane = transformPlane(polygon.plane, contact.placement);
    const qvVector first = contact.placement.transformPoint(polygon.vertices[0]);
    qvVector previous = contact.placement.transformPoint(polygon.vertices[1]);
    // Each triangle shares the first corner: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    // When the list fills up midway, the triangles already added stay.
    for (int i = 1; i + 1 < polygon.vertexCount; ++i) {
        if (count >= kGroundTriangles) return false;
        const qvVector next = contact.placement.transformPoint(polygon.vertices[i + 1]);
        items[count++] = {first, previous, next, plane};
        previous = next;
    }
    return true;
}

float GroundTriangles::firstTriangleHeight(float x, float y) const {
    for (int i = 0; i < count; ++i) {
        const GroundTriangle& t = items[i];
        if (pointInTriangle(x, y, t.a, t.b, t.c)) return planeHeight(t.plane, x, y);
    }
    return kNoHeight;
}

float tangentHeight(const ContactInfo& contact, float x, float y) {
    const qvVector& n = contact.normal;
    // A nearly upright plane has no usable height and would divide by almost zero; the negated
    // test also rejects a NaN.
    if (!(std::fabs(n.z) > kFlatNormal)) return kNoHeight;
    const qvVector& p = contact.position;
    // With position height 10, normal (0.6, 0, 0.8) and a point 4 further along x, the height is
    // 10 - 2.4 / 0.8 = 7.
    return p.z - (n.x * (x - p.x) + n.y * (y - p.y)) / n.z;
}

float nearestContactHeight(const ContactInfo* contacts, int count, float x, float y, float* tie) {
    int best = -1, same = -1;
    float bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const float d = planDistanceSquared(contacts[i].position, x, y);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            // A nearer contact makes the earlier tie void. Squared distances 4, 4, 1 end with the
            // third contact and no tie.
            same = -1;
        } else if (d == bestDistance && same < 0) {
            same = i;
        }
    }
    if (tie) *tie = same >= 0 ? tangentHeight(contacts[same], x, y) : kNoHeight;
    return best >= 0 ? tangentHeight(contacts[best], x, y) : kNoHeight;
}
