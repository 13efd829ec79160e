// The street lamps' static glows: the halo is three crossed discs round
// the head (two upright, one level), so that it shows from every side
// without turning to the camera.
#include "testkit/street_lamp_glows.h"

#include <cmath>
#include <vector>

#include "testkit/land_mesh.h"

namespace testkit {

namespace {

constexpr float kHaloRadius = 0.7f;
constexpr int kHaloSides = 8;

// A disc of the halo in the plane spanned by the unit vectors a and b,
// shown on both sides.
void haloDisc(LandMesh& mesh, Vec3 head, Vec3 a, Vec3 b, int material) {
    std::vector<LandCorner> corners;
    for (int k = 0; k < kHaloSides; ++k) {
        const float t = 6.2831853f * static_cast<float>(k) / kHaloSides;
        const float c = std::cos(t), s = std::sin(t);
        corners.push_back(
            {{head.x + kHaloRadius * (c * a.x + s * b.x), head.y + kHaloRadius * (c * a.y + s * b.y),
              head.z + kHaloRadius * (c * a.z + s * b.z)},
             0.5f + 0.5f * c,
             0.5f + 0.5f * s});
    }
    mesh.face(material, corners);
    std::vector<LandCorner> back(corners.rbegin(), corners.rend());
    mesh.face(material, back);
}

}  // namespace

B3dNode streetLampGlow(int n, Vec3 head, int material) {
    const std::string name = kStreetLampGlowPrefix + std::to_string(n);
    const Sphere around{head, kHaloRadius};
    // Child 0, drawn in the scene pass: only the callback that makes the
    // twin. Child 1, drawn by the twin: the halo.
    B3dNode glow = b3d::caseNode(name, 2, 0, around);
    glow.add(b3d::callback(name + "_cb", "", "$$StaticGlow", {}, around), 0);
    LandMesh halo(name + "_halo");
    haloDisc(halo, head, {1, 0, 0}, {0, 0, 1}, material);
    haloDisc(halo, head, {0, 1, 0}, {0, 0, 1}, material);
    haloDisc(halo, head, {1, 0, 0}, {0, 1, 0}, material);
    // The twin draws in the foreground, where no lamp of the world shines:
    // two lamps of its own light the halo's faces from both sides.
    LampSpec front;
    front.kind = 1;
    front.direction = {-0.577f, -0.577f, -0.577f};
    front.intensity = 1.7f;
    LampSpec back = front;
    back.direction = {0.577f, 0.577f, 0.577f};
    B3dNode shown = b3d::lamp(name + "_front", front);
    B3dNode behind = b3d::lamp(name + "_back", back);
    for (B3dNode& node : halo.nodes()) behind.add(std::move(node));
    shown.add(std::move(behind));
    glow.add(std::move(shown), 1);
    return glow;
}

}  // namespace testkit
