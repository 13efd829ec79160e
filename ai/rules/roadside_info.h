// What the game reads of the places along the roads it shows: the service
// places with what they sell, and the road works with whether they block.
#pragma once

#include <array>
#include <cstdint>

#include "ai/world/ai_ids.h"
#include "ai/world/goods_records.h"
#include "ai/world/service_record.h"

struct ServiceInfo {
    int32_t number = 0;
    NodeId node;
    std::array<float, 3> position{};
    // By resource index, as the service has them.
    std::array<ServiceSlot, kResourceSlots> resources{};
};

struct ObstacleInfo {
    std::array<float, 3> position{};
    // 1 while the obstacle is on and one of its ends is missing or holds a
    // road end that the position search does not skip.
    uint8_t blocked = 0;
};

// Both always 0; an index outside its table is "Invalid id" "ServiceId" or
// "ObstacleId" (the program ends).
int getServiceInfo(ServiceId service, ServiceInfo& info);
int getObstacleInfo(ObstacleId obstacle, ObstacleInfo& info);
