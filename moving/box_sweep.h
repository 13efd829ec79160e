// The point sweep of a moving box: each collision point's path is a
// segment that must not cross a road surface or a scene object. Run from
// the current pose to a tried one it finds what the motion would hit; run
// from the body's position out to each box point it finds points already
// inside the world. Hits go into the try's contact array and into the
// box's per-point contact records.
#pragma once

#include "engine/math.h"

class _MovingBox;
struct ColNodeArr;
struct NodeQuery;

// Flags of the sweep.
constexpr int kSweepAuxPlane = 0x10;        // the vehicles' auxPlane slab before objects
constexpr int kSweepAuxPlaneHeight = 0x20;  // and its height test
constexpr int kSweepFromCentre = 0x200;     // body position → each box point at the current pose

// The number of points that hit. Without kSweepFromCentre each active
// point goes from the current matrix to `newM`; with it each box point
// goes from the body's position to its place under the current matrix.
// With the array full (63 entries) the rest of the points count as free.
int sweepBoxPoints(_MovingBox* box, const qvMatrix& newM, ColNodeArr& arr, int flags);
int sweepBoxPointsToNewPose(_MovingBox* box, const qvMatrix& newM, ColNodeArr& arr, int flags);
int sweepBoxPointsFromCentre(_MovingBox* box, ColNodeArr& arr, int flags);

// The deepest box point inside the world at the current pose: 1 with its
// contact (point, normal, other body) in the query and its depth (0 or
// more) in *depth; 0 when every box point is free.
int findDeepestPenetration(_MovingBox* box, NodeQuery& query, float* depth);
