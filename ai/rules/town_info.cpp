// Towns as the game's map and town screens read them.
#include "ai/rules/town_info.h"

#include <algorithm>
#include <cmath>

#include "ai/world/ai_clock.h"
#include "ai/world/ai_report.h"
#include "ai/world/road_geometry.h"
#include "ai/world/town_queries.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"
#include "scheme/subtractive_random.h"

namespace {

// The variants of another town's offer: its node number is a draw modulo
// this, and the key town x 1000 + variant names the offer once.
constexpr uint32_t kOfferVariants = 9;
// Must stay above the number of variants, so that two offers cannot share a key: town 3 with
// variant 8 gives 3008, town 4 starts at 4000.
constexpr int32_t kOfferKeyTownFactor = 1000;

// Returns null for an id that requireValidId turns down, so the callers test the pointer and
// choose their own empty result.
const AI_Town* checkedTown(TownId town) {
    if (!requireValidId(town)) return nullptr;
    return &townAt(town);
}

// The generator's seed: the same for 5,000 s of game time. A clock outside
// the seed's range (never in a game) counts as 0.
uint32_t offerSeed() {
    constexpr double kPeriodsPerSecond = 0.0002;
    // At 12,000 s the product is 2.4, which is cut to 2 and stays 2 until 15,000 s.
    const double period = std::trunc(getGameTime() * kPeriodsPerSecond);
    // Written as a negation so that a NaN fails it as well; converting a value outside the range
    // of uint32_t would be undefined.
    if (!(period >= 0.0 && period <= 4294967295.0)) return 0;
    return static_cast<uint32_t>(period);
}

// Draws from a generator of its own, so opening a town screen does not disturb the world's random
// sequence, and the same draws return within one period of the seed.
void appendOtherTownOffers(PlayerId player, TownId town, std::vector<OrderInfo>& orders) {
    SubtractiveRandom random(offerSeed());
    std::vector<int32_t> triedKeys;
    int appended = 0;
    // The limit on tries ends the loop even where too few towns have a valid offer; skipped draws
    // count as tries.
    for (int attempt = 0; attempt < kOtherTownTries && appended < kOtherTownOffers; ++attempt) {
        const TownId other = pickOtherTown(town, random);
        if (other.isNone() || other == town) continue;
        const int variant = static_cast<int>(random(kOfferVariants));
        const int32_t key = other.value * kOfferKeyTownFactor + variant;
        if (std::find(triedKeys.begin(), triedKeys.end(), key) != triedKeys.end()) continue;
        // Noted before the offer is looked up, so a variant that turns out to have none is not
        // asked for again.
        triedKeys.push_back(key);
        OrderInfo offer;
        if (getOrderInfo(player, other, variant, offer) == 0 && offer.valid) {
            orders.push_back(offer);
            ++appended;
        }
    }
}

}  // namespace

qvVector getCoordinates(const AI_Town& town) {
    TraceScope trace("getCoordinates(AI_Town * town)");
    return toQvVector(townCoordinates(town));
}

qvVector getNameCoordinates(const AI_Town& town) {
    TraceScope trace("getNameCoordinates(AI_Town * town)");
    // The label node takes precedence; a town without one has its name drawn at the town's own
    // coordinates.
    if (!town.labelNode.isNone()) return getCoordinates(PositionId(town.labelNode));
    return getCoordinates(town);
}

qvVector getNameCoordinates(TownId town, int mapResolution, int screenResolution) {
    TraceScope trace("getNameCoordinates(TownId town, int mapResolution, int screenResolution)");
    const AI_Town* t = checkedTown(town);
    if (!t) return qvVector{};
    if (mapResolution == 0 || mapResolution == 1) {
        // The map resolution selects the list and the screen resolution the entry in it. A pair
        // without an entry falls through to the label node or the town.
        const std::vector<NodeId>& nodes = t->nodeLists[static_cast<size_t>(mapResolution)];
        if (screenResolution >= 0 && static_cast<size_t>(screenResolution) < nodes.size())
            return getCoordinates(PositionId(nodes[static_cast<size_t>(screenResolution)]));
    }
    return getNameCoordinates(*t);
}

int getTownInfo(PlayerId player, TownId town, TownInfo& info) {
    TraceScope trace("getTownInfo(PlayerId player, AI_Town * town, TownInfo & ti)");
    const AI_Town* t = checkedTown(town);
    if (!t) return 0;
    info.name = t->nameOrNull();
    info.engineIndex = t->engineIndex;
    info.coordinates = getCoordinates(*t);
    info.flags = t->flags;
    // The caller may pass the same info again, so the orders of the last call are dropped first.
    info.orders.clear();
    OrderInfo own;
    for (int n = 0;; ++n) {
        const int result = getOrderInfo(player, town, n, own);
        // Only this result ends the walk. Another nonzero result means that number n gives no
        // order, and the next one is still tried.
        if (result == kNoSuchOrder) break;
        if (result == 0) info.orders.push_back(own);
    }
    appendOtherTownOffers(player, town, info.orders);
    // Count and pointer are taken once the list is complete, since appending can move its storage.
    // The pointer holds only as long as info.orders is left unchanged.
    info.orderCount = static_cast<int32_t>(info.orders.size());
    info.firstOrder = info.orders.empty() ? nullptr : info.orders.data();
    return 0;
}

int getTownInfo(PlayerId player, QvIndex town, TownInfo& info) {
    TraceScope trace("getTownInfo(PlayerId player, QvIndex _id, TownInfo & ti)");
    return getTownInfo(player, findTown(town), info);
}

qvVector getTownCoordinates(TownId town) {
    const AI_Town* t = checkedTown(town);
    return t ? getCoordinates(*t) : qvVector{};
}

int32_t getTownFlags(TownId town) {
    const AI_Town* t = checkedTown(town);
    return t ? t->flags : 0;
}

const char* getTownName(TownId town) {
    const AI_Town* t = checkedTown(town);
    return t ? t->nameOrNull() : nullptr;
}
