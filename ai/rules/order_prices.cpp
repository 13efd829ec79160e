// Order prices and payments.
#include "ai/rules/order_prices.h"

#include <cmath>

#include "ai/rules/town_orders.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

constexpr double kPriceFactor = 3.0;
constexpr double kPriceAdditive = 0.2;
constexpr double kFoundLoadFactor = 1.2;
constexpr double kSemitrailerFactor = 1.5;
constexpr double kContainerFactor = 4.0;
// Applied to the base value, so total damage costs ten times that value.
constexpr double kLossFactor = 10.0;

// The root makes value grow slower than quantity: a price base of 400 gives 100 for 25 units and
// only 200 for 100.
double baseValue(const AI_Order& order) {
    const MerchandiseRecord& m = merchandiseAt(order.merchandise);
    return std::sqrt(m.priceBase * order.quantity);
}

bool takerEarnsHeavyRate(PlayerId taker) {
    if (taker == noPlayer()) return true;
    const AI_Player& p = playerRecord(taker);
    // A taker without a vehicle model falls to the light rate, while no taker at all gets the
    // heavy one.
    if (!holdsModel(p.truck.get())) return false;
    const int kind = vehicleModelAt(p.truck->model).vehicleKind;
    return kind == kVehicleLorry || kind == kVehicleTractor;
}

}  // namespace

double orderRouteLength(const AI_Order& order) {
    if (!order.sourceTown.isNone()) return townDistance(order.sourceTown, order.destinationTown);
    return routeToNameNode(order.source, order.destinationTown);
}

void priceOrder(PlayerId taker, AI_Order& order, bool fromPresent, bool semitrailer) {
    const MerchandiseRecord& m = merchandiseAt(order.merchandise);
    const double base = baseValue(order) * (1.0 - m.priceFraction + kPriceAdditive);
    // Zero marks a length not yet worked out, so pricing a load again keeps its first route.
    if (order.routeLength == 0.0) order.routeLength = orderRouteLength(order);
    const double rate = takerEarnsHeavyRate(taker) ? kHeavyRate : kLightRate;
    // With a base of 70 and a route of 2000 at the heavy rate, (230 + 70) * 3 = 900. The zero case
    // is needed because the route part alone would still give a price.
    double price = order.quantity == 0.0 ? 0.0 : (order.routeLength * rate * 0.001 + base) * kPriceFactor;
    if (fromPresent && order.kind != kOrderFromTown) price *= kFoundLoadFactor;
    if (semitrailer) price *= kSemitrailerFactor;
    // The container factor applies once even if both conditions hold. For a container load taken
    // from a present, 900 becomes 900 * 1.2 * 4 = 4320, or 6480 with a semitrailer.
    if (order.kind == kOrderFromContainer || (fromPresent && !semitrailer)) price *= kContainerFactor;
    order.price = price;
}

double orderFullValue(const AI_Order& order) {
    return baseValue(order) * kLossFactor;
}

// With a base value of 100 and an integrity of 0.9 the loss is 100 * 0.1 * 10 = 100.
double orderDamageLoss(const AI_Order& order) {
    return baseValue(order) * (1.0 - order.integrity) * kLossFactor;
}

double orderPrice(const AI_Order& order, double bonusCount, bool townBonus) {
    if (townBonus && bonusCount == 0.0 && order.price > 0.0 && order.kind == kOrderFromTown)
        return order.price * kTownBonus;
    return order.price;
}

double orderPayment(const AI_Order& order, double bonusCount, bool townBonus, double* price, double* loss) {
    const double l = orderDamageLoss(order);
    // The negated form also catches NaN, which fails both comparisons.
    if (!(l <= 1e8 && l >= 0.0)) reportInternalError("09458", kAiSeverityWarning);
    const double p = orderPrice(order, bonusCount, townBonus);
    if (loss) *loss = l;
    if (price) *price = p;
    const double payment = p - l;
    // The tolerance lets rounding noise pass. A payment below it is reported but not raised to
    // zero.
    if (payment < -1e-8) reportInternalError("09459", kAiSeverityWarning);
    return payment;
}

double orderWorth(const AI_Order& order, double bonusCount, bool townBonus) {
    return orderPrice(order, bonusCount, townBonus) + orderFullValue(order) - orderDamageLoss(order);
}
