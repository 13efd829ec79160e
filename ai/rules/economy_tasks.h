// The periodic tasks that keep the economy going and tidy: the market
// rating and the decision of the game by market share, the growth and
// dissolution of companies, the expiry of cargo, the removal of stray
// semitrailers and parked cars far from the driver, and the reset of
// petrol stations. Beside them the shared cargo removals.
#pragma once

#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/town_records.h"

// The company capacity share that wins the game, once.
constexpr double kWinShare = 0.51;
constexpr double kUnreachableShare = 1.05;
// Stray semitrailers older than this (s) and farther than this from the
// driver are removed; parked cars likewise.
constexpr double kStrayAge = 1200.0;
constexpr double kStrayDistance = 5000.0;
constexpr double kParkedAge = 900.0;
constexpr double kParkedDistance = 2000.0;
// Petrol stations farther than this from the driver are reset.
constexpr double kServiceResetDistance = 1000.0;
// The event banner of an expired order.
constexpr int kBannerOrderExpired = 8;

// The load mass a live or AI player's truck carries; 0 for other kinds.
double ratingCapacity(PlayerId player);

// Removes every load whose deadline has passed (adding its full value to
// `total`) / whose intact share is below 0.01 (adding its loss); the others
// keep their order. True when any was removed.
bool removeExpiredCargo(std::vector<AI_Order>& cargo, double& total);
bool removeDestroyedCargo(std::vector<AI_Order>& cargo, double& total);

// Hits are always allowed.
bool aiAllowsHits();

void updateRating();
void updateCompanies();
void expirePlayerOrders();
void expirePresentOrders();
void destroyStraySemitrailers();
void expireParkedCars();
void recoverServices();
