// Where a segment, or a sphere swept along it, first meets a collision
// shape. Every function here runs per query and per polygon, so nothing
// allocates; every division is guarded by the thresholds below.
#include <cmath>

#include "render/collision_shape.h"

namespace {

constexpr float kEps = 0.00001f;           // slack of the plane and inside tests
constexpr float kParallel = 0.0001f;       // a path this close to parallel crosses nothing
constexpr float kPlaneTouch = 0.01f;       // a path this close to a half-space's plane lies on it
constexpr float kAxisParallel = 0.00001f;  // |u|² − (u·A)² of a path along a cylinder's axis

// The common terms of one query.
struct Path {
    qvVector d;
    float L;
    qvVector u;
    float S;
    Path(int flags, const qvVector& a, const qvVector& b, float radius)
        : d(b - a), L(length(d)), u(normalize(d)), S((flags & kSweepSphere) ? radius : 0.0f) {}
};

void setHit(qvVector& a, qvVector& b, const qvVector& contact, const qvVector& normal) {
    a = contact;
    b = normal;
}

// Where the ray from `a` along the unit vector `u` meets the sphere of
// radius r about c: the parameter of the entry, or of the exit with
// `exit`; false when the ray's line misses the sphere.
bool raySphere(const qvVector& a, const qvVector& u, const qvVector& c, float r, bool exit, float& t) {
    qvVector w = a - c;
    float B = 2 * dot(u, w);
    float K = lengthSquared(w) - r * r;
    float disc = B * B - 4 * K;
    if (disc < 0) return false;
    const float root = std::sqrt(disc);
    t = (-B + (exit ? root : -root)) / 2;
    return true;
}

int sweepSphere(const CollisionShape& s, const Path& p, qvVector& a, qvVector& b) {
    float Q = s.radius + p.S;
    if (nearlyEqual(a, b)) {
        if (length(b - s.centre) >= Q + kEps) return 0;
        qvVector normal = normalize(b - s.centre);
        setHit(a, b, b, normal);
        return 1;
    }
    float t;
    if (!raySphere(a, p.u, s.centre, Q, false, t) || t < 0 || t > p.L) return 0;
    qvVector X = a + p.u * t;
    qvVector normal = normalize(X - s.centre);
    setHit(a, b, X - normal * p.S, normal);
    return 1;
}

int sweepSphereInside(const CollisionShape& s, const Path& p, qvVector& a, qvVector& b) {
    float Q = s.radius - p.S;
    if (length(b - s.centre) < Q - kEps) return 0;
    if (nearlyEqual(a, b)) {
        // Towards the centre, as the swept case of this kind answers.
        qvVector normal = -normalize(b - s.centre);
        setHit(a, b, b, normal);
        return 1;
    }
    float t;
    if (!raySphere(a, p.u, s.centre, Q, true, t) || t < 0 || t > p.L) return 0;
    qvVector X = a + p.u * t;
    qvVector normal = -normalize(X - s.centre);
    setHit(a, b, X - normal * p.S, normal);
    return 1;
}

int sweepCylinder(const CollisionShape& s, const Path& p, qvVector& a, qvVector& b) {
    const qvVector& A = s.axis;
    float r = s.radius + p.S;
    float h = s.halfLength + p.S;
    qvVector w = a - s.centre;
    float uA = dot(p.u, A);
    float wA = dot(w, A);
    float qa = lengthSquared(p.u) - uA * uA;
    // A path along the axis has no side crossing but may still meet a cap.
    if (qa >= kAxisParallel) {
        float B = 2 * dot(p.u, w) - 2 * wA * uA;
        float K = lengthSquared(w) - wA * wA - r * r;
        float disc = B * B - 4 * qa * K;
        if (disc <= 0) return 0;
        float t = (-B - std::sqrt(disc)) / (2 * qa);
        qvVector X = a + p.u * t;
        float o = dot(X - s.centre, A);
        if (std::fabs(o) < h && t > 0 && t < p.L) {
            qvVector normal = normalize(X - s.centre - A * o);
            setHit(a, b, X - normal * p.S, normal);
            return 1;
        }
    }
    if (std::fabs(dot(p.d, A)) < kParallel) return 0;
    float base = dot(A, s.centre) - dot(a, A);
    float t1 = (base + h) / uA;
    float t2 = (base - h) / uA;
    float t;
    qvVector normal;
    if ((t1 < 0 && t2 >= 0) || (t1 >= 0 && t2 > 0 && t2 < t1)) {
        t = t2;
        normal = -A;
    } else if (t1 >= 0) {
        t = t1;
        normal = A;
    } else {
        return 0;
    }
    if (t > p.L) return 0;
    qvVector X = a + p.u * t;
    float o = dot(X - s.centre, A);
    if (length(X - s.centre - A * o) > r) return 0;
    setHit(a, b, X - normal * p.S, normal);
    return 1;
}

int sweepCylinderInside(const CollisionShape& s, const Path& p, qvVector& a, qvVector& b) {
    const qvVector& A = s.axis;
    float r = s.radius - p.S;
    float h = s.halfLength - p.S;
    float oa = dot(a - s.centre, A);
    float ob = dot(b - s.centre, A);
    if (std::fabs(oa) > h) return 0;
    if (std::fabs(ob - oa) > kEps) {
        bool crosses = true;
        float cap = h;
        qvVector normal = -A;
        if (ob < -h) {
            cap = -h;
            normal = A;
        } else if (ob <= h) {
            crosses = false;
        }
        if (crosses) {
            qvVector X = a + p.d * ((cap - oa) / (ob - oa));
            qvVector w = X - s.centre;
            if (length(w - A * dot(w, A)) < r) {
                setHit(a, b, X - normal * p.S, normal);
                return 1;
            }
        }
    }
    if (length(b - s.centre - A * ob) <= r) return 0;
    float uA = dot(p.u, A);
    float qa = lengthSquared(p.u) - uA * uA;
    if (std::fabs(qa) < kAxisParallel) return 0;
    qvVector w = a - s.centre;
    float wA = dot(w, A);
    float B = 2 * dot(p.u, w) - 2 * wA * uA;
    float K = lengthSquared(w) - wA * wA - r * r;
    float disc = B * B - 4 * qa * K;
    if (disc < 0) return 0;
    float t = (-B + std::sqrt(disc)) / (2 * qa);
    if (t < 0 || t > p.L) return 0;
    qvVector X = a + p.u * t;
    float o = dot(X - s.centre, A);
    qvVector normal = -normalize(X - s.centre - A * o);
    setHit(a, b, X - normal * p.S, normal);
    return 1;
}

int sweepHalfSpace(const CollisionShape& s, const Path& p, qvVector& a, qvVector& b) {
    const qvVector& n = s.plane.n;
    float D = s.plane.d;
    float dn = dot(p.d, n);
    if (dn > 0) return 0;
    float t;
    if (std::fabs(dn) < kParallel) {
        if (std::fabs(dot(n, b) + D) > kPlaneTouch) return 0;
        t = 0.5f;
    } else {
        t = -(dot(n, a) + D - p.S) / dn;
        if (!(t > 0 && t < 1)) return 0;
    }
    qvVector X = a + p.d * t;
    setHit(a, b, X - n * p.S, n);
    return 1;
}

// The convex inside test: every cross product turns the same way as the
// closing edge's.
bool insidePolygon(const PolygonRecord& poly, const qvVector& H, float slack) {
    int m = poly.vertexCount;
    const qvVector* v = poly.vertices.get();
    qvVector c0 = cross(v[m - 1] - H, v[0] - H);
    for (int i = 1; i < m; ++i) {
        qvVector ci = cross(v[i - 1] - H, v[i] - H);
        if (dot(c0, ci) < -slack) return false;
    }
    return true;
}

// The part of a query a polygon set shares among its polygons: the path
// and how far beside it a hit may lie. A face hit lies inside its polygon
// and an edge or corner hit within the swept radius of its rim, and both lie
// within the polygon's bounding sphere widened by that radius; a polygon
// whose sphere the path never comes near is skipped without its plane and
// edge tests, which a set of many polygons would otherwise pay for each one.
class PathReach {
public:
    PathReach(int flags, const qvVector& a, const qvVector& b, float radius)
        : a_(a), d_(b - a), dd_(lengthSquared(d_)), reach_((flags & kSweepSphere) ? radius : 0.0f) {}

