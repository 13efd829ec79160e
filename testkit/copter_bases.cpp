// The police helicopters' bases.
#include "testkit/copter_bases.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "testkit/road_network_builder.h"
#include "testkit/session_world.h"
#include "testkit/sim_world.h"
#include "testkit/streaming_world.h"

namespace testkit {

namespace {

// The half side of a base room's floor, and the half length of its road
// (along x, through the start).
constexpr float kBaseHalfSide = 400;
constexpr double kRoadHalfLength = 100;
// The road file's segment attributes: a polyline, closed both ways.
constexpr uint32_t kPolyline = 0x02;
constexpr uint32_t kClosedBothWays = 0x40;
// A town's triggers reach this far around its entry: over the town's
// unloading, fuel and service places.
constexpr float kTownTriggerRadius = 500;

}  // namespace

std::vector<CopterBaseTrigger> copterBaseTriggers() {
    struct Town {
        const char* entry;
        std::vector<const char*> bases;
    };
    const Town towns[] = {
        {"aa_entry", {"am"}}, {"bb_entry", {"at", "bb"}}, {"cc_entry", {"db", "al", "aq"}}};
    const std::vector<SimNode> nodes = simWorldNodes();
    std::vector<CopterBaseTrigger> triggers;
    for (const Town& town : towns) {
        const auto entry =
            std::find_if(nodes.begin(), nodes.end(), [&](const SimNode& n) { return n.name == town.entry; });
        if (entry == nodes.end()) continue;
        for (const char* module : town.bases)
            triggers.push_back({module, entry->room, static_cast<float>(entry->x),
                                static_cast<float>(entry->y), kTownTriggerRadius});
    }
    return triggers;
}

std::vector<B3dNode> copterBaseTriggerNodes(const std::string& room) {
    std::vector<B3dNode> nodes;
    for (const CopterBaseTrigger& t : copterBaseTriggers())
        if (t.room == room)
            nodes.push_back(streamingTrigger("copter_base_" + t.module, t.module, {t.x, t.y, 0}, t.radius));
    return nodes;
}

std::vector<CopterBase> copterBases() {
    return {
        {"db", "room_db_001", 2650, -2400, 550}, {"al", "room_al_082", -2205, -1983, 65},
        {"aq", "room_aq_008", -3400, -3800, 20}, {"at", "room_at_004", -4107, -393, 40},
        {"am", "room_am_001", -600, -2850, 100}, {"bb", "room_bb_001", -3800, 4000, 20},
    };
}

bool writeCopterBases(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    for (const CopterBase& base : copterBases()) {
        std::vector<B3dNode> rooms;
        rooms.push_back(roadRoom(base.room, kBaseHalfSide, base.x, base.y));
        ok = writeRoadModule(folder, base.module, std::move(rooms)) && ok;
        RoadNetworkBuilder roads(base.module);
        roads.room(base.room);
        const int west = roads.node("base_" + base.module + "_w", {base.x - kRoadHalfLength, base.y, 0});
        const int east = roads.node("base_" + base.module + "_e", {base.x + kRoadHalfLength, base.y, 0});
        // Closed both ways: the simulation starts nobody on a base's road,
        // which joins no other.
        roads.road(west, east).lastRoad(0, kPolyline | kClosedBothWays);
        ok = roads.save(folder + "/" + base.module + ".way") && ok;
    }
    return ok;
}

}  // namespace testkit
