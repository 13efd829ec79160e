// The helicopter's control channels in manual mode.
#include "vehicles/helicopters/heli_controls.h"

#include <algorithm>

namespace {

// 1 while `up` is held, else -1 while `down` is, else 0; both held count as
// neither (and are let go).
int directionOf(int& up, int& down) {
    if (up && down) up = down = 0;
    return up ? 1 : down ? -1 : 0;
}

}  // namespace

void HeliControls::clear() {
    pitchUp = pitchDown = turnUp = turnDown = liftDown = liftUp = 0;
    for (int c = 0; c < kHeliChannels; ++c) {
        previousDirection[c] = 0;
        rampStart[c] = 0;
        direction[c] = 0;
        output[c] = 0;
    }
}

void HeliControls::update(float now, float dt) {
    auto channel = [&](int c, int& up, int& down, bool ramped) {
        if (!enabled[c]) return;
        direction[c] = directionOf(up, down);
        if (direction[c] != previousDirection[c]) rampStart[c] = now;
        previousDirection[c] = direction[c];
        output[c] = ramped ? std::min(1.0f, (now - rampStart[c] + 3 * dt) * kHeliRampRate) * direction[c]
                           : static_cast<float>(direction[c]);
    };
    channel(kHeliLift, liftUp, liftDown, true);
    channel(kHeliPitch, pitchUp, pitchDown, true);
    channel(kHeliTurn, turnUp, turnDown, false);
}
