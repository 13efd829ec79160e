// The two-room scene, written face by face.
#include "testkit/two_rooms.h"

#include <string>
#include <utility>
#include <vector>

namespace testkit {

namespace {

// Quads of one mesh over one pool; each quad's corners are given
// anticlockwise as seen from the side it faces.
struct Quads {
    std::vector<PoolVertex> vertices;
    std::vector<FaceSpec> faces;

    void add(const Vec3 (&c)[4], int32_t material, bool lit, float uvScale = 0) {
        const auto first = static_cast<int32_t>(vertices.size());
        for (const Vec3& p : c) {
            PoolVertex v;
            v.position = p;
            v.u = p.x * uvScale;
            v.v = p.y * uvScale;
            vertices.push_back(v);
        }
        FaceSpec f;
        f.indices = {first, first + 1, first + 2, first + 3};
        f.material = material;
        // Lit faces carry their normals; the others a flat intensity.
        f.format = lit ? 0x30 : 0x1;
        f.value = 0.8f;
        if (lit) {
            const Vec3 a{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
            const Vec3 b{c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z};
            const Vec3 n{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
            f.normals.assign(4, n);
        }
        faces.push_back(f);
    }
    // A wall in the plane y = at, facing −y: x0..x1 by z0..z1.
    void across(float at, float x0, float x1, float z0, float z1, int32_t material) {
        add({{x0, at, z0}, {x1, at, z0}, {x1, at, z1}, {x0, at, z1}}, material, false);
    }
    // A wall in the plane x = at, facing +x (from the left) or −x.
    void along(float at, bool facingPlusX, float y0, float y1, float z0, float z1, int32_t material) {
        if (facingPlusX)
            add({{at, y0, z0}, {at, y1, z0}, {at, y1, z1}, {at, y0, z1}}, material, false);
        else
            add({{at, y1, z0}, {at, y0, z0}, {at, y0, z1}, {at, y1, z1}}, material, false);
    }
    B3dNode mesh(const std::string& name, int32_t mode, int32_t material) const {
        B3dNode pool = b3d::vertexPoolWithFormat(name + "-pool", 0, vertices);
        pool.add(b3d::meshWithMode(name, mode, material, faces));
        return pool;
    }
};

SpriteSpec bush() {
    SpriteSpec s;
    s.material = 4;
    s.corners = {-0.6f, 0, 0.6f, 0, 0.6f, 1.6f, -0.6f, 1.6f};
    return s;
}

}  // namespace

B3dWriter twoRoomScene() {
    using T = TwoRooms;
    B3dWriter w;
    for (const char* m : {"floor", "wall", "back", "tiles", "leaf"}) w.material(m);

    // The floor in cells of 2 × 2, lit by the lamp, its texture repeated
    // every 4.
    Quads floor;
    for (float x = -5; x < 5; x += 2)
        for (float y = T::kNear; y < 10; y += 2)
            floor.add({{x, y, 0}, {x + 2, y, 0}, {x + 2, y + 2, 0}, {x, y + 2, 0}}, 0, true, 0.25f);
    Quads walls;
    walls.across(10, -5, T::kDoorLeft, 0, 4, 1);
    walls.across(10, T::kDoorRight, 5, 0, 4, 1);
    walls.across(10, T::kDoorLeft, T::kDoorRight, T::kDoorTop, 4, 1);
    walls.along(-5, true, T::kNear, T::kMirrorNear, 0, 4, 1);
    walls.along(-5, true, T::kMirrorFar, 10, 0, 4, 1);
    walls.along(-5, true, T::kMirrorNear, T::kMirrorFar, 0, T::kMirrorLow, 1);
    walls.along(-5, true, T::kMirrorNear, T::kMirrorFar, T::kMirrorHigh, 4, 1);
    walls.along(5, false, T::kNear, 10, 0, 4, 1);

    LampSpec light;
    light.kind = 2;
    light.position = {0, 5, 3};
    light.attenuation[2] = 0.05f;
    B3dNode lamp = b3d::lamp("lamp", light);
    lamp.add(floor.mesh("floor", 1, 0));
    lamp.add(walls.mesh("walls", 2, 1));
    lamp.add(b3d::spriteSet("bush-right", {2.5f, 6, 0}, {bush()}));
    lamp.add(b3d::spriteSet("bush-left", {-2.5f, 8, 0}, {bush()}));
    lamp.add(b3d::portal("door", "first", {T::kDoorLeft, 10, 0}, {T::kDoorRight, 10, T::kDoorTop}));
    lamp.add(b3d::portal("mirror", "second", {-5, T::kMirrorNear, T::kMirrorLow},
                         {-5, T::kMirrorFar, T::kMirrorHigh}));
    B3dNode fog = b3d::env("fog", 0.35f, 8, 40, T::kFogColour);
    fog.add(std::move(lamp));
    B3dNode second = b3d::room("second");
    second.add(std::move(fog));

    Quads far;
    far.add({{-5, 10, 0}, {5, 10, 0}, {5, 20, 0}, {-5, 20, 0}}, 3, false);
    far.across(20, -5, 5, 0, 4, 2);
    B3dNode first = b3d::room("first");
    first.add(far.mesh("far", 2, 3));

    w.add(std::move(first));
    w.add(std::move(second));
    return w;
}

}  // namespace testkit
