// A world module for the system view, in the files the loader reads
// ("<name>.b3d" and "<name>.res"): one room "room_<name>", a square yard
// with a floor and four walls drawn in colours and solid to the camera, and
// a camera "camera" on the space "camera_space" standing in the middle of
// the yard at eye height, looking along +y. The sample world's "yd" is made
// with it.
#pragma once

#include <string>

namespace testkit {

// Half the yard's side, the walls' height and the camera's start.
constexpr float kYardHalfSide = 20.0f;
constexpr float kYardWallHeight = 6.0f;
constexpr float kYardEyeHeight = 1.7f;

std::string yardRoom(const std::string& module);
// Writes the two files into `folder`; false when one cannot be written.
bool writeWalledYard(const std::string& folder, const std::string& module = "yd");

}  // namespace testkit
