// Helpers of the move step that the box-shaped bodies share: the contact of
// two moving bodies, a segment test of a tried matrix, the relative motion
// between two matrices, and the collision points that lie on a contact
// plane. The step itself is the moving item's `Move` (move_step.cpp).
#pragma once

#include "engine/math.h"

class _MovingItem;
struct NodeQuery;

// A contact of `item` with another moving body found by its try: the
// bodies exchange an impulse and the hit is handed to the other body's host.
// A partner that is neither a sphere nor a box is answered as a wall.
void itemContact(_MovingItem* item, const NodeQuery& contact, int restry, float ts);

// The segment from the body's current position to the tried matrix's,
// against its room. 0 free; 1 a hit (ts lowered to the free fraction); 2 a
// hit with no length to measure (ts 0). depth: the end's depth below the
// hit plane.
int segmentStepQuery(_MovingItem* item, const qvMatrix& matrix, float* ts, float* depth, NodeQuery& query);

// The motion from oldM to newM: the displacement of the position and the
// rotation in the body frame as a rotation vector (angle × axis, for the
// small rotations of one step).
void relativeMotion(const qvMatrix& newM, const qvMatrix& oldM, const qvMatrix& oldInvM,
                    qvVector* displacement, qvVector* angles);

// The body's active collision points under `matrix` that lie less than
// 0.001 above the plane (point, normal): their count; flags[i] 1 for each,
// dists[i] its height (1 for the points that are not active); minDist the
// least height, at most 1.
int countPointsBelow(_MovingItem* item, const qvMatrix& matrix, const qvVector& point, const qvVector& normal,
                     float* minDist, int* flags, float* dists);
// The same against the plane of the body's last contact, for a box; 0 for
// other shapes.
int countBoxPointsBelowContact(_MovingItem* item, const qvMatrix& matrix, float* minDist, float* dists);
