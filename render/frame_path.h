// FramePath: a road path of a room, built from a road marker of the scene
// file: a polyline whose points carry frames, with a type mask and a width.
// The paths of one room are chained through their object links; paths whose
// ends meet are linked, so that the queries can follow a road from one path
// into the next: the nearest path to a position, the signed sideways
// distance from it, and the road's direction there.
#pragma once

#include <memory>

#include "engine/math.h"
#include "engine/qv_object.h"

class FramePath;

// Computes the type mask of a search from the first path of the list.
using PathMaskFunction = int (*)(const FramePath* first);

class FramePath : public qvObject {
public:
    static constexpr int kMaxLinks = 10;
    // Ends nearer than this are joined.
    static constexpr float kLinkDistance = 1.0f;
    // The distance of a path without segments.
    static constexpr float kNoSegmentDistance = 1000000.0f;

    // `points` holds n points of three floats each.
    FramePath(int n, const float* points, int typeMask, int value, int width);

    FramePath* nextPath() const { return static_cast<FramePath*>(next()); }
    qvVector point(int i) const { return frames[i].row[3]; }

    // Out-of-range indexes are ignored.
    void setFrame(int i, const qvMatrix& matrix);
    void setParameter(int i, float value);

    // Links the path with every path of the list, then appends it (it
    // becomes the head of an empty list).
    static void addToList(FramePath*& head, FramePath* path);
    // Joins the first pair of ends nearer than kLinkDistance, in the order
    // start–start, start–end, end–end, end–start; both paths record the
    // other at the end that met. 1 when linked.
    int link(FramePath* other);
    // The same, recorded on this path only (rooms joining their roads with
    // the roads of the rooms their portals lead to).
    int linkOneWay(FramePath* other);

    // The signed horizontal distance of p from segment i, and the nearest
    // point of the segment. `segment` comes back complemented (−i − 1) when
    // the nearest point is one of the segment's ends, and as −1 (distance 0)
    // when there is no segment i. The sign tells the side of the road: it
    // flips when p crosses the centre line.
    float distanceToSegment(const qvVector& p, int& segment, qvVector& nearest) const;
    // The segment nearest to p (complemented when its nearest point is an
    // end), with its distance and nearest point; 0 and kNoSegmentDistance
    // for a path without segments.
    int nearestSegment(const qvVector& p, float& distance, qvVector& nearest) const;
    // The road's direction at p on segment i, turning smoothly into the next
    // segment (or the linked path of the same type) along the segment.
    qvVector directionAt(const qvVector& p, int segment) const;

    int count = 0;
    std::unique_ptr<qvMatrix[]> frames;   // identity rotation, the point as translation
    std::unique_ptr<float[]> parameters;  // point i has parameter i
    std::unique_ptr<double[]> lengths;    // n − 1 cumulative segment lengths
    int typeMask = 0;
    int value = 0;
    int width = 0;
    int startLinkCount = 0;
    int endLinkCount = 0;
    FramePath* startLinks[kMaxLinks] = {};
    FramePath* endLinks[kMaxLinks] = {};

private:
    enum End { kStart, kEnd };
    int joinEnds(FramePath* other, bool both);
    // Records `other` at one end; a path already there is not recorded
    // twice, and one beyond kMaxLinks is dropped with a warning.
    void addLink(End end, FramePath* other);
};

// The direction a path without a proper segment answers.
extern const qvVector kDefaultPathDirection;

// The path of the list nearest to p among those sharing a bit of `typeMask`
// (or, when none does, among the untyped ones), followed through its links
// while the nearest point is an end and a linked path is nearer. Null for an
// empty list. `maskFunction`, when given, computes the mask from the list's
// first path.
FramePath* findNearestPath(FramePath* list, const qvVector& p, float& distance, int& segment,
                           qvVector& nearest, int typeMask, PathMaskFunction maskFunction = nullptr);
