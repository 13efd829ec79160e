// Contact tests between moving bodies.
#include "moving/body_contact.h"

#include <algorithm>
#include <cstdio>

#include "moving/moving_box.h"
#include "moving/moving_trace.h"
#include "physics/fatal_report.h"
#include "physics/geometry.h"

namespace {

// Decides whether boxes and spheres touch: a point or segment against one box, or body against
// body. collideBodies picks the pair test by shape. The pair tests first drop bodies whose
// bounding spheres are apart, then accept those whose inner spheres overlap, and a box is examined
// by points and planes only after that. Points go to the world through their body's matrix and
// into a box's frame through its inverse, where a positive plane distance means outside. Matrices
// are passed in so that poses other than the stored ones can be tested.
float planeDistance(const ColPlane& p, const qvVector& q) {
    return dot(q - p.foot, p.n);
}

qvVector centreUnder(const _MovingItem* item, const qvMatrix& m) {
    return m.transformPoint(item->out.collisionCentre);
}

// The bounding spheres of the two bodies are apart.
bool spheresApart(const _MovingItem* A, const qvMatrix& MA, const _MovingItem* B, const qvMatrix& MB,
                  float* d2) {
    *d2 = lengthSquared(centreUnder(A, MA) - centreUnder(B, MB));
    const float reach = A->out.collisionRadius + B->out.collisionRadius;
    // Spheres that just touch are not apart: radii 2 and 3 at a squared distance of 25 go on to
    // the finer tests. The squared distance is handed back in either case, for the inner sphere
    // test that follows.
    return *d2 > reach * reach;
}

// One pass of the box test: every box point of `a`, then its collision
// centre, taken into b's frame and held against b's planes. True when one of
// them lies inside all of b's planes; *s and *sep as the test keeps them.
bool pointsInside(const _MovingBox* a, const qvMatrix& Ma, const _MovingBox* b, const qvMatrix& IMb, float* s,
                  float* sep) {
    bool contact = false;
    for (int i = 0; i < a->nBoxPoints; ++i) {
        const qvVector h = IMb.transformPoint(Ma.transformPoint(a->boxPoints[i]));
        bool outside = false;
        // Ends as the point's largest distance outside a plane, or 0 if it is outside none. A
        // point 0.2 and 0.5 outside two planes gives 0.5, and *sep keeps the smallest such value
        // over the points.
        float m = 0;
        for (int j = 0; j < b->nColPlanes; ++j) {
            const float k = planeDistance(b->colPlanes[j], h);
            if (k > 0) {
                outside = true;
                m = std::max(m, k);
            } else if (k > *s) {
                *s = k;
            }
        }
        *sep = std::min(*sep, m);
        // No early return, since the remaining points may still raise *s or lower *sep.
        if (!outside) contact = true;
    }
    const qvVector h = IMb.transformPoint(centreUnder(a, Ma));
    bool outside = false;
    for (int j = 0; j < b->nColPlanes; ++j) {
        const float k = planeDistance(b->colPlanes[j], h);
        if (k > 0) {
            outside = true;
        } else if (k > *s) {
            *s = k - a->out.innerRadius;
        }
    }
    // The centre catches a body sunk in so far that none of its box points is inside. Without
    // planes nothing counts as outside and the result is true.
    return contact || !outside;
}

bool anyPointWithin(const _MovingBox* box, const qvVector& centre, float radius) {
    for (int i = 0; i < box->nBoxPoints; ++i)
        if (lengthSquared(box->M.transformPoint(box->boxPoints[i]) - centre) < radius * radius) return true;
    return false;
}

bool anyPointInside(const _MovingBox* box, const _MovingBox* other) {
    for (int i = 0; i < box->nBoxPoints; ++i)
        if (containsPoint(other, box->M.transformPoint(box->boxPoints[i]))) return true;
    return false;
}

// The point and face where the segment A → B (its end inside the box)
// enters the box's planes moved `tol` outwards.
void enteringFace(const qvVector& A, const qvVector& B, const _MovingBox* box, NodeQuery& query, float tol) {
    const qvMatrix& inv = box->getInvM();
    const qvVector a = inv.transformPoint(A), b = inv.transformPoint(B);
    // Crossings have t above 0 and up to 1, so the first one found replaces this.
    float last = -1;
    int face = -1;
    for (int i = 0; i < box->nColPlanes; ++i) {
        const float fa = planeDistance(box->colPlanes[i], a) - tol,
                    fb = planeDistance(box->colPlanes[i], b) - tol;
        // Only planes crossed from outside to inside can be the way in. With fa = 3 and fb = -1
        // the crossing is at t = 0.75. The segment is inside the box only once it has passed all
        // such planes, so the latest crossing is the entry.
        if (fa > 0 && fb <= 0) {
            const float t = fa / (fa - fb);
            if (t > last) {
                last = t;
                face = i;
            }
        }
    }
    if (face < 0) return;  // no face crossed: the contact stays where it was found
    query.hitPoint = A + (B - A) * last;
    query.hitNormal = rotate(box->colPlanes[face].n, box->getM());
}

}  // namespace

