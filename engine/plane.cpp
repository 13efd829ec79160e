// Planes: through three points, moved by a matrix, crossed by a segment.
#include "engine/plane.h"

#include <cmath>

#include "engine/binary_io.h"

namespace {

// Cross products shorter than this come from coincident or collinear points.
constexpr float kDegenerateNormal = 0.0001f;
const qvVector kFallbackNormal(0, -1, 0);

}  // namespace

qvPlane& qvPlane::fromPoints(const qvVector& p0, const qvVector& p1, const qvVector& p2) {
    qvVector normal = cross(p1 - p0, p2 - p0);
    n = length(normal) >= kDegenerateNormal ? normalize(normal) : kFallbackNormal;
    // Solving n·p0 + d = 0 for d puts p0 on the plane, with the fallback normal as well.
    d = -dot(n, p0);
    return *this;
}

qvPlane transformPlane(const qvPlane& plane, const qvMatrix& m) {
    qvVector n = plane.n;
    // d is scaled by the old length before n is normalised, so the same points stay on the plane:
    // n = (0, 0, 2), d = −6 becomes (0, 0, 1), −3.
    float d = plane.d / length(n);
    n.normalize();
    // The plane's point nearest the origin, (0, 0, 3) in that example. It moves as a point, while
    // the normal is only rotated.
    qvVector foot = n * -d;
    qvPlane result;
    result.n = rotate(n, m);
    result.d = -dot(result.n, m.transformPoint(foot));
    return result;
}

void qvPlane::transform(const qvMatrix& m) {
    *this = transformPlane(*this, m);
}

int qvPlane::intersectSegment(const qvVector& p0, const qvVector& p1, qvVector& point) const {
    qvVector dir = normalize(p1 - p0);
    float denom = dot(n, dir);
    if (std::fabs(denom) < kTinyLength) return 0;
    float s = (dot(n, p0) + d) / denom;
    qvVector p = p0 - dir * s;
    // Written before the range tests, so the caller gets the crossing with the endless line even
    // when the result is 2.
    point = p;
    for (int axis = 0; axis < 3; ++axis) {
        if ((p[axis] > p0[axis] && p[axis] > p1[axis]) || (p[axis] < p0[axis] && p[axis] < p1[axis]))
            return 2;
    }
    bool differsFrom0 = p.x != p0.x || p.y != p0.y || p.z != p0.z;
    bool differsFrom1 = p.x != p1.x || p.y != p1.y || p.z != p1.z;
    return differsFrom0 && differsFrom1 ? 1 : 2;
}

void readVectorAndFloat(std::FILE* file, qvVector& v, float& f) {
    v.read(file);
    f = readFloat(file);
}
