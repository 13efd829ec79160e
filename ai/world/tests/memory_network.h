// A road network put straight into the tables, without road files, for
// the route tests that need exact road weights and shapes no road file
// gives: parallel roads, loops, isolated nodes and many roads at a node.
// Each road is one straight polyline of the given length along x from its
// start node's position; routes read only its weight.
#pragma once

#include <memory>
#include <string>

#include "ai/world/road_network.h"
#include "ai/world/route_search.h"

class MemoryNetwork {
public:
    MemoryNetwork() { clearRoadNetwork(); }
    ~MemoryNetwork() { clearRoadNetwork(); }
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

    NodeId node(const std::string& name, dvector3 position = dvector3(), uint32_t flags = 0) {
        auto& nodes = roadNetwork().nodes;
        nodes.push_back(std::make_unique<AI_Node>());
        AI_Node& n = *nodes.back();
        n.setName(name);
        n.index = NodeId(static_cast<int32_t>(nodes.size() - 1));
        n.position = position;
        n.flags = flags;
        return n.index;
    }

    RoadId road(NodeId from, NodeId to, double length, int curveClass = 0, uint32_t curveFlags = 0) {
        auto& roads = roadNetwork().roads;
        auto road = std::make_unique<AI_Road>();
        AI_Node& start = nodeAt(from);
        AI_Node& end = nodeAt(to);
        road->index = RoadId(static_cast<int32_t>(roads.size()));
        road->startNode = &start;
        road->endNode = &end;
        auto curve = BlineCurve::fromPoints({start.position, start.position + dvector3(length, 0, 0)});
        curve->curveClass = curveClass;
        curve->flags = curveFlags;
        curve->roadIndex = road->index.value;
        curve->placeInRoad = 0;
        road->length = length;
        road->curves.push_back(std::move(curve));
        start.roadsFrom.push_back(road.get());
        end.roadsTo.push_back(road.get());
        roads.push_back(std::move(road));
        return roads.back()->index;
    }

    // Names the records and empties the route tables, as a world load does.
    void finish() {
        rebuildNameIndexes();
        initRouteTracers();
    }
};
