// The change of vehicles between the player and an employed driver.
#include "game/vehicle_takeover.h"

bool takeOverDriverVehicle(PlayerId player, PlayerId driver) {
    (void)player;
    (void)driver;
    return false;
}
