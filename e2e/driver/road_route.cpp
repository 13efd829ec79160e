// The shortest way along the roads; see road_route.h.
#include "e2e/driver/road_route.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "testkit/sample_land.h"
#include "testkit/sim_world.h"

namespace e2e {

// Snaps the point to the nearest road node, runs Dijkstra from there over the sample land's roads,
// taken as two-way and weighted by straight-line length, then follows the predecessor links back
// from the target to list the stops. When the nearest node is itself the target, the route holds
// that single point. The stretch from (x, y) to the first node is not part of the result.
std::vector<RoutePoint> roadRoute(double x, double y, const std::string& toNode) {
    // The roads drawn on the land, the spur road to the beach among them.
    const testkit::RoadNetworkBuilder& roads = testkit::sampleRoads();
    std::vector<testkit::SimNode> nodes;
    for (const testkit::RoadNetworkBuilder::Node& n : roads.nodes())
        nodes.push_back({n.name, n.room, n.position.x, n.position.y});
    std::map<std::string, size_t> index;
    for (size_t i = 0; i < nodes.size(); ++i) index[nodes[i].name] = i;
    const auto target = index.find(toNode);
    if (target == index.end() || nodes.empty()) return {};

    auto distance = [&](size_t a, size_t b) {
        return std::hypot(nodes[a].x - nodes[b].x, nodes[a].y - nodes[b].y);
    };
    std::vector<std::vector<size_t>> next(nodes.size());
    for (const testkit::RoadNetworkBuilder::Road& road : roads.roads()) {
        // Road ends are positions in roads.nodes(); nodes keeps that order, so they index it and
        // next directly.
        const auto a = static_cast<size_t>(road.from), b = static_cast<size_t>(road.to);
        next[a].push_back(b);
        next[b].push_back(a);
    }
    size_t start = 0;
    for (size_t i = 1; i < nodes.size(); ++i)
        if (std::hypot(nodes[i].x - x, nodes[i].y - y) < std::hypot(nodes[start].x - x, nodes[start].y - y))
            start = i;

    // Dijkstra over a few dozen nodes: the plain quadratic form.
    constexpr double kUnreached = std::numeric_limits<double>::infinity();
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<double> cost(nodes.size(), kUnreached);
    std::vector<size_t> from(nodes.size(), kNone);
    std::vector<bool> done(nodes.size(), false);
    cost[start] = 0;
    for (;;) {
        size_t best = kNone;
        for (size_t i = 0; i < nodes.size(); ++i)
            if (!done[i] && cost[i] < kUnreached && (best == kNone || cost[i] < cost[best])) best = i;
        // A picked target is final: no open node is cheaper and no road has negative length. With
        // no node picked, everything reachable is done.
        if (best == kNone || best == target->second) break;
        done[best] = true;
        for (size_t n : next[best]) {
            const double c = cost[best] + distance(best, n);
            // With cost 5 at best and a road of 3, a neighbour at 10 drops to 8; one already at 8
            // keeps its earlier way.
            if (c < cost[n]) {
                cost[n] = c;
                from[n] = best;
            }
        }
    }
    if (cost[target->second] == kUnreached) return {};
    std::vector<RoutePoint> route;
    // The start's from stays kNone, as nothing undercuts its cost of 0, and that ends the walk.
    for (size_t at = target->second; at != kNone; at = from[at])
        route.push_back({nodes[at].name, nodes[at].x, nodes[at].y});
    std::reverse(route.begin(), route.end());
    return route;
}

}  // namespace e2e
