// Directions, cruise control and numbered commands.
#include "ai/rules/game_commands.h"

#include "ai/rules/obstacles.h"
#include "ai/world/ai_player.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/route_checks.h"
#include "ai/world/route_search.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// Applies the lane rule to its own copy of the position. The against-road bit is tested first, so
// a lane carrying both bits (8 + 4 = 12) counts as against the road, and a lane with neither keeps
// the direction it came with.
PositionId withLaneDirection(PositionId pos) {
    LocalRoadParameters rp;
    getRoadParameters(pos, rp);
    if (rp.laneFlags & kLaneAgainstRoad)
        pos.flags |= kPositionAgainstRoad;
    else if (rp.laneFlags & kLaneAlongRoad)
        pos.flags &= ~kPositionAgainstRoad;
    return pos;
}

}  // namespace

PositionId getRightDirection(PositionId pos) {
    TraceScope trace("getRightDirection(PositionId pos)");
    checkPosition(pos);
    return withLaneDirection(pos);
}

PositionId getRightDirection(PlayerId player, PositionId pos) {
    TraceScope trace("getRightDirection(PlayerId player, PositionId pos)");
    checkPosition(pos);
    if (player == noPlayer()) return withLaneDirection(pos);
    AI_Player& p = playerRecord(player);
    const AI_Order* cargo = p.getCargo();
    if (!cargo || cargo->destinationTown.isNone()) return withLaneDirection(pos);
    // The lane direction is set before the route search, so it is both the direction the search
    // starts from and the answer when the destination has no node or no route is found.
    pos = withLaneDirection(pos);
    const NodeId target = townAt(cargo->destinationTown).nameNode();
    if (target.isNone()) return pos;
    Route hops;
    double cost = 0.0;
    traceHopsBetween(hops, 0, pos, PositionId(target), cost);
    if (hops.empty()) return pos;
    // The hops must be oriented before the first one is read, because its flags decide the
    // direction.
    orientHops(hops);
    // Takes over just the against-road bit of the first hop; the other flags of the position stay
    // as they were.
    pos.flags = (pos.flags & ~kPositionAgainstRoad) | (hops.front().flags & kPositionAgainstRoad);
    return pos;
}

void setPlayerCruiseSpeed(PlayerId player, int on, double speed) {
    AI_Player& p = playerRecord(player);
    // Bits above the low byte are lost, so 256 is stored as 0 while 257 is stored as 1.
    p.cruiseOn = static_cast<uint8_t>(on & 0xFF);
    p.cruiseSpeed = speed;
}

void aiCheatCode(int code) {
    TraceScope trace("aiCheatCode(int code)");
    if (code == kCheatClearObstacles) clearObstacles();
    if (code != kCheatMoney) return;
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live) return;
    live->money += kCheatCash;
    live->addLicences(kCheatLicenceTime, 1);
}
