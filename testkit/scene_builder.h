// Worlds of clusters made in code, shaped as the world's scene files shape
// them, for every test of the physics that asks the scene graph: a cluster
// "room<suffix>" holds its road geometry "road<suffix>" and its object
// geometry "obj<suffix>"; each is a group whose collision proxy (a group of
// polygon shapes, each with its tag, asked in the order added) answers the
// solid queries for it. Road geometry may hold a "dynamical" child with its
// own proxy. Portals join clusters. Surface tags carry any kind and float
// parameters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

class qvNode;
class qvGroupNode;
class RoomNode;
class PortalNode;
class ShapeNode;

namespace testkit {

// A tag as the ground contact reads it: code 1 is a road surface of the
// given kind; its words are the float parameters.
struct SurfaceTag {
    int kind = 1;
    std::vector<float> params;
    int code = 1;
};

// A polygon shape (a convex polygon, corners in order) with its tag, for a
// proxy of the caller's own.
ShapeNode* makePolygonShape(const std::vector<qvVector>& corners, const SurfaceTag& tag = {});

class SceneBuilder {
public:
    // Also makes the scene graph's query statistics read a fixed clock, so
    // that no test waits for the game clock's calibration. Entering and
    // leaving a world empties the collision queries' caches.
    SceneBuilder();
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // A new top-level cluster named as given (normally "room" + a suffix).
    RoomNode* cluster(const std::string& name);

    // The cluster's geometry groups, made on first use with the names the
    // naming rule gives ("road"/"obj" + the name from its fifth character).
    qvGroupNode* road(RoomNode* cluster);
    qvGroupNode* objects(RoomNode* cluster);
    // The "dynamical" child of the cluster's road geometry.
    qvGroupNode* dynamical(RoomNode* cluster);

    // A convex polygon (corners in order) added to the proxy of a geometry
    // group, with its tag.
    ShapeNode* addPolygon(qvGroupNode* geometry, const std::vector<qvVector>& corners,
                          const SurfaceTag& tag = {});
    // A level square of the given half size around (x, y) at height z.
    ShapeNode* addSquare(qvGroupNode* geometry, float x, float y, float z, float half,
                         const SurfaceTag& tag = {});
    // An upright wall in the plane x = `x`, from y0 to y1 and z0 to z1.
    ShapeNode* addWallX(qvGroupNode* geometry, float x, float y0, float y1, float z0, float z1,
                        const SurfaceTag& tag = {12, {}});

    // A portal of `from` into `to`, crossed from its back to its front: an
    // upright rectangle between the corners a and b (a.z != b.z).
    PortalNode* addPortal(RoomNode* from, RoomNode* to, const qvVector& a, const qvVector& b);

private:
    qvGroupNode* geometry(RoomNode* cluster, const char* prefix);
    qvGroupNode* proxyOf(qvGroupNode* geometry);

    std::vector<std::unique_ptr<RoomNode>> clusters_;
};

}  // namespace testkit
