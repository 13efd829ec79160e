// Town offers and the loads taken from them.
#include "ai/rules/town_orders.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ai/rules/market_share.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_queries.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/weighted_choice.h"
#include "ai/world/world_registries.h"

namespace {


// Keeps the town nodes stocked with loads and turns a taken offer into an order. The periodic run
// drops expired offers, then fills each gap by choosing goods, a destination that takes them, a
// lifetime and a delivery time, in that order because each step builds on earlier ones. Delivery
// times come from the towns' distance table while an offer is formed, and from a route search when
// they are measured from a place on the road. The draws share the world generator, so adding or
// reordering one shifts the later ones.
constexpr double kOfferLifetimeBase = 200.0;
constexpr uint32_t kOfferLifetimeSpread = 300;
constexpr double kRepeatedMerchandiseWeight = 0.25;
constexpr uint32_t kDisguiseOdds = 5;
constexpr uint32_t kDisguiseDraw = 2;

// Both passes of formOrders ask this, so an order sitting on an unload or dummy node is neither
// expired nor replaced there.
bool offersNothing(const TownNode& node) {
    return (node.flags & (kTownNodeUnload | kTownNodeDummy)) != 0;
}

bool isIllegal(const MerchandiseRecord& m) {
    return (m.flags & kMerchandiseIllegal) != 0;
}

}  // namespace

double routeToNameNode(const PositionId& from, TownId town) {
    const AI_Town& t = townAt(town);
    const NodeId to = t.nameNode();
    if (to.isNone()) {
        AI_REPORT(45, kAiSeverityFatal, "Unload node not present for town", t.name().c_str(), "");
        return 0.0;
    }
    PositionId target;
    target.node = to;
    double distance = 0.0;
    routeDistanceShortest(0, from, target, distance);
    return distance;
}

// Reads the row kept by `from`, indexed by the destination's number; no route search runs, unlike
// in routeToNameNode.
double townDistance(TownId from, TownId to) {
    const std::vector<double>& d = townAt(from).distances;
    return to.inRange(d.size()) ? d[to.value] : 0.0;
}

MerchandiseId pickIllegalMerchandise() {
    const auto& table = worldTables().merchandise;
    bool any = false;
    for (const auto& m : table) any = any || isIllegal(*m);
    if (!any) return MerchandiseId();
    // Drawing again after a legal hit keeps every illegal entry equally likely, and the scan above
    // ensures that the loop has something to find. With 2 illegal entries among 40 it takes 20
    // draws on average.
    for (;;) {
        const uint32_t i = worldRandom()(static_cast<uint32_t>(table.size()));
        if (isIllegal(*table[i])) return MerchandiseId(static_cast<int32_t>(i));
    }
}

// Bits outside `mask` are ignored, and a `value` with bits outside it matches nothing.
MerchandiseId findMerchandiseByFlags(int value, int mask) {
    const auto& table = worldTables().merchandise;
    std::vector<int32_t> candidates;
    for (size_t i = 0; i < table.size(); ++i)
        if (!isIllegal(*table[i]) && (table[i]->flags & mask) == value)
            candidates.push_back(static_cast<int32_t>(i));
    if (candidates.empty()) {
        char text[64];
        std::snprintf(text, sizeof text, "Can not find merchandise: %x %x", static_cast<unsigned>(value),
                      static_cast<unsigned>(mask));
        AI_REPORT(0, kAiSeverityWarning, text, "", "");
        return MerchandiseId();
    }
    return MerchandiseId(candidates[worldRandom()(static_cast<uint32_t>(candidates.size()))]);
}

MerchandiseId pickTownMerchandise(TownId town, int value, int mask) {
    const AI_Town& t = townAt(town);
    std::vector<double> weights;
    weights.reserve(t.merchandise.size());
    for (MerchandiseId id : t.merchandise) {
        const MerchandiseRecord& m = merchandiseAt(id);
        double w = 0.0;
        if (!isIllegal(m) && (m.flags & mask) == value) {
            w = 1.0;
            // Two offers of the same goods leave a weight of 1 * 0.25 * 0.25 = 0.0625. A disguised
            // offer holds the illegal goods in this field, so it does not count against its cover
            // goods.
            for (const TownNode& n : t.nodes)
                if (n.order && n.order->merchandise == id) w *= kRepeatedMerchandiseWeight;
        }
        // Unsuitable goods get a zero instead of being left out, because the chosen index is used
        // on the town's merchandise list below.
        weights.push_back(w);
    }
    const int chosen = weightedChoice(weights, worldRandom());
    return chosen < 0 ? MerchandiseId() : t.merchandise[chosen];
}

