// What the world vehicle reads of its physical model's state, in one place:
// the model keeps these as plain members under its own names.
#pragma once

#include "physics/car_v.h"

// The model lies overturned (tipped over, or deep in water): the vehicle
// then moves as a rigid box and its place is not a good one.
inline bool modelOverturned(const _Car_V& model) {
    return model.blockedFlag != 0;
}

// Wheel i of the model stands on its ground.
inline bool modelWheelTouches(const _Car_V& model, int i) {
    return i >= 0 && i < MAX_W && model.wheel[i].onGround != 0;
}
