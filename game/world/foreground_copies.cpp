/*
 * Steps each listed body that holds received state, skipping the rest.
 */
#include "game/world/foreground_copies.h"

void runForegroundCopies(ForegroundBody* const* bodies, int count) {
    for (int i = 0; i < count; ++i)
        if (bodies[i]->hasReceivedState()) bodies[i]->runAfterEvents();
}
