// What a player's truck is worth and what a player pays: the value of the
// truck and its equipment, the capital, the sale value and the hire fee,
// and equipment purchases.
#pragma once

#include <array>

#include "ai/world/ai_ids.h"
#include "ai/world/goods_records.h"
#include "ai/world/vehicle_records.h"

struct AI_Player;

using Equipment = std::array<EquipmentEntry, kResourceSlots>;

// Value factors of a used (vehicle flag bit 0) and a stolen (bit 1) truck,
// the share a sale brings, the capital lost per unit of damage and the
// divisor of the hire fee.
constexpr double kUsedValueFactor = 0.65;
constexpr double kStolenValueFactor = 0.45;
constexpr double kSaleFactor = 0.64;
constexpr double kDamagePenalty = 5000.0;
constexpr double kHireFeeDivisor = 1024.0;

// The option bit of a trade or a release that moves no money.
constexpr int kNoPayment = 0x1;

// The sum over the entries of the price of the entry's level (in the
// resource of the same position) times its factor; an entry whose resource
// or level is not in the tables counts 0.
double equipmentValue(const Equipment& equipment);
double equipmentValue(const VehicleInstance& vehicle);
// The truck's model price (lowered when used or stolen) plus its
// equipment; 0 without a truck or model.
double virtualCapital(const AI_Player& player);
double virtualCapitalOf(PlayerId player);
double capitalOf(PlayerId player);
// What the game may get for a used truck; 0 for any other.
double truckSaleValue(PlayerId player);
double hireFeeOf(PlayerId player);

// -1 without a truck, else 0.
int getTruckEquipment(PlayerId player, Equipment& out);
int setTruckEquipment(PlayerId player, const Equipment& equipment);
// Buys the new equipment for the difference of the two values (a refund
// when negative): -1 without a truck or when the money does not cover it
// (the pager says "NOT_ENOUGH_MONEY"); else 0, with the amount shown.
int playerPay(PlayerId player, const Equipment& equipment);
