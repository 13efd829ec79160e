/*
 * Builds a self-running puff from the shared size, grid and timing constants, so callers supply
 * only place, picture and sound.
 */
#include "effects/puff_start.h"

#include "moving/motion_effect.h"

PuffEffect* startPuffEffect(NetSystemBase* world, qvNode* room, const qvVector& at, const char* pictureName,
                            const char* soundName) {
    auto* puff = new PuffEffect(world, room, at.x, at.y, at.z, kPuffSize, pictureName, kPuffGrid,
                                kPuffFrameTime, soundName);
    puff->activate(0);
    return puff;
}