    // False only when the path stays clear of the polygon's sphere; a NaN
    // anywhere leaves the polygon to its own tests.
    bool mayReach(const PolygonRecord& poly) const { return mayReach(poly.centroid, poly.boundingRadius); }
    bool mayReach(const qvVector& centre, double radius) const {
        const qvVector w = centre - a_;
        float t = dd_ > 0 ? dot(w, d_) / dd_ : 0.0f;
        t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
        const double gap = lengthSquared(w - d_ * t);
        // The slack covers the rounding of float paths far from the origin.
        const double limit = radius * (1 + kReachSlack) + reach_ + kReachSlack * 100;
        return !(gap > limit * limit);
    }

private:
    static constexpr double kReachSlack = 0.0001;
    qvVector a_;
    qvVector d_;
    float dd_;
    float reach_;
};

}  // namespace

int sweepPolygonFace(int flags, const PolygonRecord& poly, qvVector& a, qvVector& b, float radius) {
    if (!poly.hasPlane) return 0;
    const qvVector& n = poly.plane.n;
    float D = poly.plane.d;
    qvVector d = b - a;
    float nd = dot(n, d);
    if (nd > kEps || dot(n, a) + D < -kEps) return 0;
    if (!(flags & kSweepSphere)) {
        if (dot(n, b) + D > kEps) return 0;
        float t = std::fabs(nd) < kParallel ? 0.5f : -(dot(n, a) + D) / nd;
        if (t < -kEps || t > 1 + kEps) return 0;
        qvVector H = a + d * t;
        if (length(H - poly.centroid) > poly.boundingRadius) return 0;
        if (!insidePolygon(poly, H, kEps)) return 0;
        setHit(a, b, H, n);
        return 1;
    }
    float S = radius;
    if (dot(n, b) + D - S > kEps) return 0;
    float e = nd;
    if (std::fabs(e) < kEps) e = e > 0 ? kEps : -kEps;
    float t = -(dot(n, a) + D - S) / e;
    if (!(t >= 0 && t <= 1)) return 0;
    qvVector Q = a + d * t - n * S;
    if (!insidePolygon(poly, Q, 0)) return 0;
    setHit(a, b, Q, n);
    return 1;
}