// Tests whether X is inside the box or within tol of its planes, and picks the face it is nearest
// to leaving. The hit point is X moved along that face's normal onto the plane shifted out by tol:
// with distances -0.5 and -0.2 and tol 0.1, the second face is taken and the point moves out by
// 0.3. The query is written only when the result is 1.
int checkPMBintersection(const qvVector& X, _MovingBox* box, NodeQuery& query, float tol) {
    const qvVector q = box->getInvM().transformPoint(X);
    int best = -1;
    // A point deeper than the inner radius below all planes beats no face, so best stays -1 and
    // face 0 is used below.
    float bestF = -box->out.innerRadius;
    for (int i = 0; i < box->nColPlanes; ++i) {
        const float f = planeDistance(box->colPlanes[i], q);
        if (f > tol) return 0;
        if (f > bestF) {
            bestF = f;
            best = i;
        }
    }
    ColPlane plane;
    if (!box->get_col_plane(plane, std::max(best, 0))) {
        // Without planes the box has no inside to be in.
        if (!box->warnedWithoutPlanes) {
            // Marked on the box itself, so that a test repeated every frame logs one line per box.
            box->warnedWithoutPlanes = 1;
            char text[160];
            std::snprintf(text, sizeof text, "checkPMBintersection: the box \"%s\" has no collision planes",
                          itemName(*box));
            errlog(text);
        }
        return 0;
    }
    const qvVector surface = plane.foot + plane.n * tol;
    const qvVector onPlane = q - plane.n * dot(q - surface, plane.n);
    const qvMatrix& M = box->getM();
    query.hitPoint = M.transformPoint(onPlane);
    query.hitNormal = rotate(plane.n, M);
    query.hitOwner = box->queryOwner();
    // The inverse, which takes world points into the box's frame.
    query.matrix = box->getInvM();
    query.hitTag = nullptr;
    query.hitCode = 0;
    return 1;
}

// Looks at the two ends only, so a segment with both ends outside gives 0 even if its middle
// crosses the box.
int segmentBoxContact(const qvVector& A, const qvVector& B, _MovingBox* box, NodeQuery& query, float tol) {
    if (checkPMBintersection(A, box, query, tol)) {
        query.hitPoint = A;
        // A start already inside counts only while moving inwards. Leaving or sliding along the
        // face gives 0, which lets a touching body move away.
        return dot(B - A, query.hitNormal) < 0 ? 1 : 0;
    }
    if (checkPMBintersection(B, box, query, tol)) {
        // The face the end is nearest to leaving is not always the one the
        // segment came in through (a corner sinking straight into a top
        // face may end nearer a side): then the line misses that face's
        // plane within the segment, or runs along it, and the way in is the
        // face the segment crosses last from outside.
        const float along = dot(B - A, query.hitNormal);
        // From 2 above the face plane to 1 below it, along is -3 and the numerator -2, so t = 2/3.
        // A segment almost parallel to the face gets -1 and goes to enteringFace.
        const float t = std::fabs(along) > 1e-9f ? dot(query.hitPoint - A, query.hitNormal) / along : -1.0f;
        if (t >= 0 && t <= 1) {
            query.hitPoint = linePlaneIntersection(query.hitPoint, query.hitNormal, A, B);
        } else {
            enteringFace(A, B, box, query, tol);
        }
        return 1;
    }
    return 0;
}

// *s is left untouched for a null body, a pair of spheres or any other shape, so a caller that
// reads it must set it beforehand.
int collideBodies(_MovingItem* A, const qvMatrix& MA, const qvMatrix& IMA, _MovingItem* B, const qvMatrix& MB,
                  const qvMatrix& IMB, float* s) {
    if (!A || !B) return 0;
    constexpr int box = _MovingItem::kShapeBox, ball = _MovingItem::kShapeSphere;
    if (A->shape == box && B->shape == box)
        return boxBoxContact(static_cast<_MovingBox*>(A), MA, IMA, static_cast<_MovingBox*>(B), MB, IMB, s);
    if (A->shape == ball && B->shape == ball) return sphereSphereContact(A, MA, IMA, B, MB, IMB, s);
    if (A->shape == box && B->shape == ball)
        return boxSphereContact(static_cast<_MovingBox*>(A), MA, IMA, B, MB, IMB, s);
    // The box goes first, so the bodies change places together with their matrices.
    if (A->shape == ball && B->shape == box)
        return boxSphereContact(static_cast<_MovingBox*>(B), MB, IMB, A, MA, IMA, s);
    return 0;
}

