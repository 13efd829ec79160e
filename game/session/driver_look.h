// The current driver's look in the game: the logo and photo of the
// profile, given to this station's human player.
#pragma once

#include "game/saves/driver_profile.h"

// The current driver's logo and photo: the profile's "settings", else
// [EFFECTS] `logo` and `photo`; checked.
DriverLook currentDriverLook();
// The look given to the live player: its logo (the slot held for it, the
// player's former one freed) and its photo + 1. Nothing without one.
void applyDriverLook(const DriverLook& look);