int sweepPolygonEdges(int, const PolygonRecord& poly, qvVector& a, qvVector& b, float radius) {
    if (!poly.hasPlane) return 0;
    const qvVector& n = poly.plane.n;
    float D = poly.plane.d;
    float R = radius;
    qvVector d = b - a;
    if (dot(n, d) > kEps || dot(n, a) + D < -kEps || dot(n, b) + D - R > kEps) return 0;
    float L = length(d);
    qvVector u = normalize(d);
    int m = poly.vertexCount;
    const qvVector* v = poly.vertices.get();
    for (int i = 0; i < m; ++i) {
        const qvVector& v0 = v[i];
        const qvVector& v1 = v[(i + 1) % m];
        qvVector edge = v1 - v0;
        qvVector f = normalize(edge);
        qvVector w = a - v0;
        double uf = dot(u, f);
        double wf = dot(w, f);
        double qa = static_cast<double>(lengthSquared(u)) - uf * uf;
        double B = 2.0 * dot(u, w) - 2.0 * wf * uf;
        double K = static_cast<double>(lengthSquared(w)) - wf * wf - static_cast<double>(R) * R;
        double disc = B * B - 4.0 * qa * K;
        if (disc <= 0) continue;
        double root = std::sqrt(disc);
        double t1 = (-B - root) / (2.0 * qa);
        double t2 = (-B + root) / (2.0 * qa);
        double t = t1 < t2 ? t1 : t2;
        if (!(t >= 0 && t <= L)) continue;
        qvVector X = a + u * static_cast<float>(t);
        float s = dot(X - v0, f);
        if (!(s >= 0 && s <= length(edge))) continue;
        qvVector normal = normalize(X - v0 - f * s);
        setHit(a, b, X - normal * R, normal);
        return 1;
    }
    for (int j = 0; j < m; ++j) {
        float t;
        if (!raySphere(a, u, v[j], R, false, t) || !(t >= 0 && t <= L)) continue;
        qvVector X = a + u * t;
        qvVector normal = normalize(X - v[j]);
        setHit(a, b, X - normal * R, normal);
        return 1;
    }
    return 0;
}

