// The force-feedback effects of the driving code and the pause the screens
// over a running game put on them. The application fills the slots when
// the device is acquired.
#pragma once

class FfbEffect;

// The force-feedback effects the driving code plays, in slot order: the
// off-road rumble, the centring spring, the damper, two constant forces and
// the bounce. Empty without a force-feedback device.
constexpr int kForceSlots = 6;
extern FfbEffect* forceSlots[kForceSlots];

// Sends the force-feedback device "continue all" (resume non-zero) or
// "pause all": the screens over a running game pause the effects.
void notifyMenuOverGame(int resume);
