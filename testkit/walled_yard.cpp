// The walled yard module of the system view's fixtures and the sample world.
#include "testkit/walled_yard.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "testkit/b3d_writer.h"
#include "testkit/picture_writer.h"
#include "testkit/resource_map_writer.h"

namespace testkit {

namespace {

// Entries of the world colour table the yard draws with: every wall is
// painted alike, so that what tells them apart is the light.
constexpr int kFloorColour = 1;
constexpr int kFloorTiles = 8;
constexpr int kWallColour = 2;

// The yard's sun, low in the south-west, and its share of the light: a
// face's constant intensity is the ambient part and the sun's part as the
// face turns towards it.
constexpr Vec3 kTowardsSun = {-0.5f, -0.7f, 0.5f};
constexpr float kAmbient = 0.45f, kSunShare = 0.55f;

float length(Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float sunlit(Vec3 normal) {
    const float l = length(kTowardsSun) * length(normal);
    if (l <= 0) return kAmbient;
    const float facing = (normal.x * kTowardsSun.x + normal.y * kTowardsSun.y + normal.z * kTowardsSun.z) / l;
    return kAmbient + kSunShare * std::max(facing, 0.0f);
}

}  // namespace

std::string yardRoom(const std::string& module) {
    return "room_" + module;
}

bool writeWalledYard(const std::string& folder, const std::string& module) {
    const float s = kYardHalfSide, h = kYardWallHeight;
    B3dWriter scene;
    scene.material("floor");
    for (int i = 0; i < 4; ++i) scene.material("wall" + std::to_string(i));

    // Corners of the walls at the floor (0..3) and at the top (4..7), then
    // a grid of floor tiles, so that the tiles far from the camera stand
    // wholly in front of it.
    std::vector<Vec3> vertices = {{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0},
                                  {-s, -s, h}, {s, -s, h}, {s, s, h}, {-s, s, h}};
    std::vector<FaceSpec> faces;
    // Each face in both windings, so that it shows from either side.
    // Format 1: no normals, lit by the face's constant intensity, which the
    // sun gives each winding by the side it shows (its corners run
    // counter-clockwise seen from that side).
    auto both = [&](std::vector<int32_t> ix, int material) {
        const Vec3 a = vertices[ix[0]], b = vertices[ix[1]], c = vertices[ix[2]];
        const Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
        const Vec3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        faces.push_back({ix, material, 1, -1, sunlit(n)});
        faces.push_back({{ix[3], ix[2], ix[1], ix[0]}, material, 1, -1, sunlit({-n.x, -n.y, -n.z})});
    };
    const int first = static_cast<int>(vertices.size());
    for (int j = 0; j <= kFloorTiles; ++j)
        for (int i = 0; i <= kFloorTiles; ++i)
            vertices.push_back({-s + 2 * s * i / kFloorTiles, -s + 2 * s * j / kFloorTiles, 0});
    for (int j = 0; j < kFloorTiles; ++j)
        for (int i = 0; i < kFloorTiles; ++i) {
            const int a = first + j * (kFloorTiles + 1) + i;
            both({a, a + 1, a + kFloorTiles + 2, a + kFloorTiles + 1}, 0);
        }
    both({0, 1, 5, 4}, 1);  // south, y = -s
    both({1, 2, 6, 5}, 2);  // east, x = s
    both({2, 3, 7, 6}, 3);  // north, y = s
    both({3, 0, 4, 7}, 4);  // west, x = -s
    B3dNode pool = b3d::vertexPool("pool_" + module, vertices);
    pool.add(b3d::mesh("yard_" + module, faces));

    B3dNode room = b3d::room(yardRoom(module));
    room.add(std::move(pool));
    // The walls' faces look into the yard. Collision geometry is a proxy:
    // the walls' group answers queries through it.
    B3dNode proxy = b3d::group("walls_proxy_" + module);
    proxy.add(b3d::polygonShape("wall_shape_" + module,
                                {{{-s, -s, h}, {s, -s, h}, {s, -s, 0}, {-s, -s, 0}},
                                 {{s, -s, h}, {s, s, h}, {s, s, 0}, {s, -s, 0}},
                                 {{s, s, h}, {-s, s, h}, {-s, s, 0}, {s, s, 0}},
                                 {{-s, s, h}, {-s, -s, h}, {-s, -s, 0}, {-s, s, 0}}},
                                {1, 0, {}}));
    B3dNode walls = b3d::group("walls_" + module, {}, "walls_proxy_" + module);
    walls.add(std::move(proxy));
    room.add(std::move(walls));
    scene.add(std::move(room));
    Matrix43 start;
    start.row[3] = {0, 0, kYardEyeHeight};
    scene.add(b3d::space("camera_space", start));
    scene.camera("camera", "camera_space", yardRoom(module));
    if (!scene.write(folder + "/" + module + ".b3d")) return false;

    ResourceMapWriter map;
    map.section("PALETTEFILES", {fileEntry(module + ".plm", worldPlmFile())});
    // "col" counts the palette's entries from 1.
    auto colour = [](int index) { return "col " + std::to_string(index + 1); };
    std::vector<std::pair<std::string, std::string>> materials = {{"floor", colour(kFloorColour)}};
    for (int i = 0; i < 4; ++i) materials.push_back({"wall" + std::to_string(i), colour(kWallColour)});
    map.materials(materials);
    return map.writeBinary(folder + "/" + module + ".res");
}

}  // namespace testkit
