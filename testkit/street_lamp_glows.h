// The static glows of the sample world's street lamps: a switch per
// burning head whose first child is a "$$StaticGlow" callback node and
// whose second is the head's halo. Drawn in the scene pass, the callback
// hands the switch to the twins collector, whose twin draws the halo late,
// in depth order with the other lit things.
#pragma once

#include <string>

#include "testkit/b3d_writer.h"

namespace testkit {

// The prefix of the glow switches' names, "<prefix><n>".
inline constexpr const char* kStreetLampGlowPrefix = "lamp_glow_";

// The glow switch of the lamp head centred at `head`, numbered `n`, its
// halo of `material` (a module material index) round the head.
B3dNode streetLampGlow(int n, Vec3 head, int material);

}  // namespace testkit
