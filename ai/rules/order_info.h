// What the game shows of one offer or one carried load: `OrderInfo`, filled
// by the three forms of `getOrderInfo`.
#pragma once

#include <string>

#include "ai/world/ai_ids.h"
#include "ai/world/position_id.h"

struct OrderInfo {
    OrderInfo() = default;
    // Copies point their texts at their own names.
    OrderInfo(const OrderInfo& other);
    OrderInfo& operator=(const OrderInfo& other);

    // Points every text at its name, or null for an empty name.
    void updateTexts();

    int merchandise = -1;
    double quantity = 0.0;
    PositionId source;
    int destinationTown = -1;
    // The goods as the offer shows them (the cover goods of a disguised
    // offer), and the real goods of a disguised load when they are known.
    std::string shownName;
    std::string hiddenName;
    std::string sourceTownName;
    std::string destinationTownName;
    const char* shownNameText = nullptr;
    const char* hiddenNameText = nullptr;
    const char* sourceTownNameText = nullptr;
    const char* destinationTownNameText = nullptr;
    double price = 0.0;    // what the delivery pays before any damage
    double payment = 0.0;  // what it pays now
    double deliveryTime = 0.0;
    // The room the load takes (the free room, for a container).
    double mass = 0.0;
    double volume = 0.0;
    double robustness = 0.0;
    double timeLeft = 0.0;  // until the offer expires or the load is due
    double integrity = 1.0;
    uint8_t valid = 0;  // 1 once filled
};

// Results of `getOrderInfo`.
constexpr int kNoSuchOrder = -1;
constexpr int kNodeOffersNothing = -2;
constexpr int kOfferWithoutGoods = -27;

// The offer of the town's node `orderId`, priced for the player (no player:
// without capacity and price).
int getOrderInfo(PlayerId player, TownId town, int orderId, OrderInfo& info);
int getOrderInfo(PlayerId player, QvIndex townQvIndex, int orderId, OrderInfo& info);
// The player's load number `orderId`.
int getOrderInfo(PlayerId player, int orderId, OrderInfo& info);
