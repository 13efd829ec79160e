// HeliControls: the three control channels of a police helicopter (turn,
// pitch, lift), each with an enable flag, key inputs, a ramp, a direction
// and an output; the goal point the steering turns toward; the body that
// owns the helicopter (ignored by its own queries); and the avoidance lock
// of the collision protection.
#pragma once

#include "engine/math.h"

class _Vehicle;

// Channel indexes.
constexpr int kHeliTurn = 0;
constexpr int kHeliPitch = 1;
constexpr int kHeliLift = 2;
constexpr int kHeliChannels = 3;

// The ramp of the manual pitch and lift channels: full output after 0.6 s.
constexpr float kHeliRampRate = 1.6666666f;
// The look-ahead count after construction (its tenth is the hover height).
constexpr int kHeliLookAhead = 120;

struct HeliControls {
    int previousDirection[kHeliChannels] = {};
    int enabled[kHeliChannels] = {1, 1, 1};
    // Key inputs, nonzero while held.
    int pitchUp = 0, pitchDown = 0;
    int turnUp = 0, turnDown = 0;
    int liftDown = 0, liftUp = 0;
    float rampStart[kHeliChannels] = {};
    int direction[kHeliChannels] = {};
    float output[kHeliChannels] = {};
    int lookAhead = kHeliLookAhead;
    int goalValid = 0;
    qvVector goal;
    _Vehicle* owner = nullptr;
    int lockedDirection = 0;
    qvVector lockPoint;

    // Keys, previous directions, ramp times, directions and outputs to 0.
    void clear();
    // The manual channels from the key inputs at physics time `now` with
    // the step dt; each only while enabled.
    void update(float now, float dt);
};
