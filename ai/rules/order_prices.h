// What a load is worth: the price of an order for its taker, its full value,
// its loss by damage and the payment on delivery.
#pragma once

#include "ai/world/ai_ids.h"
#include "ai/world/town_records.h"

// Price rates per kilometre: lorries and tractors (and quotes for nobody)
// earn the higher one.
constexpr double kHeavyRate = 115.0;
constexpr double kLightRate = 40.0;
// Deliveries to a town pay half as much again while no competition took
// the bonus.
constexpr double kTownBonus = 1.5;
// A semitrailer is slower: its loads get this much more time.
constexpr double kSemitrailerTimeFactor = 1.3;

// The route length from the load's source to the destination's name node:
// the source town's distance table, else the route from `source`. A
// destination without name node is "Unload node not present for town".
double orderRouteLength(const AI_Order& order);
// Sets `routeLength` when it is still 0, then `price`.
void priceOrder(PlayerId taker, AI_Order& order, bool fromPresent, bool semitrailer);

double orderFullValue(const AI_Order& order);
double orderDamageLoss(const AI_Order& order);
// The price with the town bonus when it applies.
double orderPrice(const AI_Order& order, double bonusCount, bool townBonus);
// The price less the loss; the loss and price are also stored where asked.
double orderPayment(const AI_Order& order, double bonusCount, bool townBonus, double* price = nullptr,
                    double* loss = nullptr);
// The price plus what the intact share of the goods is worth.
double orderWorth(const AI_Order& order, double bonusCount, bool townBonus);
