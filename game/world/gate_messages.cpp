/*
 * Passes one message along a fixed chain of optional handlers; a nonzero answer keeps it from the
 * rest.
 */
#include "game/world/gate_messages.h"

#include <initializer_list>

int offerGateMessage(const GateHandlers& h, int id, const void* data, int length, int sender) {
    for (GateHandler handler : {h.world, h.gameState, h.movingBody, h.simulation, h.effectEvent})
        if (handler && handler(id, data, length, sender)) return 1;
    return 0;
}
