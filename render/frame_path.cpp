// Road paths: construction, linking of meeting ends, and the nearest-path,
// side and direction queries.
#include "render/frame_path.h"

#include <cmath>

#include "engine/warning_log.h"

// Builds polyline paths from raw points, joins paths whose ends meet, and answers where a position
// lies relative to them. addToList does the joining as a path enters the list, and findNearestPath
// later walks over those links. That search runs nearestSegment on its candidate paths, which
// measures their segments with distanceToSegment; a negative segment index passed back up says
// that the nearest point is a segment's end. directionAt stands apart from this and needs a plain,
// non-negative index.
const qvVector kDefaultPathDirection = unitY;

namespace {

// The first choice of findNearestPath must be nearer than this.
constexpr float kSearchDistance = 100000.0f;

float horizontalLength(const qvVector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

FramePath::FramePath(int n, const float* points, int mask, int v, int w)
    : count(n > 0 ? n : 0), typeMask(mask), value(v), width(w) {
    frames = std::make_unique<qvMatrix[]>(static_cast<size_t>(count));
    parameters = std::make_unique<float[]>(static_cast<size_t>(count));
    lengths = std::make_unique<double[]>(count > 1 ? static_cast<size_t>(count - 1) : 0);
    double total = 0;
    for (int i = 0; i < count; ++i) {
        // With n zero or negative, count is 0 and points is not read.
        frames[i].row[3] = qvVector(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
        parameters[i] = static_cast<float>(i);
        if (i > 0) {
            total += length(frames[i].row[3] - frames[i - 1].row[3]);
            // Entry i - 1 is the way from the first point to point i: points (0,0,0), (3,4,0),
            // (3,4,2) give 5 and 7.
            lengths[i - 1] = total;
        }
    }
}

// Replaces the whole matrix, row 3 included, so it can move the point; lengths and links keep what
// was computed earlier.
void FramePath::setFrame(int i, const qvMatrix& matrix) {
    if (i >= 0 && i < count) frames[i] = matrix;
}

void FramePath::setParameter(int i, float v) {
    if (i >= 0 && i < count) parameters[i] = v;
}

// ---- links --------------------------------------------------------------

void FramePath::addToList(FramePath*& head, FramePath* path) {
    if (!path) return;
    if (!head) {
        head = path;
        return;
    }
    FramePath* tail = head;
    for (FramePath* p = head; p; p = p->nextPath()) {
        // The new path is not in the list yet, so it is matched against the others only; the same
        // walk finds the tail.
        path->link(p);
        tail = p;
    }
    path->linkAfter(tail);
}

void FramePath::addLink(End end, FramePath* other) {
    FramePath** links = end == kStart ? startLinks : endLinks;
    int& n = end == kStart ? startLinkCount : endLinkCount;
    // Checked before the capacity, so linking a known path again at a full end gives no warning.
    for (int i = 0; i < n; ++i)
        if (links[i] == other) return;
    if (n >= kMaxLinks) {
        warning("Road path has more than ten links at one end; link dropped", n);
        return;
    }
    links[n++] = other;
}

// Records one meeting per call: if two paths meet at both ends, as in a ring, only the first
// matching pair is kept. The result is 1 even when addLink finds a duplicate or drops the link.
int FramePath::joinEnds(FramePath* other, bool both) {
    if (!other || other == this || count < 1 || other->count < 1) return 0;
    const qvVector start = point(0), end = point(count - 1);
    const qvVector otherStart = other->point(0), otherEnd = other->point(other->count - 1);
    auto meet = [](const qvVector& a, const qvVector& b) { return length(a - b) < kLinkDistance; };
    End mine, theirs;
    if (meet(start, otherStart)) {
        mine = kStart, theirs = kStart;
    } else if (meet(start, otherEnd)) {
        mine = kStart, theirs = kEnd;
    } else if (meet(end, otherEnd)) {
        mine = kEnd, theirs = kEnd;
    } else if (meet(end, otherStart)) {
        mine = kEnd, theirs = kStart;
    } else {
        return 0;
    }
    addLink(mine, other);
    if (both) other->addLink(theirs, this);
    return 1;
}

int FramePath::link(FramePath* other) {
    return joinEnds(other, true);
}

int FramePath::linkOneWay(FramePath* other) {
    return joinEnds(other, false);
}

// ---- queries ------------------------------------------------------------

float FramePath::distanceToSegment(const qvVector& p, int& segment, qvVector& nearest) const {
    const int i = segment;
    if (i < 0 || i > count - 2) {
        segment = -1;
        return 0;
    }
    const qvVector a = point(i), b = point(i + 1);
    const float segmentLength = length(b - a);
    // A segment of no length measures to its point.
    const qvVector d = segmentLength > 0 ? (b - a) / segmentLength : qvVector();
    // How far along the segment p projects, in length units: below 0 lies before a, above
    // segmentLength beyond b.
    const float c = dot(p - a, d);
    if (segmentLength <= 0 || c < 0) {
        nearest = a;
        // Segment 0 becomes -1 and segment 2 becomes -3, so even index 0 can carry the mark;
        // applying -s - 1 again restores the index.
        segment = -i - 1;
    } else if (c > segmentLength) {
        nearest = b;
        segment = -i - 1;
    } else {
        nearest = a + c * d;
    }
    const qvVector offset = p - nearest;
    // Height counts in the projection above but not in the distance.
    const float distance = horizontalLength(offset);
    // On a segment from (0,0,0) to (0,10,0), p = (3,5,0) gives 3 and p = (-3,5,0) gives -3.
    return dot(cross(offset, d), unitZ) >= 0 ? distance : -distance;
}

int FramePath::nearestSegment(const qvVector& p, float& distance, qvVector& nearest) const {
    distance = kNoSegmentDistance;
    int best = 0;
    for (int i = 0; i + 1 < count; ++i) {
        int s = i;
        qvVector q;
        const float d = distanceToSegment(p, s, q);
        // Magnitudes are compared because the sign only tells the side. On a tie, as at a corner
        // shared by two segments, the earlier segment stays.
        if (std::fabs(d) < std::fabs(distance)) {
            distance = d;
            nearest = q;
            best = s;
        }
    }
    return best;
}

qvVector FramePath::directionAt(const qvVector& p, int i) const {
    // With count 3, segments 0 and 1 are valid. A complemented index from nearestSegment is
    // negative and gets the default direction too.
    if (i < 0 || i + 2 > count) return kDefaultPathDirection;
    const qvVector a = point(i);
    const qvVector d1 = point(i + 1) - a;
    qvVector d2;
    if (i + 2 < count) {
        d2 = point(i + 2) - point(i + 1);
    } else {
        // Without a matching link the last segment blends with itself, so its direction stays
        // constant.
        d2 = normalize(d1);
        for (int k = 0; k < endLinkCount; ++k) {
            const FramePath* next = endLinks[k];
            // The masks must be equal here, not just share a bit, and two points are needed to
            // give a direction.
            if (next->typeMask == typeMask && next->count >= 2) {
                d2 = next->point(1) - next->point(0);
                break;
            }
        }
    }
    // The share of the way along the segment: the direction turns from this
    // segment's into the next one's as p goes from its start to its end.
    const float squared = lengthSquared(d1);
    float t = squared > 0 ? dot(p - a, d1) / squared : 0;
    // The negated test also turns a NaN into 0.
    if (!(t >= 0)) t = 0;
    if (t > 1) t = 1;
    // Normalising both first keeps a long segment from outweighing a short one: halfway along
    // (10,0,0) followed by (0,2,0), the result is about (0.71, 0.71, 0).
    return normalize((1 - t) * normalize(d1) + t * normalize(d2));
}

FramePath* findNearestPath(FramePath* list, const qvVector& p, float& distance, int& segment,
                           qvVector& nearest, int typeMask, PathMaskFunction maskFunction) {
    distance = kSearchDistance;
    segment = 0;
    nearest = p;
    if (!list) return nullptr;
    if (maskFunction) typeMask = maskFunction(list);

    // Updates distance, segment, nearest and best together, so they describe the same path. A path
    // without segments reports kNoSegmentDistance, which exceeds kSearchDistance, and is never
    // chosen.
    auto consider = [&](FramePath* path, FramePath*& best) {
        float d;
        qvVector q;
        const int s = path->nearestSegment(p, d, q);
        if (std::fabs(d) < std::fabs(distance)) {
            distance = d;
            segment = s;
            nearest = q;
            best = path;
        }
    };
    FramePath* best = nullptr;
    for (FramePath* path = list; path; path = path->nextPath())
        if (path->typeMask & typeMask) consider(path, best);
    if (!best) {
        for (FramePath* path = list; path; path = path->nextPath())
            if (path->typeMask == 0) consider(path, best);
    }
    // Nothing was near enough: the head is returned with segment 0, nearest equal to p and
    // distance kSearchDistance, so a non-null result alone does not mean a hit.
    if (!best) return list;

    // At an end of the path the road may go on in a linked path. Each step
    // must come strictly nearer, so the walk ends.
    while (segment < 0) {
        FramePath* next = nullptr;
        // A negative segment may also mean an inner corner, so the path's own ends are tested.
        // Exact comparison works because distanceToSegment copies the end point unchanged; at an
        // inner corner no test matches and the walk stops.
        const bool atStart = best->count > 0 && nearest.x == best->point(0).x &&
                             nearest.y == best->point(0).y && nearest.z == best->point(0).z;
        const qvVector last = best->point(best->count - 1);
        const bool atEnd = !atStart && nearest.x == last.x && nearest.y == last.y && nearest.z == last.z;
        if (atStart) {
            for (int k = 0; k < best->startLinkCount && !next; ++k) {
                FramePath* candidate = best->startLinks[k];
                if (candidate->typeMask == 0 || (candidate->typeMask & typeMask)) next = candidate;
            }
        } else if (atEnd && best->endLinkCount > 0) {
            next = best->endLinks[best->endLinkCount - 1];
        }
        if (!next) break;
        FramePath* before = best;
        consider(next, best);
        if (best == before) break;
    }
    return best;
}
