// The way along the sample world's roads drawn on the land from where the
// truck stands to a road node, as a player who sees them would take it: the
// shortest chain of roads, node by node.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct RoutePoint {
    std::string node;
    double x, y;
};

// The road nodes from the one nearest to (x, y) to `toNode`, both included;
// empty when the node is unknown or no road leads there.
std::vector<RoutePoint> roadRoute(double x, double y, const std::string& toNode);

}  // namespace e2e
