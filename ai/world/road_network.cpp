// The road network's tables and name indexes.
#include "ai/world/road_network.h"

#include "ai/world/module_section_records.h"

// Keeps the one road network of the process and ties its records to ids and names. An id is a bare
// table position, so reaching a record is a plain vector access and validity is a range check
// against the present table size. Rooms and modules are found or appended through their name
// indexes; stored positions and indexes can both be rebuilt from the tables, which own the
// records.
AI_Node::AI_Node() = default;
AI_Node::~AI_Node() = default;

void NameIndex::insert(std::string_view name, int32_t position) {
    // An existing entry is left alone: entering a name at 3 and again at 7 keeps 3.
    map_.try_emplace(std::string(name), position);
}

int32_t NameIndex::find(std::string_view name) const {
    const auto it = map_.find(name);
    return it == map_.end() ? -1 : it->second;
}

RoadNetwork& roadNetwork() {
    static RoadNetwork network;
    return network;
}

bool NodeId::isValid() const {
    return inRange(roadNetwork().nodes.size());
}
bool RoadId::isValid() const {
    return inRange(roadNetwork().roads.size());
}
bool RoomId::isValid() const {
    return inRange(roadNetwork().rooms.size());
}
bool ModuleId::isValid() const {
    return inRange(roadNetwork().modules.size());
}

AI_Node& nodeAt(NodeId id) {
    // The cast turns a none id of -1 into a huge index, so an id must be validated before it gets
    // here.
    return *roadNetwork().nodes[static_cast<size_t>(id.value)];
}
AI_Road& roadAt(RoadId id) {
    return *roadNetwork().roads[static_cast<size_t>(id.value)];
}
AI_Room& roomAt(RoomId id) {
    return *roadNetwork().rooms[static_cast<size_t>(id.value)];
}
AI_Module& moduleAt(ModuleId id) {
    return *roadNetwork().modules[static_cast<size_t>(id.value)];
}

namespace {

// The first record of that name through the index, or a new one appended
// to the table and entered in the index. An empty name is a name like any
// other here: the rooms without a name share one room, and the files
// without a module name one module.
template <class Record>
Record& findOrCreate(std::vector<std::unique_ptr<Record>>& table, NameIndex& index, const std::string& name) {
    const int32_t found = index.find(name);
    if (found >= 0) return *table[static_cast<size_t>(found)];
    // The table holds pointers, so references returned earlier stay good when it grows.
    table.push_back(std::make_unique<Record>(name.c_str()));
    const auto position = static_cast<int32_t>(table.size() - 1);
    // The record's own index field supplies the id type, which lets one template serve both rooms
    // and modules.
    table.back()->index = decltype(table.back()->index)(position);
    index.insert(name, position);
    return *table.back();
}

}  // namespace

AI_Room& findOrCreateRoom(const std::string& name) {
    RoadNetwork& n = roadNetwork();
    return findOrCreate(n.rooms, n.roomNames, name);
}

AI_Module& findOrCreateModule(const std::string& name) {
    RoadNetwork& n = roadNetwork();
    return findOrCreate(n.modules, n.moduleNames, name);
}

NodeId findNodeByName(std::string_view name) {
    // The index can hold an empty name, because rebuildNameIndexes enters every node; this test
    // keeps it from matching.
    if (name.empty()) return NodeId();
    return NodeId(roadNetwork().nodeNames.find(name));
}

void renumberRecords() {
    RoadNetwork& n = roadNetwork();
    for (size_t i = 0; i < n.nodes.size(); ++i) n.nodes[i]->index = NodeId(static_cast<int32_t>(i));
    for (size_t i = 0; i < n.roads.size(); ++i) n.roads[i]->index = RoadId(static_cast<int32_t>(i));
    for (size_t i = 0; i < n.rooms.size(); ++i) n.rooms[i]->index = RoomId(static_cast<int32_t>(i));
    for (size_t i = 0; i < n.modules.size(); ++i) n.modules[i]->index = ModuleId(static_cast<int32_t>(i));
}

void rebuildNameIndexes() {
    RoadNetwork& n = roadNetwork();
    n.roomNames.clear();
    n.nodeNames.clear();
    n.moduleNames.clear();
    // Ascending order matters here: insert keeps the first position, so the lowest one wins among
    // equal names.
    for (size_t i = 0; i < n.rooms.size(); ++i)
        n.roomNames.insert(n.rooms[i]->name(), static_cast<int32_t>(i));
    for (size_t i = 0; i < n.nodes.size(); ++i)
        n.nodeNames.insert(n.nodes[i]->name(), static_cast<int32_t>(i));
    for (size_t i = 0; i < n.modules.size(); ++i)
        n.moduleNames.insert(n.modules[i]->name(), static_cast<int32_t>(i));
}

void clearRoadNetwork() {
    RoadNetwork& n = roadNetwork();
    // Roads refer to their end nodes by plain pointers, which dangle from here until the roads are
    // cleared below.
    n.nodes.clear();
    n.nodeNames.clear();
    n.rooms.clear();
    n.roomNames.clear();
    n.modules.clear();
    n.moduleNames.clear();
    n.curveIndex.clear();
    n.routeGraph.clear();
    n.roads.clear();
}
