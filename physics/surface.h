// The surfaces under a vehicle's wheels: the friction and rolling-resistance
// tables by surface kind, the wall record of object hits that carry none,
// and the spike-strip test of a wheel's path.
//
// Surface kinds by their treatment: 1 and 5 asphalt-like with small bumps,
// 2 larger bumps, 3 none, 4 and 7 water with coarse bumps and a wading
// drag, 9 like them but finer and dry, 6, 10 and 11 ruts, 8 a surface that
// pushes, 12 walls, 13 spike strips. A record of a kind outside 0..13 is no
// surface record.
#pragma once

#include "engine/math.h"
#include "physics/hit_records.h"

struct NodeQuery;
struct TagRecord;

constexpr int kSurfaceKinds = 14;
constexpr int kSurfaceTyreLevels = 3;
constexpr int kSurfaceWall = 12;
constexpr int kSurfaceSpikes = 13;

// The friction coefficient of tyre upgrade level `level` (0..2) on surface
// `kind` (0..13); 0 outside the tables.
float surfaceFriction(int level, int kind);
// The rolling-resistance weights on |rollCos| (A) and |slipSine| (B).
float surfaceRollWeightA(int kind);
float surfaceRollWeightB(int kind);

// The record of a query's hit when it is a surface record (a record of
// kind 0..13); false otherwise.
bool surfaceOfQuery(const NodeQuery& query, SurfaceRecord& record);

// What an object hit without a record of its own stands for: a wall (type
// 1, kind 12, no parameters).
TagRecord* defaultWallRecord();

// 1 when the segment a–b touches the rectangle r (four corners in order),
// seen from above: an end inside it or the segment crossing one of its edges.
int segmentTouchesRect(const qvVector r[4], const qvVector& a, const qvVector& b);
