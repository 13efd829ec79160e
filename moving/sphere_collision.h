// What a body that moves as a sphere hits on its way from its current pose
// to a tried one: roads, then its neighbouring bodies, then scene objects,
// then the sharp objects of roadside things. The first that hits decides,
// and the free fraction of the motion is lowered to the contact.
#pragma once

#include "engine/math.h"

class _MovingItem;
struct ColNodeArr;
struct NodeQuery;

// Answers of sphereCollision.
constexpr int kSphereFree = 0;
constexpr int kSphereRoad = 1;
constexpr int kSphereItem = 2;
constexpr int kSphereObject = 3;
constexpr int kSphereSharp = 4;

// For bodies of shape 1 or 2; the query takes the contact (world frame),
// *ts is multiplied by the free share of the motion (0 when the motion has
// no length), *depth is the tried pose's depth behind the contact.
int sphereCollision(_MovingItem* item, const qvMatrix& tried, float* ts, float* depth, NodeQuery& query,
                    int flags);
// The segment start → end of the body against its neighbours' nodes (or
// the sphere of a box that moves as a ball), slot by slot up to the first
// empty one. Non-zero (bit 1) on a hit, the query filled.
int collideNeighbours(_MovingItem* item, const qvVector& start, const qvVector& end, const qvMatrix& tried,
                      NodeQuery& query);
// The sharp objects near the tried pose: the paths of their points
// relative to the body, appended to the array. The number of contacts;
// negative when an event was handed to the body.
int collideSharpObjects(_MovingItem* item, const qvMatrix& tried, ColNodeArr& arr);
// One sharp point's (sphere's) path start → end against the body at its
// current pose; always appends an entry. 1 on a contact.
int try_SharpPoint_col_Node_arr(const qvVector& start, const qvVector& end, ColNodeArr& arr,
                                _MovingItem* item);
int try_SharpSphere_col_Node_arr(const qvVector& start, const qvVector& end, float radius, ColNodeArr& arr,
                                 _MovingItem* item);
