// Rooms of vertex pools with triangle meshes.
#include "testkit/pool_room_scene.h"

#include <string>
#include <utility>
#include <vector>

namespace testkit {

namespace {

// Builds a scene whose size follows from the room count and these constants. Materials are
// declared first; then each mesh is added to its pool, each pool to its room and each room to the
// scene, so a node is complete before it is moved into its parent.
constexpr int kPoolsPerRoom = 10;
constexpr int kGridSide = 20;
constexpr int kTriangles = 600;

}  // namespace

B3dWriter poolRoomScene(int rooms, int materials) {
    B3dWriter scene;
    for (int m = 0; m < materials; ++m) {
        std::string name = "m";
        name += std::to_string(m);
        scene.material(name);
    }
    for (int r = 0; r < rooms; ++r) {
        B3dNode room = b3d::room("room" + std::to_string(r));
        for (int p = 0; p < kPoolsPerRoom; ++p) {
            const std::string suffix = std::to_string(r) + "_" + std::to_string(p);
            std::vector<Vec3> vertices;
            for (int i = 0; i < kGridSide * kGridSide; ++i)
                vertices.push_back({float(i % kGridSide), float(i / kGridSide), float(p)});
            B3dNode pool = b3d::vertexPool("pool" + suffix, vertices);
            // Triangles between neighbouring grid points, the last row left out.
            const int corners = kGridSide * (kGridSide - 1);
            std::vector<FaceSpec> faces;
            // With 380 corners the highest index is 379 + 20 = 399, the last vertex. Triangles
            // from i = 380 on reuse the first corners. Without materials the index is 0, which
            // avoids a modulo by zero.
            for (int i = 0; i < kTriangles; ++i)
                faces.push_back({{i % corners, i % corners + 1, i % corners + kGridSide},
                                 materials > 0 ? (r * kPoolsPerRoom + p + i) % materials : 0});
            pool.add(b3d::mesh("mesh" + suffix, faces));
            room.add(std::move(pool));
        }
        scene.add(std::move(room));
    }
    return scene;
}

}  // namespace testkit