// The offer is built aside and moved into the slot only when complete, so giving up early leaves
// the slot empty. Emptying it first also keeps the node's old offer out of the repeat count in
// pickTownMerchandise.
void fillTownOrder(std::unique_ptr<TownOrder>& slot, TownNode& node, TownId town, int orderType) {
    TraceScope trace("fillTownOrder(TownOrder * & _to, TownNode & node, AI_Town * st, int orderType)");
    slot.reset();
    // A fuel node draws from the whole merchandise table, whatever the town lists; other nodes
    // draw from the town's list without fuel.
    const MerchandiseId merchandise = (node.flags & kTownNodeFuel)
                                          ? findMerchandiseByFlags(kMerchandiseFuel, kMerchandiseFuel)
                                          : pickTownMerchandise(town, 0, kMerchandiseFuel);
    if (merchandise.isNone()) return;
    auto offer = std::make_unique<TownOrder>();
    offer->merchandise = merchandise;
    offer->destinationTown = pickDestinationTown(town, merchandise);
    // No other town takes the goods: there is nowhere to carry them, so
    // the node waits for the next run.
    if (offer->destinationTown.isNone()) return;
    // An offer formed at time 1000 expires between 1200 and 1499.
    offer->expiryTime = aiTime() + kOfferLifetimeBase + worldRandom()(kOfferLifetimeSpread);
    setTownOrderDeliveryFromTowns(*offer, town);
    // The odds are drawn only when the first two tests pass; one value of five (0 to 4) hits. If
    // no illegal goods exist, the offer stays an ordinary legal one.
    if (!(merchandiseAt(merchandise).flags & kMerchandiseFuel) && liveShareAbove25() &&
        worldRandom()(kDisguiseOdds) == kDisguiseDraw) {
        const MerchandiseId illegal = pickIllegalMerchandise();
        if (illegal.isNone()) {
            const std::string additional = "additional: " + std::to_string(orderType);
            reportInternalError("066321", kAiSeverityWarning);
            AI_REPORT(0, kAiSeverityWarning, additional.c_str(), "", "");
        } else {
            offer->hiddenMerchandise = illegal;
            // The cover must be saved before the goods are overwritten. The destination was chosen
            // for the legal goods and stays.
            offer->coverMerchandise = offer->merchandise;
            offer->merchandise = illegal;
        }
    }
    slot = std::move(offer);
}

void formOrders() {
    if (aiStartState().gameMode != 0) return;
    // The pause holds back expiry as well as new offers.
    if (aiTime() - simulationState().liveTownLoadTime < kOfferPauseAfterLiveLoad) return;
    auto& towns = worldTables().towns;
    for (size_t i = 0; i < towns.size(); ++i) {
        AI_Town& town = *towns[i];
        // The whole town is cleared before any node is refilled, so expired offers no longer lower
        // the weights of their goods.
        for (TownNode& node : town.nodes)
            if (!offersNothing(node) && node.order && aiTime() >= node.order->expiryTime) node.order.reset();
        // A town without goods still loses its expired offers but gets no new ones, not even at a
        // fuel node.
        if (town.merchandise.empty()) continue;
        for (TownNode& node : town.nodes)
            if (!offersNothing(node) && !node.order)
                fillTownOrder(node.order, node, TownId(static_cast<int32_t>(i)), 0);
    }
}

double initFromTownOrder(AI_Order& order, const TownOrder& offer, TownId sourceTown, const PositionId& source,
                         double quantity) {
    order.merchandise = offer.merchandise;
    order.hiddenMerchandise = offer.hiddenMerchandise;
    order.coverMerchandise = offer.coverMerchandise;
    order.destinationTown = offer.destinationTown;
    order.kind = kOrderFromTown;
    order.sourceTown = sourceTown;
    order.source = source;
    // The time allowed runs from the taking of the load, not from the forming of the offer: an
    // offer with 500 seconds taken at 1000 is due at 1500.
    order.deadline = aiTime() + offer.deliveryTime;
    order.startTime = aiTime();
    if (quantity < 0.0) AI_REPORT(0, 512, "Q<0", "", "");
    order.quantity = quantity;
    order.integrity = 1.0;
    order.routeLength = routeToNameNode(source, offer.destinationTown);
    order.deliveryTime = offer.deliveryTime;
    return offer.deliveryTime;
}

// Needs the destination town set. It leaves the deadline alone, which initFromTownOrder took from
// the offer's own time.
void setDeliveryTimeFromRoute(AI_Order& order, const PositionId& from) {
    order.deliveryTime = kDeliverySecondsPerMetre * routeToNameNode(from, order.destinationTown);
}

void setTownOrderDeliveryTime(TownOrder& offer, const PositionId& from) {
    offer.deliveryTime = kDeliverySecondsPerMetre * routeToNameNode(from, offer.destinationTown);
}

// A table distance of 12000 metres gives 1200 seconds; a destination outside the table gives 0.
void setTownOrderDeliveryFromTowns(TownOrder& offer, TownId sourceTown) {
    offer.deliveryTime = kDeliverySecondsPerMetre * townDistance(sourceTown, offer.destinationTown);
}
