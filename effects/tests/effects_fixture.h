// Shared by the effects' tests: hand-built ground shapes (a plane, a
// polygon set) and a world terrain written into a temporary folder, with
// contacts on each.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effects/trace_geometry.h"
#include "render/collision_shape.h"
#include "terrain/terrain.h"
#include "terrain/terrain_world.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"

namespace effects_test {

// The plane n·p + d = 0 as a shape.
inline CollisionShape planeShape(const qvVector& n, float d) {
    CollisionShape s(skHalfSpace);
    s.plane.n = n;
    s.plane.d = d;
    return s;
}

// A polygon set of one polygon per list of corners.
inline CollisionShape polygonShape(const std::vector<std::vector<qvVector>>& polygons) {
    CollisionShape s(skPolygonSet);
    s.count = static_cast<int>(polygons.size());
    s.polygons = std::make_unique<PolygonRecord[]>(polygons.size());
    for (size_t i = 0; i < polygons.size(); ++i) {
        PolygonRecord& p = s.polygons[i];
        p.vertexCount = static_cast<uint16_t>(polygons[i].size());
        p.vertices = std::make_unique<qvVector[]>(polygons[i].size());
        for (size_t k = 0; k < polygons[i].size(); ++k) p.vertices[k] = polygons[i][k];
        p.finish();
    }
    return s;
}

inline ContactInfo contactOn(const CollisionShape& shape, int kind, const qvVector& at, int polygon = 0,
                             const qvMatrix& placement = qvMatrix()) {
    ContactInfo c;
    c.position = at;
    c.normal = qvVector(0, 0, 1);
    c.kind = kind;
    c.shape = &shape;
    c.polygon = polygon;
    c.placement = placement;
    return c;
}

// The world's terrain on rolling height files, in a temporary folder.
class TerrainGround {
public:
    TerrainGround() : dir_(testkit::TempDir::Enter::No) {
        testkit::writeTerrainFiles(dir_.path(), [](int, int row, int column) {
            return static_cast<uint16_t>(20000 + 40 * row + 25 * column);
        });
        TerrainFile files[kTerrainFileCount];
        for (int k = 0; k < kTerrainFileCount; ++k) {
            files[k].path = dir_.path() + "/terrain" + std::to_string(k) + ".raw";
            files[k].stream = std::fopen(files[k].path.c_str(), "rb");
        }
        terrain = std::make_unique<Terrain>(qvVector(kWorldTerrainX, kWorldTerrainY, 0), kWorldTerrainSize,
                                            kWorldTerrainSize, files, kTerrainFileCount);
        for (TerrainFile& f : files)
            if (f.stream) std::fclose(f.stream);
    }

    ContactInfo contactAt(const qvVector& at) const {
        ContactInfo c;
        c.position = at;
        c.normal = qvVector(0, 0, 1);
        c.kind = kSurfaceTerrain;
        c.terrain = terrain.get();
        return c;
    }

    // A point well inside the square.
    static qvVector inside(float dx = 0, float dy = 0) { return qvVector(3500 + dx, -4400 + dy, 0); }

    std::unique_ptr<Terrain> terrain;

private:
    testkit::TempDir dir_;
};

}  // namespace effects_test
