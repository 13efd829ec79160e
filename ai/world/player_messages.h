// Delivery of player messages and present events to the game's handlers.
// The game hears of a player first through kind 1 and of nothing before
// that; kind 7 (removed) reaches it even for a muted player, and nothing
// else after it.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

enum PlayerMessageKind {
    kMessageAppeared = 1,
    kMessageMoved = 4,
    kMessageRoomChanged = 5,
    kMessageRemoved = 7,
    kMessageArrived = 8,
    kMessageTestTrace = 9,
    kMessageArrivedRetrace = 10,
    kMessageResult = 11,
    kMessageDecided = 12,
    kMessageTimeout = 13,
};

enum PresentEventKind { kPresentCreated = 1, kPresentDestroyed = 4 };

constexpr uint32_t kPlayerMuted = 0x40000;

// What a player record holds for message delivery.
struct PlayerMessageState {
    uint32_t flags = 0;
    bool messageOpen = false;
};

// Set while a competitor is moved into place; messages are dropped then.
void setCompetitionSetup(bool on);

// Delivers message `kind` for the player whose record holds `state`;
// returns the game's answer, or 0 when the message is dropped. A second
// kind 1 for one player is an internal error.
int deliverPlayerMessage(PlayerId player, PlayerMessageState& state, int kind, void* data);
// The same for a player record: its flags decide, and the record keeps
// whether the game has heard of it.
int sendPlayerMessage(AI_Player& player, int kind, void* data);
void deliverPresentEvent(PresentId present, int kind);
