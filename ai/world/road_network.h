// The four tables of the road network (nodes, roads, rooms, modules) and the
// name indexes of nodes, rooms and modules. A record's id is its position in
// its table and it stores that position itself (`renumberRecords`). The
// tables are filled at world load (road_loader.h), never reordered while a
// world is loaded, and emptied by the world clearing (`clearAIWorld`).
//
// The name indexes compare names exactly (letter case counts) and map each
// name to the first record of the table that carries it; a node without a
// name is never found by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ai/world/road_curve_index.h"
#include "ai/world/road_records.h"
#include "ai/world/route_graph.h"

// Maps a name to a table position; looked up without making a string.
class NameIndex {
public:
    NameIndex() { map_.reserve(100); }
    // Keeps the first position given for a name.
    void insert(std::string_view name, int32_t position);
    // -1 when the name is not there.
    int32_t find(std::string_view name) const;
    void clear() { map_.clear(); }
    size_t size() const { return map_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> map_;
};

struct RoadNetwork {
    std::vector<std::unique_ptr<AI_Node>> nodes;
    std::vector<std::unique_ptr<AI_Road>> roads;
    std::vector<std::unique_ptr<AI_Room>> rooms;
    std::vector<std::unique_ptr<AI_Module>> modules;
    NameIndex nodeNames;
    NameIndex roomNames;
    NameIndex moduleNames;
    // Every curve of the roads, for the nearest-place search; built with
    // the network (or at the first search after the road table changed).
    RoadCurveIndex curveIndex;
    // The nodes' links and route tables as the route search walks them;
    // made when the route tables are reset.
    RouteGraph routeGraph;
};
RoadNetwork& roadNetwork();

// The record at an id, unchecked: callers pass ids they have validated.
AI_Node& nodeAt(NodeId id);
AI_Road& roadAt(RoadId id);
AI_Room& roomAt(RoomId id);
AI_Module& moduleAt(ModuleId id);

// The room (module) whose name equals the text byte for byte, first in
// table order; a new one with that name is appended when there is none. The
// name index is kept up to date as records are added.
AI_Room& findOrCreateRoom(const std::string& name);
AI_Module& findOrCreateModule(const std::string& name);
// The first node of that name, -1 when there is none (an empty name never
// matches).
NodeId findNodeByName(std::string_view name);

// Writes every node's, road's, room's and module's table position into it.
void renumberRecords();
// Empties the three name indexes and enters every room, node and module in
// table order.
void rebuildNameIndexes();
// Destroys every record of the four tables and empties the name indexes.
void clearRoadNetwork();