int sweepFenceSegment(int flags, const qvVector& p, const qvVector& q, qvVector& a, qvVector& b,
                      float radius) {
    const qvVector a2(a.x, a.y, 0), b2(b.x, b.y, 0), p2(p.x, p.y, 0), q2(q.x, q.y, 0);
    const qvVector d2 = b2 - a2;
    const qvVector n = normalize(cross(p - q, unitZ));
    const float D = -dot(n, p);
    const float nd = dot(n, d2);
    if (nd > kEps || dot(n, a2) + D < -kEps) return 0;
    const float wall = length(q2 - p2);
    if (!(flags & kSweepSphere)) {
        if (dot(n, b2) + D > kEps) return 0;
        float t = std::fabs(nd) < kParallel ? 0.5f : -(dot(n, a2) + D) / nd;
        if (t < -kEps || t > 1 + kEps) return 0;
        qvVector H = a2 + d2 * t;
        if (length(H - p2) > wall + kEps || length(H - q2) > wall + kEps) return 0;
        setHit(a, b, qvVector(H.x, H.y, a.z + t * (b.z - a.z)), n);
        return 1;
    }
    const float S = radius;
    const float D2 = D - S;
    if (dot(n, b2) + D2 > kEps) return 0;
    float t;
    qvVector W;
    if (std::fabs(nd) < kParallel) {
        W = b2 - n * (dot(n, b2) + D);
        t = 1;
    } else {
        t = -(dot(n, a2) + D2) / nd;
        if (t >= 1) return 0;
        W = a2 + d2 * t - n * S;
    }
    if (length(W - p2) < wall + S && length(W - q2) < wall + S) {
        setHit(a, b, qvVector(W.x, W.y, a.z + t * (b.z - a.z)), n);
        return 1;
    }
    const float dd = lengthSquared(d2);
    if (dd < kEps * kEps) return 0;
    const float travel = std::sqrt(dd);
    for (const qvVector* end : {&p, &q}) {
        qvVector e2(end->x, end->y, 0);
        float s = dot(e2 - a2, d2) / dd;
        qvVector F = a2 + d2 * s;
        if (length(F - e2) < S && length(F - a2) < travel && length(F - b2) < travel && dot(n, b2) + D > 0) {
            // The end is met at the height the motion has there.
            setHit(a, b, qvVector(end->x, end->y, a.z + s * (b.z - a.z)), n);
            return 1;
        }
    }
    return 0;
}

int CollisionShape::sweepCollision(int flags, qvVector& a, qvVector& b, float r) const {
    switch (kind) {
        case skEverything: {
            qvVector normal = normalize(a - b);
            b = normal;
            return 1;
        }
        case skSphere:
            return sweepSphere(*this, Path(flags, a, b, r), a, b);
        case skSphereInside:
            return sweepSphereInside(*this, Path(flags, a, b, r), a, b);
        case skCylinder:
            return sweepCylinder(*this, Path(flags, a, b, r), a, b);
        case skCylinderInside:
            return sweepCylinderInside(*this, Path(flags, a, b, r), a, b);
        case skHalfSpace:
            return sweepHalfSpace(*this, Path(flags, a, b, r), a, b);
        case skPolygonSet: {
            const PathReach path(flags, a, b, r);
            if (setRadius >= 0 && !path.mayReach(setCentre, setRadius)) return 0;
            for (int i = 0; i < count; ++i)
                if (path.mayReach(polygons[i]) && sweepPolygonFace(flags, polygons[i], a, b, r)) return i + 1;
            if (flags & kSweepSphere)
                for (int i = 0; i < count; ++i)
                    if (path.mayReach(polygons[i]) && sweepPolygonEdges(flags, polygons[i], a, b, r))
                        return i + 1;
            return 0;
        }
        case skPolyline:
            for (int k = 1; k < count; ++k)
                if (sweepFenceSegment(flags, points[k - 1], points[k], a, b, r)) return k;
            return 0;
        default:
            return 0;
    }
}
