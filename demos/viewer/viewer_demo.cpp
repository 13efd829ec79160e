// The player's viewer on the flat test world, headless: the up arrow drives
// the truck along the road and the down arrow stops it; V shows it from
// outside, 11.5 behind; rolled over beside the road it is put back on the
// road by the jump to an event. Prints the run and answers 1 when
// something is not as it should be.
//
//   rovan_viewer_demo
#include <cmath>
#include <cstdio>

#include "viewer/chase_camera.h"
#include "demos/viewer/viewer_world.h"
#include "viewer/viewer_camera.h"

namespace {

constexpr int kUp = 0x26, kDown = 0x28;

bool check(bool ok, const char* what) {
    std::printf("  %-52s %s\n", what, ok ? "ok" : "NOT AS IT SHOULD BE");
    return ok;
}

}  // namespace

int main() {
    viewerdemo::ViewerWorld w;
    _Vehicle* truck = w.car(2, 0);
    w.viewer->attach_vehicle(truck);
    _Car_V& m = *truck->physicalModel();
    m.cmd.engineRequest = 1;
    w.frames(truck, 1.0);
    const qvVector start = truck->getM().row[3];
    bool ok = true;

    w.key(kUp, true);
    w.frames(truck, 4.0);
    const float top = length(truck->V);
    std::printf("up arrow for 4 s: %.1f m/s, %.1f m along the road\n", top, truck->getM().row[3].y - start.y);
    ok &= check(top > 2.0f, "the up arrow drives the truck");
    w.key(kUp, false);
    w.key(kDown, true);
    w.frames(truck, 10.0);
    w.key(kDown, false);
    std::printf("down arrow for 10 s: %.2f m/s\n", length(truck->V));
    ok &= check(length(truck->V) < 0.3f, "the down arrow stops it");

    w.key('V', true);
    w.frames(truck, 0.02);
    w.key('V', false);
    w.frames(truck, 1.0);
    const qvMatrix& M = truck->getM();
    const qvVector lookAt = vehicleCameraPoint(truck, M);
    const float behind = std::hypot(cameraMatrix.row[3].x - lookAt.x, cameraMatrix.row[3].y - lookAt.y);
    std::printf("outside view: the camera %.2f behind the truck, in %s\n", behind, roomName);
    ok &= check(w.viewer->outside_mode == 1 && std::fabs(behind - 11.5f) < 0.05f,
                "V moves the camera 11.5 behind");

    truck->place(w.scene.room, multiplyMatrix(rotationY(3.1f), translationMatrix(9, 40, 2)), 0);
    const int jumped = w.viewer->jump_to_event(1);
    const qvMatrix& J = truck->getM();
    std::printf("rolled over beside the road, jump_to_event(1) = %d: at (%.1f, %.1f, %.1f), up %.2f\n",
                jumped, J.row[3].x, J.row[3].y, J.row[3].z, J.row[2].z);
    ok &= check(jumped == 1 && J.row[2].z > 0.99f && length(truck->V) < 1e-3f,
                "the jump puts it back on the road");
    w.frames(truck, 1.0);
    ok &= check(length(truck->V) < 0.5f, "and it stays at rest there");
    std::printf("%s\n", ok ? "demo ok" : "demo FAILED");
    return ok ? 0 : 1;
}
