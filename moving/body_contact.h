// Contact tests between moving bodies at given poses, without moving them:
// whether a point lies inside a box and where it leaves it, whether a
// segment enters a box, whether two bodies touch (box with box, sphere with
// sphere, box with sphere), and which neighbour a box overlaps. The box
// collision of a sub-step uses the point and segment tests; the vehicles
// and the viewer use the body tests before they place or couple a vehicle.
#pragma once

#include "engine/math.h"

class _MovingBox;
class _MovingItem;
struct NodeQuery;

// 1 when the world point lies within `tol` inside every collision plane of
// the box: the query then holds the contact on the plane the point is
// nearest to leaving (moved `tol` outwards), its normal, the box as other
// body and the box's inverse as frame. A box without planes has no inside
// (0, with one warning).
int checkPMBintersection(const qvVector& X, _MovingBox* box, NodeQuery& query, float tol);
// 1 with the contact in the query when the segment A → B enters the box.
int segmentBoxContact(const qvVector& A, const qvVector& B, _MovingBox* box, NodeQuery& query, float tol);

// 1 when A (at MA, inverse IMA) and B (at MB, IMB) touch, by their shapes.
// For boxes *s is a signed separation: negative inside, else the least
// distance a point lies outside the other body.
int collideBodies(_MovingItem* A, const qvMatrix& MA, const qvMatrix& IMA, _MovingItem* B, const qvMatrix& MB,
                  const qvMatrix& IMB, float* s);
// B where it stands now; 0 when either is null.
int collideBodiesNow(_MovingItem* A, const qvMatrix& MA, const qvMatrix& IMA, _MovingItem* B, float* s);
// Nonzero when the two bodies collide where both stand now; 0 when either
// is null.
int boxesOverlap(_MovingItem* A, _MovingItem* B);
int boxBoxContact(_MovingBox* A, const qvMatrix& MA, const qvMatrix& IMA, _MovingBox* B, const qvMatrix& MB,
                  const qvMatrix& IMB, float* s);
int boxBoxContactNow(_MovingBox* A, _MovingBox* B, float* s);
// *s is not written.
int sphereSphereContact(_MovingItem* A, const qvMatrix& MA, const qvMatrix& IMA, _MovingItem* B,
                        const qvMatrix& MB, const qvMatrix& IMB, float* s);
int boxSphereContact(_MovingBox* box, const qvMatrix& M, const qvMatrix& IM, _MovingItem* sphere,
                     const qvMatrix& MS, const qvMatrix& IMS, float* s);
// The first neighbour the box (at its committed matrix) overlaps, or null.
_MovingItem* findOverlappingNeighbour(_MovingBox* box);
// 1 when the world point lies inside every plane of the box at its
// committed matrix (a box without planes contains every point).
int containsPoint(const _MovingBox* box, const qvVector& X);
