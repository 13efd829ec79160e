// The world's camera.
#include "testkit/world_camera.h"

namespace testkit {

// The record refers to the space by name, so both calls use the same constant.
void addWorldCamera(B3dWriter& scene, const std::string& module, const std::string& room) {
    scene.add(b3d::space(kWorldCameraSpace));
    scene.camera(kWorldCameraName, kWorldCameraSpace, module + ":" + room);
}

}  // namespace testkit
