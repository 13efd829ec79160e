// Shared by the input pieces of this layer only (input, force_feedback);
// never included from outside platform/. The translation of our effects into
// SDL's haptic effects, and the force side a joystick is opened with.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/force_feedback.h"

namespace platform::sdl {

// The SDL form of an effect. `wave` is the SDL_HAPTIC_* periodic type that
// plays a square wave on this device. The effect's gain is folded into its
// levels (SDL has only one gain for the whole device): a periodic wave's
// magnitude and offset, a constant force's level, a condition's coefficients
// and saturations.
SDL_HapticEffect hapticEffect(const ForceEffect& effect, uint16_t wave);

// The periodic SDL type for a square wave among the device's effect bits;
// 0 when it has none.
uint16_t squareStandIn(unsigned int supported);

// The force side of an opened joystick: the installed opener's, else SDL's
// haptic device when the joystick has one, else null.
std::unique_ptr<ForceDevice> openForces(SDL_Joystick* joystick, const char* name);

}  // namespace platform::sdl
