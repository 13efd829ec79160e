// Service places and road works as the game reads them.
#include "ai/rules/roadside_info.h"

#include "ai/world/ai_report.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

std::array<float, 3> toFloats(const dvector3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

// Whether the road end's curve is one the position search takes.
bool endIsOpen(const PositionId& end) {
    LocalRoadParameters road;
    getRoadParameters(end, road);
    return (road.laneFlags & kCurveSkippedBySearch) == 0;
}

// An obstacle end blocks when it is missing, or when a road leaving it
// starts, or a road entering it ends, on such a curve.
bool endBlocks(NodeId end) {
    if (!end.isValid()) return true;
    const AI_Node& node = nodeAt(end);
    for (const AI_Road* road : node.roadsFrom)
        if (endIsOpen(roadStartPosition(*road))) return true;
    for (const AI_Road* road : node.roadsTo)
        if (endIsOpen(roadEndPosition(*road))) return true;
    return false;
}

}  // namespace

int getServiceInfo(ServiceId service, ServiceInfo& info) {
    TraceScope trace("getServiceInfo(ServiceId service, ServiceInfo & si)");
    if (!requireValidId(service)) return 0;
    const ServiceRecord& s = *worldTables().services[static_cast<size_t>(service.value)];
    info.number = s.number;
    info.node = s.node;
    info.position = toFloats(s.position);
    info.resources = s.resources;
    return 0;
}

int getObstacleInfo(ObstacleId obstacle, ObstacleInfo& info) {
    TraceScope trace("getObstacleInfo(ObstacleId obstacle, ObstacleInfo & si)");
    if (!requireValidId(obstacle)) return 0;
    const ObstacleRecord& o = *worldTables().obstacles[static_cast<size_t>(obstacle.value)];
    info.position = toFloats(o.position);
    info.blocked = o.moduleSwitch.on ? 1 : 0;
    if (info.blocked) info.blocked = endBlocks(o.endA) || endBlocks(o.endB) ? 1 : 0;
    return 0;
}
