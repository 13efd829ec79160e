// Small things the game asks of the simulation: the direction of travel
// that suits a place (its traffic lane, or the way to a player's cargo
// destination), the cruise control of a computer vehicle, and the numbered
// commands of the cheat input.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

// `pos` with its direction bit set for lane flag 8, cleared for lane flag
// 4, else as it was.
PositionId getRightDirection(PositionId pos);
// `pos` travelled the way the route to the destination of the player's
// cargo starts; the lane rule without a player, a cargo or such a route.
PositionId getRightDirection(PlayerId player, PositionId pos);
// Keeps the switch (its low byte) and the speed of the vehicle's cruise
// control.
void setPlayerCruiseSpeed(PlayerId player, int on, double speed);
// Code 2: every obstacle off. Code 3: the live player gets 50,000 and a
// licence for 720 s. Any other code does nothing.
void aiCheatCode(int code);

// Lane flag bits of the road parameters: traffic here drives against the
// road (8) or along it (4).
constexpr int32_t kLaneAgainstRoad = 0x8;
constexpr int32_t kLaneAlongRoad = 0x4;
constexpr int kCheatClearObstacles = 2;
constexpr int kCheatMoney = 3;
constexpr double kCheatCash = 50000.0;
constexpr double kCheatLicenceTime = 720.0;
