// Convex hulls of small point sets (a vehicle's or roadside object's corner
// marks), as outward planes, and their writing as the "CollisionPlane%d"
// keys the tech readers expect.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// A hull face: unit outward normal n and constant d, with n.p + d = 0 on the
// face and n.p + d > 0 outside.
struct HullPlane {
    float nx = 0, ny = 0, nz = 0, d = 0;
};

constexpr size_t kMaxHullPlanes = 20;

// The faces of the convex hull of `count` points (x, y, z each), coplanar
// facets merged. Empty when there are fewer than four points or they do not
// span a volume.
std::vector<HullPlane> convexHullPlanes(const float* xyz, size_t count);

// Writes the hull of the points into [section] of the profile file as
// "CollisionPlane0" ... (at most 20, the largest faces first when the hull
// has more; "%f %f %f %f": nx ny nz d) and removes plane keys left from an
// earlier, larger hull. The number of planes written; 0 (and no keys) when
// the points span no volume; -1 when the file cannot be written.
int writeHullPlanes(const float* xyz, size_t count, const std::string& file, const std::string& section);

}  // namespace platform
