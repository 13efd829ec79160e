// The records of the road network: road nodes, roads (chains of road
// curves from one node to another), the rooms the nodes and curves were read
// in, and the world modules of those rooms. The tables that own them are in
// road_network.h; the road loading fills them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_ids.h"
#include "ai/world/bounds.h"
#include "ai/world/named_object.h"
#include "ai/world/road_curve.h"

struct AI_Road;
struct AI_Room;
struct AI_Module;
struct NodeEvent;

// Node flag bits.
constexpr uint32_t kNodeTownEntry = 0x1;    // a town's node (set at game start)
constexpr uint32_t kNodeUnloadEntry = 0x2;  // a town's unloading node (set at game start)
constexpr uint32_t kNodeParkingSlot = 0x4;  // a parking slot's node (set at game start)
constexpr uint32_t kNodeIsolated = 0x8;     // never joined to roads
constexpr uint32_t kNodeHasPresent = 0x10;  // a present stands here
constexpr uint32_t kNodeDestination = 0x40;
constexpr uint32_t kNodeHasFrame = 0x80;

// The two route metrics: 0 weighs closures, 1 ignores them.
constexpr int kRouteMetrics = 2;
// Where a metric's tables and cached lengths are kept: any metric but 1
// counts as metric 0.
constexpr int routeMetricSlot(int metric) {
    return metric == 1 ? 1 : 0;
}

struct AI_Node : NamedObject {
    AI_Node();
    ~AI_Node();
    AI_Node(const AI_Node&) = delete;
    AI_Node& operator=(const AI_Node&) = delete;

    uint32_t flags = 0;
    NodeId index;
    // The roads that start and that end here, in the order they were built.
    std::vector<AI_Road*> roadsFrom;
    std::vector<AI_Road*> roadsTo;
    dvector3 position;
    // X axis, Y axis, Z axis, origin.
    std::array<double, 12> frame{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Set when the towns and parkings are linked to their nodes at game
    // start: the town (or parking) index, the parking place index (-1 for a
    // node of no slot), the owner's value and the entry's index in its town
    // or place.
    std::array<int32_t, 4> townLink{-1, -1, -1, -1};
    AI_Room* room = nullptr;
    AI_Module* module = nullptr;
    // One table per route metric: for every node of the table, the first
    // road of the best route there (filled by the route search).
    std::array<std::vector<uint8_t>, kRouteMetrics> routeTables;
    // The text shown when the live player passes the node (module
    // descriptions hang at most one event on a node).
    std::unique_ptr<NodeEvent> event;
};

// One cached weighted length of a road.
struct RouteCacheEntry {
    double value = 0.0;
    bool known = false;
};

// Road flag bits.
constexpr uint32_t kRoadClosedByObstacle = 0x40;  // set while an obstacle blocks the road
constexpr uint32_t kRoadDrivenByLivePlayer = 0x200;

struct AI_Road : NamedObject {
    RoadId index;
    // The sum of its curves' lengths.
    double length = 0.0;
    // The sum of the lengths of the roads of the table up to and including
    // this one.
    double cumulativeLength = 0.0;
    // Weighted lengths by direction + 2 x metric (direction 0 along the road,
    // 1 against it).
    std::array<RouteCacheEntry, 2 * kRouteMetrics> routeCache{};
    AI_Node* startNode = nullptr;
    AI_Node* endNode = nullptr;
    // In travel order from the start node; every curve runs along the road.
    std::vector<std::unique_ptr<RoadCurve>> curves;
    // Empty until the loading fills it.
    Box3 box = Box3::empty();
    // Saved with the game (bit 0x200: the live player has driven the road).
    uint32_t flags = 0;
    uint32_t work = 0;

    const RoadCurve& curve(int i) const { return *curves[static_cast<size_t>(i)]; }
    int curveCount() const { return static_cast<int>(curves.size()); }
};

struct AI_Room : NamedObject {
    explicit AI_Room(const char* name) : NamedObject(name) {}

    RoomId index;
    // The first module name of the road file the room was last read from
    // (empty for a file without one); the road parameters hand out its text.
    std::string moduleName;
    // The curves that lie in the room, in road table order and within a road
    // in travel order.
    std::vector<RoadCurve*> curves;
    // Every road with a curve in the room and every road meeting one of
    // those at its ends; sorted by index, without duplicates.
    std::vector<AI_Road*> roads;
};

struct AI_Module : NamedObject {
    explicit AI_Module(const char* name) : NamedObject(name) {}

    ModuleId index;
    // The sum of the lengths of the road curves read from this module's files.
    double roadLength = 0.0;
};
