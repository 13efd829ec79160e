// Town lookups, picks and nearest towns; the merchandise class lookup.
#include "ai/world/town_queries.h"

#include <cfloat>
#include <vector>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_report.h"
#include "ai/world/data_file_reader.h"
#include "ai/world/road_geometry.h"
#include "ai/world/weighted_choice.h"
#include "ai/world/world_registries.h"
#include "scheme/scheme_string.h"

namespace {

// Answers which town fits a request by going through the world's town table in order, so a TownId
// is a place in that table and holds only while the order stays. Random picks go through
// pickTown() and nearest towns through nearestTown(), each with a test that says which towns
// count; pickDestinationTown() weighs the towns instead. Nothing is cached, so a change to the
// towns shows in the next call. Picks draw from the shared world generator unless given another,
// so an added or dropped pick shifts the random choices that follow.
constexpr double kOfferAlreadyGoesThere = 0.001;
constexpr int kCodeUnknownMerchandise = 89;

const std::vector<std::unique_ptr<AI_Town>>& towns() {
    return worldTables().towns;
}

// One draw of the generator (the world's by default) over the towns that
// pass the test, in table order.
template <class Test>
TownId pickTown(Test test, SubtractiveRandom& random = worldRandom()) {
    std::vector<int32_t> candidates;
    for (size_t i = 0; i < towns().size(); ++i)
        if (test(TownId(static_cast<int32_t>(i)))) candidates.push_back(static_cast<int32_t>(i));
    // Returns before the draw, so a pick without candidates leaves the generator where it was.
    if (candidates.empty()) return TownId();
    // The draw is a place among the candidates, not a town number: with candidates 0, 2 and 5 a
    // draw of 1 gives town 2.
    return TownId(candidates[random(static_cast<uint32_t>(candidates.size()))]);
}

template <class Test>
TownId nearestTown(const dvector3& point, Test test) {
    TownId best;
    double bestDistance = DBL_MAX;
    for (size_t i = 0; i < towns().size(); ++i) {
        const TownId t(static_cast<int32_t>(i));
        // Tested before the distance is taken, so a town that is ruled out needs no coordinates.
        if (!test(t)) continue;
        const double d = distance(point, townCoordinates(t));
        // The first town that passes is taken whatever its distance, so the result is none only
        // when no town passes. The strict comparison keeps the earlier of two equally near towns.
        if (best.isNone() || d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

bool unmarked(TownId t) {
    // Both bits must be clear: flags of 0 pass, while 1, 2 and 3 do not.
    return (townAt(t).flags & (kTownDealsFlaggedGoods | kTownOutOfSearches)) == 0;
}

}  // namespace

TownId findTown(QvIndex engineIndex) {
    for (size_t i = 0; i < towns().size(); ++i)
        if (towns()[i]->engineIndex == engineIndex) return TownId(static_cast<int32_t>(i));
    AI_REPORT(78, kAiSeverityFatalError, "Can not find town with id",
              std::to_string(engineIndex.value).c_str(), "");
    return TownId();
}

bool townTakesMerchandise(TownId town, MerchandiseId merchandise) {
    for (const TownNode& n : townAt(town).nodes) {
        if (!(n.flags & kTownNodeUnload)) continue;
        // An id that is not valid is never looked up and counts as goods other than fuel, so an
        // ordinary unloading node takes it.
        const bool fuelGoods = merchandise.isValid() && (merchandiseAt(merchandise).flags & kMerchandiseFuel);
        return (n.flags & kTownNodeFuel) ? fuelGoods : !fuelGoods;
    }
    return false;
}

dvector3 townCoordinates(TownId town) {
    return townCoordinates(townAt(town));
}

dvector3 townCoordinates(const AI_Town& t) {
    const NodeId node = t.coordinateNode();
    if (node.isNone()) {
        AI_REPORT(0, kAiSeverityFatalError, "No coordinates defined for town", t.name().c_str(), "");
        return dvector3();
    }
    return positionCoordinates(PositionId(node));
}

TownId pickTownForMerchandise(MerchandiseId merchandise) {
    return pickTown([merchandise](TownId t) { return townTakesMerchandise(t, merchandise); });
}

TownId pickOtherTownForMerchandise(MerchandiseId merchandise, TownId town) {
    return pickTown(
        [merchandise, town](TownId t) { return t != town && townTakesMerchandise(t, merchandise); });
}

TownId pickOtherTown(TownId town) {
    return pickTown([town](TownId t) { return t != town; });
}

TownId pickOtherTown(TownId town, SubtractiveRandom& random) {
    return pickTown([town](TownId t) { return t != town; }, random);
}

TownId pickUnmarkedTown() {
    return pickTown(unmarked);
}

TownId pickDestinationTown(TownId source, MerchandiseId merchandise) {
    // Weight i belongs to town i, so the chosen place is the town number; towns skipped below keep
    // 0.
    std::vector<double> weights(towns().size(), 0.0);
    for (size_t i = 0; i < towns().size(); ++i) {
        const TownId t(static_cast<int32_t>(i));
        if (t == source || !townTakesMerchandise(t, merchandise)) continue;
        weights[i] = 1.0;
        // Without a source town there are no offers to look at, and every town that takes the
        // goods keeps weight 1.
        if (!source.isValid()) continue;
        for (const TownNode& n : townAt(source).nodes)
            if (n.order && n.order->destinationTown == t) weights[i] *= kOfferAlreadyGoesThere;
    }
    return TownId(weightedChoice(weights, worldRandom()));
}

TownId findNearestTown(const dvector3& point) {
    return nearestTown(point, [](TownId) { return true; });
}

TownId findNearestTownWithoutFlag2(const dvector3& point) {
    return nearestTown(point, [](TownId t) { return (townAt(t).flags & kTownOutOfSearches) == 0; });
}

TownId findNearestUnmarkedTown(const dvector3& point) {
    return nearestTown(point, unmarked);
}

TownId findNearestOtherTown(TownId town) {
    // The town itself must be ruled out, or it would win at distance 0.
    return nearestTown(townCoordinates(town), [town](TownId t) { return t != town; });
}

MerchandiseId findMerchandiseClass(const SchemeRef& classValue) {
    // Called for its check alone. It comes before the search, so a bad value is caught even when
    // the table is empty.
    checkedDeref(classValue);
    const auto& table = worldTables().merchandise;
    for (size_t i = 0; i < table.size(); ++i)
        if (sameIdentifier(table[i]->classKey, classValue)) return MerchandiseId(static_cast<int32_t>(i));
    const char* text = schemeTextOf(classValue);
    // No return follows, so this has to leave the function, unlike the report in findTown(), which
    // is followed by a none result.
    DATA_FAULT(kCodeUnknownMerchandise, kAiSeverityFatal, "Cannot find a merchandize class", text ? text : "",
               "");
}
