// The collision of a moving box in one try of its move step: by its
// collision detail the segment test, the sphere collision, or (detail 3)
// its points swept against the world, against its neighbours in both
// directions and against sharp objects, gathered in one contact array from
// which the earliest contact is taken.
#pragma once

#include "engine/math.h"

class _MovingBox;
class _MovingItem;
struct ColNodeArr;
struct NodeQuery;

// Result bits of the box-point collision besides the low byte (3 world,
// 4 sharp object, 8 neighbour body, several may be set).
constexpr int kBoxHitWorld = 3;
constexpr int kBoxHitSharp = 4;
constexpr int kBoxHitNeighbour = 8;
constexpr int kBoxPointKind1 = 0x4000000;
constexpr int kBoxPointKind2 = 0x2000000;
constexpr int kBoxHitByNeighbour = 0x8000000;

// Detail 3: the earliest contact of the motion from the current matrix to
// `tried`; *ts is multiplied by its free share. 0 when the motion is free.
int boxPointCollision(_MovingBox* box, const qvMatrix& tried, float* ts, float* depth, NodeQuery& query,
                      int flags);
// The box's points against its neighbours (side +1) and their points, moved
// by the inverse of the box's motion, against the box (side −1). The number
// of contacts.
int collideBoxNeighbours(_MovingBox* box, const qvMatrix& tried, ColNodeArr& arr);
// The mover's active points from its current matrix to `moverTry` against
// the other body at its current matrix; `side` +1 when the mover is the box
// that moves, −1 when it is a neighbour seen from the box. The number of
// contacts; a contact beyond ±10000 stops the program with a report.
int try_box_node_arr(_MovingItem* mover, const qvMatrix& moverTry, ColNodeArr& arr, _MovingItem* other,
                     int side);
// 0 when the segment A → B surely passes the box by the x and y bounds of
// its points, else 1.
int boundsStraddle(const _MovingBox* box, const qvVector& A, const qvVector& B);
