// Laying the network out for the route search, and weighing again the roads
// whose closures changed.
#include "ai/world/route_graph.h"

#include "ai/world/road_curve.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "ai/world/route_search.h"

namespace {

// The curve flags that metric 0 weighs (curveCostWeight).
constexpr uint32_t kClosureBits = kCurveClosedAgainst | kCurveClosedAlong | kCurveClosedBothWays;

// Marks a road that stands in no node's list for that direction; refreshClosures tests for it
// before it indexes the links.
constexpr uint32_t kNoLink = UINT32_MAX;

// Keeps only the closure bits, so a change in another curve flag does not cause a road to be
// weighed again.
uint8_t closureOf(const RoadCurve& curve) {
    return static_cast<uint8_t>(curve.flags & kClosureBits);
}

}  // namespace

// Packs the links of all nodes into one array per metric, with begin holding where each node's
// share starts. If node 0 has two links and node 1 has three, begin reads 0, 2, 5. The graph keeps
// pointers into the route tables and to the curves, so it must be built again when either is
// reallocated.
void RouteGraph::build(RoadNetwork& network, bool tablesRefilled) {
    const size_t count = network.nodes.size();
    const size_t roadCount = network.roads.size();
    roadLinks_.assign(roadCount, RoadLinks{kNoLink, kNoLink});
    for (int slot = 0; slot < kMetrics; ++slot) {
        Metric& g = metrics[static_cast<size_t>(slot)];
        g.begin.resize(count + 1);
        g.links.clear();
        g.tables.assign(count, nullptr);
        g.writes.clear(count);
        for (size_t n = 0; n < count; ++n) {
            AI_Node& node = *network.nodes[n];
            std::vector<uint8_t>& table = node.routeTables[static_cast<size_t>(slot)];
            // A table of another size is left out as null, since it could not be indexed by every
            // node of this network.
            if (table.size() == count) g.tables[n] = table.data();
            g.begin[n] = static_cast<uint32_t>(g.links.size());
            // The list number doubles as the travel direction: 0 for roads that start here and are
            // travelled along, 1 for roads that end here and are travelled against.
            // weightedRoadLength and routeCode both depend on this order.
            for (int list = 0; list < 2; ++list) {
                const std::vector<AI_Road*>& roads = list == 0 ? node.roadsFrom : node.roadsTo;
                for (size_t i = 0; i < roads.size(); ++i) {
                    AI_Road& road = *roads[i];
                    const AI_Node* other = list == 0 ? road.endNode : road.startNode;
                    // Link places are recorded for metric 0 alone, because refreshClosures
                    // rewrites no other weights.
                    if (slot == 0) {
                        RoadLinks& at = roadLinks_[static_cast<size_t>(road.index.value)];
                        (list == 0 ? at.along : at.against) = static_cast<uint32_t>(g.links.size());
                    }
                    g.links.push_back(
                        Link{weightedRoadLength(slot, road, list), other->index.value, routeCode(list, i)});
                }
            }
        }
        // The closing entry lets the last node's range be read like the others, without a special
        // case.
        g.begin[count] = static_cast<uint32_t>(g.links.size());
    }
    curves_.clear();
    closures_.clear();
    closureStart_.assign(roadCount + 1, 0);
    for (size_t r = 0; r < roadCount; ++r) {
        closureStart_[r] = static_cast<uint32_t>(closures_.size());
        for (const auto& curve : network.roads[r]->curves) {
            curves_.push_back(curve.get());
            closures_.push_back(closureOf(*curve));
        }
    }
    closureStart_[roadCount] = static_cast<uint32_t>(closures_.size());
    built_ = true;
    nodes_ = count;
    roads_ = roadCount;
    tracksEveryWrite_ = tablesRefilled;
}

// Needs a graph already built for this same network: the loop bound comes from closureStart_,
// which build never leaves empty, and its ranges index the stored curves.
void RouteGraph::refreshClosures(RoadNetwork& network) {
    std::vector<Link>& links = metrics[0].links;
    const size_t roadCount = closureStart_.size() - 1;
    for (size_t r = 0; r < roadCount; ++r) {
        bool changed = false;
        for (uint32_t c = closureStart_[r]; c < closureStart_[r + 1]; ++c) {
            const uint8_t now = closureOf(*curves_[c]);
            // The loop does not stop at the first difference, because every stored closure of the
            // road must be brought up to date for the next comparison.
            changed |= closures_[c] != now;
            closures_[c] = now;
        }
        if (!changed) continue;
        AI_Road& road = *network.roads[r];
        // The cached lengths are dropped before the road is weighed, so that the new weights
        // reflect the changed closures.
        forgetWeightedLengths(0, road);
        const RoadLinks& at = roadLinks_[r];
        if (at.along != kNoLink) links[at.along].weight = weightedRoadLength(0, road, 0);
        if (at.against != kNoLink) links[at.against].weight = weightedRoadLength(0, road, 1);
    }
}
