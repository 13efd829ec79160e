// Shared by the effects' tests: hand-built ground shapes (a plane, a
// polygon set), a world terrain written into a temporary folder, with
// contacts on each, and a weather that stands still at a chosen level.
#pragma once

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "effects/trace_geometry.h"
#include "effects/weather.h"
#include "render/collision_shape.h"
#include "terrain/terrain.h"
#include "terrain/terrain_world.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"
#include "weather_fixture.h"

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

// A weather task that never runs (its world never runs a frame): its
// level, wind and light stay as set. Needs the working folder to be a
// temporary one (it reads the weather file there).
class StillWeather {
public:
    StillWeather() {
        weather = new weatherandtime(&world, &view, "sun_", "moon_", "rain_", "fon_", "sky_");
        weather->fineShare = 0.5f;
        weather->swellAngle = 0;
    }
    // With an even share of fine weather the level is (1 − cos angle) / 2.
    void setLevel(double level) { weather->weatherAngle = std::acos(1 - 2 * level); }

    weather_test::SkyScene scene;  // the nodes the weather's sun glare needs
    weather_test::RecordingView view;
    NetSystemBase world;
    weatherandtime* weather;
};

}  // namespace effects_test