int collideBodiesNow(_MovingItem* A, const qvMatrix& MA, const qvMatrix& IMA, _MovingItem* B, float* s) {
    // B must be checked here, because its matrices are read before collideBodies gets to look at
    // it.
    if (!A || !B) return 0;
    return collideBodies(A, MA, IMA, B, B->getM(), B->getInvM(), s);
}

int boxesOverlap(_MovingItem* A, _MovingItem* B) {
    if (!A) return 0;
    float separation = 0;
    return collideBodiesNow(A, A->getM(), A->getInvM(), B, &separation);
}

// On contact *s is a depth, at most 0 and nearer 0 the shallower the touch. On a miss it is the
// smallest distance found by pointsInside, or 0 if the bounding spheres are already apart, so the
// return value has to be read first.
int boxBoxContact(_MovingBox* A, const qvMatrix& MA, const qvMatrix& IMA, _MovingBox* B, const qvMatrix& MB,
                  const qvMatrix& IMB, float* s) {
    *s = 0;
    float d2 = 0;
    if (spheresApart(A, MA, B, MB, &d2)) return 0;
    float sep = A->out.collisionRadius + B->out.collisionRadius;
    *s = -A->out.innerRadius;
    const float inner = A->out.innerRadius + B->out.innerRadius;
    if (d2 < inner * inner) return 1;
    if (pointsInside(A, MA, B, IMB, s, &sep)) return 1;
    *s = -B->out.innerRadius;
    // The second pass swaps the roles, since a corner of B may pierce a face of A while no point
    // of A is inside B.
    if (pointsInside(B, MB, A, IMA, s, &sep)) return 1;
    *s = sep;
    return 0;
}

int boxBoxContactNow(_MovingBox* A, _MovingBox* B, float* s) {
    return boxBoxContact(A, A->getM(), A->getInvM(), B, B->getM(), B->getInvM(), s);
}

int sphereSphereContact(_MovingItem* A, const qvMatrix& MA, const qvMatrix&, _MovingItem* B,
                        const qvMatrix& MB, const qvMatrix&, float*) {
    float d2 = 0;
    if (spheresApart(A, MA, B, MB, &d2)) return 0;
    const float inner = A->out.innerRadius + B->out.innerRadius;
    // Contact is judged by the inner radii. The collision radii only serve to reject distant
    // pairs.
    return d2 < inner * inner ? 1 : 0;
}

int boxSphereContact(_MovingBox* box, const qvMatrix& M, const qvMatrix& IM, _MovingItem* sphere,
                     const qvMatrix& MS, const qvMatrix&, float* s) {
    *s = 0;
    float d2 = 0;
    if (spheresApart(box, M, sphere, MS, &d2)) return 0;
    const float inner = box->out.innerRadius + sphere->out.innerRadius;
    if (d2 < inner * inner) {
        *s = -box->out.innerRadius;
        return 1;
    }
    const qvVector c = centreUnder(sphere, MS);
    const float r2 = sphere->out.innerRadius * sphere->out.innerRadius;
    for (int i = 0; i < box->nBoxPoints; ++i)
        if (lengthSquared(M.transformPoint(box->boxPoints[i]) - c) < r2) return 1;
    // Without planes there is no face to separate the bodies, so overlapping bounding spheres are
    // enough.
    if (box->nColPlanes == 0) return 1;
    const qvVector local = IM.transformPoint(c);
    for (int j = 0; j < box->nColPlanes; ++j)
        if (planeDistance(box->colPlanes[j], local) > sphere->out.innerRadius) return 0;
    return 1;
}

int containsPoint(const _MovingBox* box, const qvVector& X) {
    const qvVector q = box->invM.transformPoint(X);
    // A point exactly on a plane counts as inside, and a box without planes contains every point.
    for (int j = 0; j < box->nColPlanes; ++j)
        if (dot(box->colPlanes[j].n, q) + box->colPlanes[j].d > 0) return 0;
    return 1;
}

_MovingItem* findOverlappingNeighbour(_MovingBox* box) {
    for (_MovingItem* other : box->neighbours) {
        // The first empty entry ends the list, so entries behind it are not looked at.
        if (!other) break;
        const qvVector centre = centreUnder(other, other->getM());
        if (other->shape == _MovingItem::kShapeSphere) {
            if (anyPointWithin(box, centre, other->out.collisionRadius)) return other;
            continue;
        }
        const _MovingBox* nb = asMovingBox(other);
        if (!nb) continue;
        if (nb->boxCollisionDetail == _MovingBox::MOVE_BOX_AS_BOX) {
            if (anyPointInside(box, nb)) return other;
        } else if (nb->boxCollisionDetail == _MovingBox::MOVE_BOX_AS_BALL) {
            // A box handled as a ball must pass both tests, though different points may satisfy
            // them. The sphere test comes first and spares the plane test for distant boxes.
            if (anyPointWithin(box, centre, other->out.collisionRadius) && anyPointInside(box, nb))
                return other;
        }
    }
    return nullptr;
}
