// A fixture shared by the collision tests: a polygon set of one square,
// level at height z, reaching `half` from the origin along x and y.
#pragma once

#include <memory>

#include "render/collision_shape.h"

inline CollisionShape squareShape(float z, float half = 1) {
    CollisionShape s(skPolygonSet);
    s.count = 1;
    s.polygons = std::make_unique<PolygonRecord[]>(1);
    PolygonRecord& p = s.polygons[0];
    p.vertexCount = 4;
    p.vertices = std::make_unique<qvVector[]>(4);
    p.vertices[0] = {-half, -half, z};
    p.vertices[1] = {half, -half, z};
    p.vertices[2] = {half, half, z};
    p.vertices[3] = {-half, half, z};
    p.finish();
    return s;
}
