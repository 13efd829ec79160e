// What the game reads of a present: where it stands, how it is turned, the
// object that shows it, and the order it comes with, priced for the player
// who asks.
#pragma once

#include <cstdint>

#include "ai/rules/order_info.h"
#include "ai/world/ai_ids.h"
#include "engine/matrix.h"
#include "engine/vector.h"

struct GetPresentData {
    int32_t flags = 0;
    qvMatrix orientation;
    qvVector position;
    // The scene module and room of the present's place (null for an empty
    // name); the texts stay valid while the world is loaded.
    const char* moduleName = nullptr;
    const char* roomName = nullptr;
    int32_t room = -1;
    int32_t module = -1;
    OrderInfo order;
    // What the game creates to show it; -1 for nothing.
    int32_t objectTech = -1;
    int32_t objectSubtype = -1;
};

// Fills `data` for the present. With a player, a container's offer is
// priced for it and a loaded semitrailer's load quoted for it (which
// changes that load's quantity and price).
void getPresentData(PlayerId player, PresentId present, GetPresentData& data);

// The present's flag word; an invalid id is "Invalid id" "PresentId" (the
// program ends).
uint32_t getPresentFlags(PresentId present);
// Keeps the handle of the game's object that shows the present, in the
// present and in the vehicle it is.
void setPresentObject(PresentId present, int32_t object);
