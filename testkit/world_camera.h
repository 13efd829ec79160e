// The world's camera: the camera record of the common module, which the
// game's world view takes as its camera when a world begins. The player's
// viewer places it every frame, and the world's streaming triggers are
// walked at its place.
#pragma once

#include <string>

#include "testkit/b3d_writer.h"

namespace testkit {

constexpr const char* kWorldCameraName = "world_camera";
constexpr const char* kWorldCameraSpace = "world_camera_space";

// Adds the camera's space and its record to `scene`. The record names the
// room it starts in as "<module>:<room>" rather than linking a room, so the
// camera begins in no room and the world gets its background loader.
void addWorldCamera(B3dWriter& scene, const std::string& module, const std::string& room);

}  // namespace testkit
