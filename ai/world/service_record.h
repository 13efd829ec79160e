// The service places (petrol stations, workshops) that sell resources.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/dvector3.h"
#include "ai/world/goods_records.h"
#include "scheme/scheme_ref.h"

// What a service offers of one resource.
struct ServiceSlot {
    int32_t offer = 0;
    double factor = 1.0;
};

struct ServiceRecord {
    // By resource index.
    std::array<ServiceSlot, kResourceSlots> resources{};
    SchemeRef key;
    std::string text;
    int32_t number = 0;  // the sort key of the service table
    NodeId node;
    dvector3 position;  // the node's
    // The game objects the service resets (number modulo 1000).
    std::vector<int32_t> objectNumbers;
};
