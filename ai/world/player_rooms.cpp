// Rooms and road boxes of the players.
#include "ai/world/player_rooms.h"

#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/trace_buffer.h"

namespace {

// How much larger than the driver's box a road's box may be and still
// count as driven.
constexpr double kDrivenRoadSlack = 1.2;

// Whatever the position does not determine keeps the default of LocalRoadParameters, so a player
// without road and node compares by those defaults.
LocalRoadParameters roomsOf(const AI_Player& p) {
    LocalRoadParameters rp;
    getPositionRooms(p.position, rp);
    return rp;
}

void keepRooms(AI_Player& p, const LocalRoadParameters& rp) {
    p.lastRoom = rp.room;
    p.lastModule = rp.module;
}

}  // namespace

// A road takes precedence over a node. rp is written only where the curve or node has a room or
// module, so the caller's earlier values survive otherwise; the result is 0 in every case.
int getPositionRooms(const PositionId& pos, LocalRoadParameters& rp) {
    if (!pos.road.isNone()) {
        checkPosition(pos);
        const RoadCurve& curve = roadAt(pos.road).curve(pos.curve);
        if (curve.room) rp.room = curve.room->index.value;
        if (curve.module) rp.module = curve.module->index.value;
    } else if (!pos.node.isNone()) {
        checkPosition(pos);
        const AI_Node& node = nodeAt(pos.node);
        if (node.room) rp.room = node.room->index.value;
        if (node.module) rp.module = node.module->index.value;
    }
    return 0;
}

void updatePlayerRooms() {
    TraceScope trace("updatePlayerRooms()");
    for (PlayerId id = firstPlayer(); !(id == noPlayer());) {
        // Fetched before the message goes out, because the game's handler may remove this player
        // and its handle would then lead nowhere.
        const PlayerId next = nextPlayer(id);
        AI_Player& p = playerRecord(id);
        const LocalRoadParameters rp = roomsOf(p);
        // The message goes out before the new values are kept.
        if (rp.module != p.lastModule || rp.room != p.lastRoom) sendPlayerMessage(p, kMessageRoomChanged);
        // Looked up again instead of using p, which would dangle if the handler removed the
        // player.
        if (AI_Player* still = findPlayerRecord(id)) keepRooms(*still, rp);
        id = next;
    }
}

void resetPlayerRooms() {
    TraceScope trace("resetPlayerRooms()");
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        // Stored without a message, so the next updatePlayerRooms reports only changes made after
        // this point.
        keepRooms(p, roomsOf(p));
    }
}

void updatePlayerBoxes() {
    TraceScope trace("updatePlayerBoxes()");
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.kind != kKindLive || p.position.road.isNone()) continue;
        const dvector3 at = p.currentCoordinates();
        // The box belongs to one road and shrinks to a single point when the driver enters
        // another. Passing a place without a road skips this test, so coming back to the same road
        // goes on extending the old box.
        if (p.position.road.value != p.boxIndex) {
            p.boxCornerA = p.boxCornerB = at;
            p.boxIndex = p.position.road.value;
            continue;
        }
        Box3 box(p.boxCornerA, p.boxCornerB);
        box.extend(at);
        p.boxCornerA = box.min;
        p.boxCornerB = box.max;
        AI_Road& road = roadAt(p.position.road);
        // The box has been extended already; only the marking is skipped for a road that carries
        // the flag.
        if (road.flags & kRoadDrivenByLivePlayer) continue;
        const double driven = distance(p.boxCornerA, p.boxCornerB);
        const double extent = distance(road.box.min, road.box.max);
        checkPosition(p.position);
        if (road.curve(p.position.curve).flags & kCurveNoDrivenMark) continue;
        // Both lengths are box diagonals. With 90 m driven the limit is 108 m, so a road of 100 m
        // counts as driven and one of 110 m does not yet.
        if (extent < kDrivenRoadSlack * driven) {
            // Setting the flag also keeps the map markers from being marked again on every later
            // update.
            road.flags |= kRoadDrivenByLivePlayer;
            markPlayerMapMarkers(id, p.position.road);
        }
    }
}

void markPlayerMapMarkers(PlayerId player, RoadId road) {
    // The game is given the plain road number, not the id type; without a link nothing is marked.
    if (GameLink* link = gameLink()) link->markMapMarkers(player, road.value);
}
