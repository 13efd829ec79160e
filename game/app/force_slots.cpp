// The force-feedback slots and the pause over the game.
#include "game/app/force_slots.h"

#include "viewer/joystick.h"

FfbEffect* forceSlots[kForceSlots] = {};

void notifyMenuOverGame(int resume) {
    joySendFFBCommand(resume ? kFfbContinue : kFfbPause);
}
