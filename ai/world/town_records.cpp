// Loads start with the clock.
#include "ai/world/town_records.h"

#include "ai/world/ai_clock.h"

AI_Order::AI_Order() : deadline(aiTime() + kDefaultDeliveryTime), startTime(aiTime()) {}
