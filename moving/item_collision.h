// The impulse answers that the move step gives to a contact of a moving
// item: a point mass bouncing off a wall, a ball rolling and bouncing on a
// surface, a rigid body hitting a fixed surface while sticking or sliding,
// and two moving bodies hitting each other. Each computes new velocities
// and hands them to the body's set_V and set_iW, whose checks stop the
// program on absurd values. Only perform_wall_collision changes a matrix:
// the one it is given.
//
// The answers read the body as the collision saw it: `outM` (the matrix at
// the time of impact), `out.mass`, `out.inertia`, `out.innerRadius`, the
// velocities, and its coefficients `wallRestitution` and `wallFriction`.
// A body whose `out.inertia` has a zero axis (a plain item) answers as a
// point mass.
#pragma once

#include "engine/math.h"

class _MovingItem;
struct NodeQuery;

// The restitution of two moving bodies.
constexpr float kItemRestitution = 0.5f;

// A point mass off a wall: the normal part of the velocity leaves the
// surface scaled by the restitution, the tangential part stays; `matrix`
// becomes outM standing off the surface by the query radius plus 0.001.
void perform_wall_collision(_MovingItem* item, const NodeQuery& contact, qvMatrix& matrix);
// A ball on a surface: it rolls (its spin follows its sliding speed after a
// friction loss) or, when the loss eats the sliding, bounces straight.
void perform_bwc(_MovingItem* item, const NodeQuery& contact, const qvMatrix& matrix);
// A rigid body against a fixed surface, the contact point sticking.
void perform_mi_wall_rough_collision(_MovingItem* item, const qvVector& point, const qvVector& normal);
// A rigid body against a fixed surface, sliding with friction.
void perform_mi_wall_smooth_collision(_MovingItem* item, const qvVector& point, const qvVector& normal);
// Two moving bodies: body 1 leaves the contact along its normal, body 2
// against it; the new energy may exceed the old by at most 1 %.
void item_item_col(_MovingItem* item1, const NodeQuery& contact, _MovingItem* item2);
