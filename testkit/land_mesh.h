// Collects textured faces of a landscape (ground, roads, boxes of houses,
// trees) into vertex pools with their meshes, and the polygons the wheels
// stand on into collision shapes. Every face has vertices of its own, so
// each corner carries its own texture coordinates. Faces are kept in tiles
// of the ground by their first corner, a pool per tile, so that the view
// draws only the tiles within its reach; a pool is cut before it grows
// past what one draw call indexes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testkit/b3d_writer.h"

namespace testkit {

struct LandCorner {
    Vec3 position;
    float u = 0, v = 0;
};

class LandMesh {
public:
    // Node names begin with `stem`.
    explicit LandMesh(std::string stem) : stem_(std::move(stem)) {}

    // A face of `material` (the module's material index), its corners
    // counter-clockwise seen from the side it shows.
    void face(int32_t material, const std::vector<LandCorner>& corners);
    // A box standing on `base` (its floor's centre), `size` wide along x,
    // deep along y and high, turned by `yaw` radians about z; walls of
    // `wall` with the texture once per `tile` metres, the top of `roof`.
    void box(Vec3 base, Vec3 size, float yaw, int32_t wall, int32_t roof, float tile = 4.0f);
    // A pyramid of `sides` faces over a regular polygon of radius r at
    // `base`, its tip `height` above; faces alternate between two
    // materials so that its sides read apart.
    void pyramid(Vec3 base, float radius, float height, int sides, int32_t light, int32_t dark);
    // A flat board facing along `facing` (a unit vector in the ground
    // plane), its lower edge's centre at `base`: the whole texture once,
    // shown on both sides.
    void board(Vec3 base, Vec3 facing, float width, float height, int32_t material);
    // A sign beside a road: a board as `board` whose lower edge stands
    // `lift` above the ground (at height `ground`) at (x, y), on two posts
    // of `post` `postInset` in from its sides.
    void signOnPosts(double x, double y, Vec3 facing, float width, float height, float lift, int32_t material,
                     int32_t post, float ground = 0, float postInset = 0.3f);

    // Faces added from now on lie over those added before (a road over the
    // ground): the meshes draw a layer's faces grouped by material, so that
    // the device changes texture as rarely as it can, but keep the layers in
    // the order they were added.
    void nextLayer() { ++layer_; }

    // The pools with their meshes.
    std::vector<B3dNode> nodes() const;
    size_t faceCount() const;

private:
    struct Part {
        std::vector<PoolVertex> vertices;
        std::vector<FaceSpec> faces;
        std::vector<int> layers;  // each face's layer
    };
    // A part's faces in drawing order: by layer, and inside a layer by
    // material in the order the materials first came.
    static std::vector<FaceSpec> drawingOrder(const Part& part);
    std::string stem_;
    int layer_ = 0;
    std::map<std::pair<int, int>, std::vector<Part>> tiles_;
};

// The collision polygons of ground the wheels stand on, as one shape of a
// surface kind.
B3dNode landGroundShape(const std::string& name, const std::vector<std::vector<Vec3>>& polygons,
                        int32_t surfaceKind);

}  // namespace testkit
