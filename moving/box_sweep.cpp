// The point sweep of a moving box against roads and scene objects.
#include "moving/box_sweep.h"

#include <algorithm>
#include <cmath>

#include "moving/col_node_arr.h"
#include "moving/moving_box.h"
#include "physics/collision_query.h"

namespace {

// An object test is skipped only this far inside the half-thickness. With a half-thickness of 3,
// both ends must lie nearer than 2.5, and on a one-sided plane also further out than 0.5.
constexpr float kSlabMargin = 0.5f;
constexpr float kTinySweepPath2 = 1e-9f;

// Whether the vehicles' plane lets the segment pass without an object
// test: it stays within the slab on the plane's outer side, or lies above
// the plane's height.
bool auxPlaneClears(const BoxAuxPlane& p, const qvVector& A, const qvVector& B, int flags) {
    float dA = dot(A - p.point, p.normal), dB = dot(B - p.point, p.normal);
    if (p.twoSided) {
        dA = std::fabs(dA);
        dB = std::fabs(dB);
    }
    const float limit = p.halfThickness - kSlabMargin;
    if (dA < limit && dB < limit) {
        if (p.twoSided ? dA > 0 && dB > 0 : dA > kSlabMargin && dB > kSlabMargin) return true;
    }
    if (flags & kSweepAuxPlaneHeight) {
        // The in-plane up direction, flipped when needed so that it never points below the
        // horizon. Only the segment's end B is held against the height.
        qvVector up = cross(p.normal, p.second);
        if (up.z < 0) up = -up;
        if (dot(B - p.point, up) > p.height) return true;
    }
    return false;
}

}  // namespace

int sweepBoxPoints(_MovingBox* box, const qvMatrix& newM, ColNodeArr& arr, int flags) {
    const bool fromCentre = (flags & kSweepFromCentre) != 0;
    const qvMatrix& M = box->getM();
    const qvVector position = M.row[3];
    void* owner = box->queryOwner();
    int hits = 0;
    qvVector p;
    for (;;) {
        // The iterators return a 1-based point number, and 0 when the walk is over, hence the
        // index - 1 in the records below.
        const int index = fromCentre ? box->nextBoxPoint(p) : box->nextPoint(p);
        if (index == 0) break;
        if (arr.cnt >= ColNodeArr::ARRCNT - 1) {
            // Full: the iterator is run to its end so the next walk starts afresh.
            while (fromCentre ? box->nextBoxPoint(p) : box->nextPoint(p)) {
            }
            break;
        }
        qvVector A, B;
        qvNode* room = box->getRoom();
        if (fromCentre) {
            A = position;
            B = M.transformPoint(p);
        } else {
            A = M.transformPoint(p);
            B = newM.transformPoint(p);
            // A point may be in another room than the body, so the search starts from the room
            // reached by going from the body's position to A. Failing that, the body's own room is
            // used.
            qvNode* reached = room ? roomAfterMove(room, position, A) : nullptr;
            if (reached) {
                room = reached;
            } else if (room) {
                box->releaseLater(1);
            }
        }
        NodeQuery query;
        // Roads come first and a road hit ends the search, so a point gives at most one contact
        // even when an object also lies on its path.
        int hit = room ? roadSegmentQuery(owner, room, A, B, query) : 0;
        if (!hit && room) {
            const bool skip = (flags & kSweepAuxPlane) && auxPlaneClears(box->auxPlane, A, B, flags);
            if (!skip) hit = objSegmentQuery(owner, room, A, B, query) & kCollideHit;
        }
        const int i = arr.cnt;
        // A free point writes its slot but does not advance cnt, so the next point reuses it and
        // the entries below cnt are all hits.
        arr.hit[i] = hit ? 1 : 0;
        arr.fraction[i] = 1.0f;
        if (!hit) continue;
        ++hits;
        arr.fraction[i] = 0;
        arr.point[i] = query.hitPoint;
        arr.normal[i] = query.hitNormal;
        arr.word5[i] = index - 1;
        arr.word0[i] = query.hitOwner;
        box->pointContactFlags[index - 1] |= _MovingBox::kPointTouching;
        box->pointContacts[index - 1] = query;
        // Positive when the end lies behind the surface: with a hit at height 0, an upward normal
        // and B at -0.2, the depth is 0.2.
        arr.depth[i] = dot(query.hitPoint - B, query.hitNormal);
        const float path = lengthSquared(B - A);
        // The ratio is of squared lengths, hence the root: a hit 0.5 along a path of 2 gives
        // sqrt(0.25 / 4) = 0.25. A path too short to divide by keeps fraction 0.
        if (path >= kTinySweepPath2)
            arr.fraction[i] = std::sqrt(std::min(1.0f, lengthSquared(query.hitPoint - A) / path));
        ++arr.cnt;
    }
    return hits;
}

int sweepBoxPointsToNewPose(_MovingBox* box, const qvMatrix& newM, ColNodeArr& arr, int flags) {
    return sweepBoxPoints(box, newM, arr, flags & ~kSweepFromCentre);
}

int sweepBoxPointsFromCentre(_MovingBox* box, ColNodeArr& arr, int flags) {
    // The matrix only fills the parameter, as the sweep from the centre never reads newM.
    return sweepBoxPoints(box, identityMatrix, arr, flags | kSweepFromCentre);
}

int findDeepestPenetration(_MovingBox* box, NodeQuery& query, float* depth) {
    ColNodeArr arr;
    if (!sweepBoxPointsFromCentre(box, arr, kSweepFromCentre)) return 0;
    int best = -1;
    float deepest = 0;
    for (int i = 0; i < arr.cnt; ++i) {
        if (!arr.hit[i]) continue;
        // The first hit is taken whatever its depth, so a contact with depth 0 or less still gives
        // a result, with *depth 0. On equal depths the earlier point stays.
        if (best < 0) best = i;
        if (arr.depth[i] > deepest) {
            deepest = arr.depth[i];
            best = i;
        }
    }
    if (best < 0) return 0;
    query.hitPoint = arr.point[best];
    query.hitNormal = arr.normal[best];
    query.hitTag = nullptr;
    query.hitOwner = arr.word0[best];
    *depth = deepest;
    return 1;
}
