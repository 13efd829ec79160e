// LampSpheres: the light spheres the vehicle lamps that are on leave each
// frame (at most 10), which light the trees near them.
#pragma once

#include <cstdint>

#include "engine/math.h"

inline constexpr int kLampSphereCapacity = 10;
// The light one sphere gives at full strength.
inline constexpr float kLampSphereLight = 0.3f;

struct LampSphere {
    qvVector centre;
    float radius = 0;
};

class LampSpheres {
public:
    // Empties the list when a new frame begins.
    void beginFrame(int32_t frame);
    // Keeps the sphere while fewer than 10 are held; later ones are ignored.
    void add(const LampSphere& sphere);
    // The lamp light at a point in [0, 1]: 0.3 for each sphere whose centre
    // lies horizontally within about 0.87 of its radius, fading to nothing
    // at the radius.
    float lightAt(const qvVector& point) const;

    int count() const { return count_; }

private:
    LampSphere spheres_[kLampSphereCapacity];
    int count_ = 0;
    int32_t frame_ = 0;
};

// The shared list while trees are set up (null otherwise).
LampSpheres* getLampSpheres();
// Makes the shared list when there is none; drops it.
void createLampSpheres();
void releaseLampSpheres();
