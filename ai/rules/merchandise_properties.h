// What the game reads of a merchandise class: its name and the figures it
// sums the cargo mass and volume of the viewed truck with.
#pragma once

#include <cstdint>

#include "ai/world/ai_ids.h"

struct MerchandiseProperties {
    // Points into the merchandise table; null for a class without a name.
    const char* name = nullptr;
    int32_t propertyNumber = 0;
    int32_t flags = 0;
    double massPerUnit = 0.0;
    double volumePerUnit = 0.0;
    double robustness = 0.0;
};

// Always 0; an id outside the table is "Invalid id" "MerchandiseId" (the
// program ends).
int getMerchandiseProperties(MerchandiseId id, MerchandiseProperties& properties);
