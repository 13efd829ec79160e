// The speed cameras' signs on the sample world's land.
#include "testkit/sample_speed_cameras.h"

#include "testkit/sample_land_textures.h"
#include "testkit/sim_world.h"

namespace testkit {

namespace {

constexpr float kSignWidth = 4, kSignHeight = 4, kSignLift = 2.2f;
// From the road's middle to the sign's: beyond the lane, its verge and
// the street lamps' posts (5 m out), so that a post before it stands
// clear of it.
constexpr double kSignAside = 10;

// A board at (x, y) facing the drivers who come along (dx, dy), on two
// posts.
void cameraSign(LandMesh& mesh, double x, double y, double dx, double dy, int32_t material) {
    const Vec3 facing{static_cast<float>(-dx), static_cast<float>(-dy), 0};
    mesh.signOnPosts(x, y, facing, kSignWidth, kSignHeight, kSignLift, material, kLandMetal);
}

}  // namespace

void addSampleSpeedCameraSigns(LandMesh& mesh) {
    // The main road's camera watches the trucks driving east: its sign on
    // their right, the south verge.
    cameraSign(mesh, kSimMainCameraX - kSpeedCameraSignAhead, -kSignAside, 1, 0, kLandSignSpeedCameraMain);
    // The camera south of Town AA watches the trucks driving south: its sign
    // on their right, the west verge, past the guarded place's warning ring.
    cameraSign(mesh, -kSignAside, kSimSpeedCameraY + kSpeedCameraSignAhead / 2, 0, -1,
               kLandSignSpeedCameraSouth);
}

}  // namespace testkit
