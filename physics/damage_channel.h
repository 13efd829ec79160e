// The damage channels of a physical vehicle and the vehicle's state vector.
// Channels by index: 0 engine, 1 gear box, 2 steering pull (its sign the
// side), 3 + i the rim of wheel i, 11 + i a second, signed channel of wheel
// i (counted in totals and prices only), 19 + i the tyre of wheel i
// (1 = burst). A channel's continuous `value` (−1..1, 0..1 for the unsigned
// channels) gives its `level` = `maxLevel` × value truncated toward zero.
#pragma once

#include "physics/car_limits.h"

struct DamageChannel {
    int level = 0;
    int maxLevel = 1;
    int minLevel = 0;
    float value = 0.0f;
    float sensitivity = 0.0f;  // what one unit of impact adds to `value`

    // `level` from `value`.
    void updateLevel() { level = static_cast<int>(static_cast<float>(maxLevel) * value); }
};

enum DamageChannelIndex {
    DC_ENGINE = 0,
    DC_GEAR_BOX = 1,
    DC_STEERING = 2,
    DC_RIM = 3,     // + wheel
    DC_WHEEL = 11,  // + wheel
    DC_TYRE = 19,   // + wheel
};

// The 35 floats of a vehicle's state vector: the 27 channel values, the
// odometer and the states of the seven tech systems.
constexpr int kCarStateSize = MAX_CARV_DAMAGE + 1 + 7;

// The channels of a new vehicle: level and value 0, their maxima and
// sensitivities.
void initDamageChannels(DamageChannel damage[MAX_CARV_DAMAGE]);

// Damage of amount `a` to wheel i's rim, its signed channel and its tyre.
void wheelDamage(DamageChannel damage[MAX_CARV_DAMAGE], int wheel, float a);

// Zeroes 27 channel values; returns 27.
int clearDamageValues(float values[MAX_CARV_DAMAGE]);

// The state vector of a new vehicle; returns its size.
int _Car_V_reset_state(float state[kCarStateSize]);
