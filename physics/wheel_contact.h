// The ground contact of one wheel of a physical vehicle: where the wheel
// meets the ground, the ground's normal there and the query record of the
// probe that found it.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "render/node_query.h"

struct WheelContact {
    qvVector point;            // world point of the contact
    qvVector normal{0, 0, 1};  // ground normal there
    int16_t onGround = 0;      // 1: the wheel has a ground plane
    // With onGround 1: the contact is extrapolated from the previous plane;
    // with onGround 0: a first hit has been seen (the wheel lands at the
    // next hit).
    int16_t extrapolated = 0;
    NodeQuery query;  // the last successful ground probe; its hit is in world axes
};
