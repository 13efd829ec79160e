// The order in which the world room offers a received gate message to its
// handlers: the networked world's own records (900, 903, 904), the game's
// state messages (951 to 963), the moving body the message names, the
// simulation's messages (991 to 999), the effect event (957). The first
// handler that takes the message ends the search.
#pragma once

// 1 when the handler took the message.
using GateHandler = int (*)(int id, const void* data, int length);

struct GateHandlers {
    GateHandler world = nullptr;        // the networked world's records
    GateHandler gameState = nullptr;    // the game's state messages
    GateHandler movingBody = nullptr;   // routeNetMessage
    GateHandler simulation = nullptr;   // onAiNetMessage
    GateHandler effectEvent = nullptr;  // replayEffectEvent
};

// Offers the message in order; 1 when one took it, else 0. Missing
// handlers are passed over.
int offerGateMessage(const GateHandlers& handlers, int id, const void* data, int length);
