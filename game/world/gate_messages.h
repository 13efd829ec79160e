// The order in which the world room offers a received gate message to its
// handlers: the networked world's own records (900, 903, 904), the game's
// state messages (951 to 963), the moving body the message names, the
// simulation's messages (991 to 999), the effect event (957). The first
// handler that takes the message ends the search.
#pragma once

#include "ai/rules/multiplayer.h"

// 1 when the handler took the message. `sender` is the gate's id of the
// station it came from (0 for this station's own or a replayed one).
using GateHandler = int (*)(int id, const void* data, int length, int sender);

struct GateHandlers {
    GateHandler world = nullptr;              // the networked world's records
    GateHandler gameState = nullptr;          // the game's state messages
    GateHandler movingBody = nullptr;         // routeNetMessage
    GateHandler simulation = onAiNetMessage;  // the simulation's own
    GateHandler effectEvent = nullptr;        // replayEffectEvent
};

// Offers the message in order; 1 when one took it, else 0. Missing
// handlers are passed over.
int offerGateMessage(const GateHandlers& handlers, int id, const void* data, int length, int sender);
