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
    // The lane a traffic vehicle takes before its next junction: the
    // outermost the road allows, lane 0, its own (the game ignores it) and
    // one drawn by the game.
    kMessageLaneOutermost = 14,
    kMessageLaneInnermost = 15,
    kMessageLaneKept = 16,
    kMessageLaneAny = 17,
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
void deliverPresentEvent(PresentId present, int kind);

struct AI_Player;
// Delivers message `kind` for the player through the state its record
// keeps (its flags and whether kind 1 was sent).
int sendPlayerMessage(AI_Player& player, int kind, void* data = nullptr);
