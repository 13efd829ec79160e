// Placing game-driven players from their reported matrices.
#include "ai/rules/reported_places.h"

#include <cmath>

#include "ai/rules/dealers.h"
#include "ai/rules/navigator.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/player_placement.h"
#include "ai/world/road_geometry.h"
#include "ai/world/route_ends.h"
#include "ai/world/trace_buffer.h"

namespace {


// Takes a vehicle's reported matrix, refuses it or moves the player to the place in its last row,
// and then runs the rules that follow a move. Both public forms end in placeFromMatrix, which
// makes its checks before it writes anything. The placement comes first, then the orientation,
// then the retrace of the room form, and last the navigator or the dealer's return, which thus
// work from the new place.
bool finiteMatrix(const qvMatrix& m) {
    for (const qvVector& row : m.row)
        if (!std::isfinite(row.x) || !std::isfinite(row.y) || !std::isfinite(row.z)) return false;
    return true;
}


// The four rows are laid end to end, three numbers each: row 1 fills elements 3 to 5, and row 3,
// the position, fills 9 to 11.
void storeOrientation(AI_Player& record, const qvMatrix& m) {
    for (int r = 0; r < 4; ++r) {
        record.orientation[static_cast<size_t>(3 * r)] = m.row[r].x;
        record.orientation[static_cast<size_t>(3 * r + 1)] = m.row[r].y;
        record.orientation[static_cast<size_t>(3 * r + 2)] = m.row[r].z;
    }
}

// The matrix forms after the player and the room are known.
void placeFromMatrix(RoomId room, bool withRoom, PlayerId player, const qvMatrix& m) {
    AI_Player& record = playerRecord(player);
    if (!(record.flags & kPlayerDrivenByGame)) {
        AI_REPORT(0, kAiSeverityFatalError,
                  "An attempt was made to set position for a player that is X-controlled",
                  record.nameOrNull(), "");
        return;
    }
    if (!finiteMatrix(m)) {
        AI_REPORT(0, kAiSeverityWarning, "Position reported is not finite", record.nameOrNull(), "");
        return;
    }
    // A waiting player without a route may turn but is not moved, and none of the follow-up rules
    // run for him.
    if (isWaitingWithoutRoute(record)) {
        storeOrientation(record, m);
        return;
    }
    const dvector3 v = toDvector3(m.row[3]);
    // The flag decides and not the room's value, so a room of -1 still takes this branch and gets
    // the retrace.
    if (withRoom) {
        setPlayerPosition(room, player, v, true);
        storeOrientation(record, m);
        seeIfMustBeRetraced(room, player);
    } else {
        setPlayerPosition(player, v, true);
        storeOrientation(record, m);
    }
    if (record.kind == kKindLive) {
        if (withRoom) setPlayerPositionV(room, player, toDvector3(m.transformPoint(qvVector{0, 0, 0})));
        updateNavigator(player);
    } else if (record.kind == kKindDealer) {
        restoreDealerPosition(player);
    }
}

}  // namespace

void setPlayerPosition(PlayerId player, qvMatrix const& m) {
    TraceScope trace("setPlayerPosition(PlayerId player, qvMatrix const & m)");
    // The empty room is only a filler, as it is not read while the flag is false.
    placeFromMatrix(RoomId(), false, player, m);
}

void setPlayerPosition(RoomId room, PlayerId player, qvMatrix const& m) {
    TraceScope trace("setPlayerPosition(RoomId room, PlayerId player, qvMatrix const & m)");
    placeFromMatrix(room, true, player, m);
}
