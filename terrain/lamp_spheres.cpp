// The lamp spheres and their light.
#include "terrain/lamp_spheres.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<LampSpheres>& shared() {
    static std::unique_ptr<LampSpheres> spheres;
    return spheres;
}

}  // namespace

void LampSpheres::beginFrame(int32_t frame) {
    // Repeated calls with one frame number keep the spheres already added.
    if (frame == frame_) return;
    count_ = 0;
    frame_ = frame;
}

void LampSpheres::add(const LampSphere& sphere) {
    if (count_ < kLampSphereCapacity) spheres_[count_++] = sphere;
}

float LampSpheres::lightAt(const qvVector& point) const {
    float light = 0;
    for (int i = 0; i < count_; ++i) {
        const LampSphere& s = spheres_[i];
        const float q2 =
            (point.x - s.centre.x) * (point.x - s.centre.x) + (point.y - s.centre.y) * (point.y - s.centre.y);
        const float r2 = s.radius * s.radius;
        // Skipping a zero radius also keeps the division below from dividing by zero.
        if (r2 <= 0 || q2 > r2) continue;
        // Full strength holds while q2 is at most three quarters of r2. With radius 10, a point 9
        // away gets (100 - 81) / 25 = 0.76 of 0.3, about 0.23.
        light += kLampSphereLight * std::min(1.0f, (r2 - q2) / (0.25f * r2));
    }
    // Four spheres at full strength would add up to 1.2.
    return std::min(light, 1.0f);
}

LampSpheres* getLampSpheres() {
    return shared().get();
}

void createLampSpheres() {
    if (!shared()) shared() = std::make_unique<LampSpheres>();
}

void releaseLampSpheres() {
    shared().reset();
}
