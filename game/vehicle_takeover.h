// Taking over an employed driver's vehicle from the status screen: the
// player's truck goes to the driver (parked, the driver's from now on) and
// the player drives on in the driver's vehicle, which is brought into the
// world when it is not there.
#pragma once

#include "ai/world/ai_ids.h"

// The whole change for the player and the driver; false when the
// simulation refused the trade (nothing changed then).
bool takeOverDriverVehicle(PlayerId player, PlayerId driver);
