// Offers and loads as the game shows them.
#include "ai/rules/order_info.h"

#include "ai/rules/order_prices.h"
#include "ai/rules/town_orders.h"
#include "ai/rules/vehicle_capacity.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/town_queries.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

// The equipment entry whose level shows the real goods of a disguised offer.
constexpr size_t kScannerEquipment = 10;

// The pointer reaches into the string's own buffer, so it holds only until that string changes or
// is destroyed. An empty name gives null, not an empty text.
const char* textOf(const std::string& s) {
    return s.empty() ? nullptr : s.c_str();
}

std::string merchandiseName(MerchandiseId id) {
    return id.isNone() ? std::string() : merchandiseAt(id).displayName;
}

std::string townName(TownId id) {
    return id.isValid() ? townAt(id).name() : std::string();
}

// Stops a time left from going below zero: a deadline of 100 seen at time 130 gives 0, not -30.
double notNegative(double v) {
    return v < 0.0 ? 0.0 : v;
}

}  // namespace

OrderInfo::OrderInfo(const OrderInfo& other) {
    *this = other;
}

// The four text pointers are left out of the copying, since they would point into the other
// object's strings; updateTexts sets them once the names are in place. With the copy operations
// declared there is no implicit move, so moving an OrderInfo also ends up here.
OrderInfo& OrderInfo::operator=(const OrderInfo& other) {
    if (this == &other) return *this;
    merchandise = other.merchandise;
    quantity = other.quantity;
    source = other.source;
    destinationTown = other.destinationTown;
    shownName = other.shownName;
    hiddenName = other.hiddenName;
    sourceTownName = other.sourceTownName;
    destinationTownName = other.destinationTownName;
    price = other.price;
    payment = other.payment;
    deliveryTime = other.deliveryTime;
    mass = other.mass;
    volume = other.volume;
    robustness = other.robustness;
    timeLeft = other.timeLeft;
    integrity = other.integrity;
    valid = other.valid;
    updateTexts();
    return *this;
}

// Has to follow a change of any name, because assigning to a string can move its buffer and leave
// the old pointer stale.
void OrderInfo::updateTexts() {
    shownNameText = textOf(shownName);
    hiddenNameText = textOf(hiddenName);
    sourceTownNameText = textOf(sourceTownName);
    destinationTownNameText = textOf(destinationTownName);
}

int getOrderInfo(PlayerId player, TownId town, int orderId, OrderInfo& info) {
    TraceScope trace("getOrderInfo(PlayerId player, TownId town, int _orderid, OrderInfo & oi)");
    // Cleared first, so that the early returns below leave the info marked as unfilled.
    info.valid = 0;
    AI_Town& t = townAt(town);
    // Through unsigned, a negative number becomes a huge one, so this single comparison refuses it
    // as well.
    if (static_cast<size_t>(static_cast<unsigned>(orderId)) >= t.nodes.size()) return kNoSuchOrder;
    const TownNode& node = t.nodes[static_cast<size_t>(orderId)];
    if (!node.order) return kNodeOffersNothing;
    const TownOrder& offer = *node.order;
    if (offer.merchandise.isNone()) {
        reportInternalError("05712", kAiSeverityWarning);
        return kOfferWithoutGoods;
    }
    const MerchandiseRecord& goods = merchandiseAt(offer.merchandise);
    info.merchandise = offer.merchandise.value;
    info.shownName =
        merchandiseName(offer.coverMerchandise.isNone() ? offer.merchandise : offer.coverMerchandise);
    info.hiddenName.clear();
    info.sourceTownName = t.name();
    info.destinationTownName = townName(offer.destinationTown);
    info.updateTexts();
    info.destinationTown = offer.destinationTown.value;
    info.price = info.payment = 0.0;
    info.mass = info.volume = 0.0;
    info.deliveryTime = offer.deliveryTime;
    info.robustness = goods.robustness;
    info.timeLeft = notNegative(offer.expiryTime - aiTime());
    if (!(player == noPlayer())) {
        AI_Player& p = playerRecord(player);
        double quantity = 0.0;
        playerCapacityFor(player, goods, info.mass, info.volume, quantity);
        // The quote is a scratch order, priced like a load but put in no cargo, so asking for
        // information loads nothing.
        AI_Order quote;
        initFromTownOrder(quote, offer, town, PositionId(node.node), quantity);
        const bool semitrailer = hasSemitrailer(p);
        priceOrder(player, quote, false, semitrailer);
        if (semitrailer) info.deliveryTime *= kSemitrailerTimeFactor;
        // A bonus count of 0 with the bonus switched on quotes the best case: a quote of kind
        // kOrderFromTown priced at 900 shows as 1350. Payment equals price because an offer has no
        // damage to deduct.
        info.price = info.payment = orderPrice(quote, 0.0, true);
        if (p.truck && p.truck->equipment[kScannerEquipment].level != 0 &&
            !offer.hiddenMerchandise.isNone()) {
            // The texts were set before this name was known, so they have to be set again after
            // it.
            info.hiddenName = merchandiseName(offer.hiddenMerchandise);
            info.updateTexts();
        }
    }
    info.valid = 1;
    return 0;
}

int getOrderInfo(PlayerId player, QvIndex townQvIndex, int orderId, OrderInfo& info) {
    TraceScope trace("getOrderInfo(PlayerId player, QvIndex _townQvIndex, int _orderid, OrderInfo & oi)");
    info.valid = 0;
    return getOrderInfo(player, findTown(townQvIndex), orderId, info);
}

int getOrderInfo(PlayerId player, int orderId, OrderInfo& info) {
    TraceScope trace("getOrderInfo(PlayerId player, int orderid, OrderInfo & oi)");
    info.valid = 0;
    AI_Player& p = playerRecord(player);
    const VehicleInstance* vehicle = requireLoadedVehicle(p);
    // A player without a loaded vehicle gets the same answer as a number out of range.
    if (!vehicle || static_cast<size_t>(static_cast<unsigned>(orderId)) >= vehicle->cargo.size())
        return kNoSuchOrder;
    const AI_Order& load = vehicle->cargo[static_cast<size_t>(orderId)];
    info.quantity = load.quantity;
    info.merchandise = load.merchandise.value;
    info.source = load.source;
    info.shownName =
        merchandiseName(load.coverMerchandise.isNone() ? load.merchandise : load.coverMerchandise);
    // Needs no scanner, unlike an offer: the hidden goods of a carried load are named whenever it
    // has some.
    info.hiddenName = merchandiseName(load.hiddenMerchandise);
    info.sourceTownName.clear();
    info.destinationTownName = townName(load.destinationTown);
    info.destinationTown = load.destinationTown.value;
    info.updateTexts();
    const bool fromTown = load.kind == kOrderFromTown;
    info.price = orderPrice(load, 0.0, fromTown);
    const bool townBonus = fromTown && (p.isCompeting() || player == getLivePlayer());
    // The player's competition place serves as the bonus count, so the bonus needs a place of 0.
    // With a price of 900 and a loss of 100, place 0 gives 1350 - 100 = 1250 and place 2 gives
    // 800.
    info.payment = orderPayment(load, p.competitionPlace, townBonus);
    info.timeLeft = notNegative(load.deadline - aiTime());
    info.integrity = load.integrity;
    info.valid = 1;
    return 0;
}
