// Removing players and every reference to them.
#include "ai/rules/player_removal.h"

#include <algorithm>

#include "ai/rules/competition.h"
#include "ai/rules/driving.h"
#include "ai/rules/hiring.h"
#include "ai/rules/multiplayer.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/races.h"
#include "ai/world/ai_player.h"
#include "ai/world/module_section_records.h"
#include "ai/world/player_company.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/present_record.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"
#include "ai/world/world_registries.h"

namespace {

// Runs while the removed player is still in the list, so its own vehicles are walked too. Vehicles
// are found in two places, with players and with presents, and both must be covered.
void forgetEverywhere(PlayerId removed) {
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        clearPlayerId(p.truck.get(), removed);
        clearPlayerId(p.semitrailer.get(), removed);
    }
    presentList().forEach(
        [removed](PresentId, PresentRecord& present) { clearPlayerId(present.vehicle.get(), removed); });
    for (auto& ambush : worldTables().ambushes)
        if (ambush->attachedPlayer == removed) ambush->attachedPlayer = noPlayer();
}

// Police and racketeers chasing the removed player give up and drive on.
void callOffChasers(PlayerId removed) {
    // Needs the removed player's id only to compare it, but must run before the record goes so
    // that no chaser is left with a target that no longer exists.
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (id == removed || !(p.chaseTarget == removed)) continue;
        // Cleared for every chaser, even one without a place or driven by a human; only the
        // rerouting below is limited to placed players of other kinds.
        p.chaseTarget = noPlayer();
        const bool placed = !p.position.road.isNone() || !p.position.node.isNone();
        if (!placed || p.kind == kKindLive) continue;
        // The way to the target goes; a chaser with nowhere left to go is
        // sent to a node that suits it.
        cancelRouteRequest(id, kWayPointTarget);
        // A chaser that still has route left after the cancelled part keeps it. The new trace
        // starts from the node where its route ends.
        if (p.route.empty()) traceToMatchingNode(id, routeEndNode(p));
    }
}

// Handles one side only: a player with an existing employer is released from it and its staff is
// not looked at. Otherwise the player is treated as an employer and its staff is emptied.
void undoCompanyTies(AI_Player& p) {
    if (findPlayerRecord(p.employer.player)) {
        releaseEmployee(p.employer.player, p.selfId, 0);
        return;
    }
    // The front is read afresh on each pass because releasing changes the list. The loop ends only
    // if releaseEmployee takes the employee out of p.staff; an entry whose player is gone is
    // erased directly.
    while (!p.staff.empty()) {
        const PlayerId employee = p.staff.front().player;
        if (findPlayerRecord(employee))
            releaseEmployee(p.selfId, employee, 0);
        else
            p.staff.erase(p.staff.begin());
    }
}

}  // namespace

void killPlayer(PlayerId id) {
    TraceScope trace("killPlayer(PlayerId player)");
    AI_Player& p = playerRecord(id);
    // The flag is set before any other step, so a step below that leads back here for the same
    // player returns at once.
    if (p.flags & kPlayerRemoving) return;
    p.flags |= kPlayerRemoving;
    // Sent first, while the record, its company ties and its race entries are still whole.
    sendPlayerMessage(p, kMessageRemoved);
    cancelSellingOrHiring(id);
    cancelSellingDealer(id);
    if (p.isCompeting()) takeOutOfCompetition(id);
    // A racer or competitor leaves the lists whatever its flags say, so no
    // list keeps the handle of a removed player.
    std::erase(simulationState().competitors, id);
    removeFromRace(id);
    forgetEverywhere(id);
    callOffChasers(id);
    undoCompanyTies(p);
    if (getLivePlayer() == id && isLocalLive(p)) setLivePlayer(noPlayer());
    p.setImageIndex(-1);
    uncountPlayer(id);
    rememberRemovedPlayer(p);
    sendRemovedPlayer(p);
    // Must stay last: the steps above work through p, and that reference is dead once the record
    // is erased.
    erasePlayer(id);
}

// Only sets a flag, so records, references and list walks in the caller stay valid until
// killDelayedPlayers runs.
void killPlayerLater(PlayerId id) {
    playerRecord(id).flags |= kPlayerToBeRemoved;
}

void killDelayedPlayers() {
    TraceScope trace("killDelayedPlayers()");
    for (;;) {
        // The search starts again from the first player after each removal, because the erased id
        // cannot be stepped from. Players marked during a removal are found as well.
        const PlayerId marked = findPlayerIf(firstPlayer(), noPlayer(), [](const AI_Player& p) {
            return (p.flags & kPlayerToBeRemoved) != 0;
        });
        if (marked == noPlayer()) return;
        killPlayer(marked);
    }
}

void clearPlayerId(VehicleInstance* vehicle, PlayerId player) {
    TraceScope trace("clearPlayerId(VehicleInstance * vehicle, PlayerId player)");
    if (!vehicle) return;
    // The load itself stays on the vehicle; only its reference to the player goes.
    for (AI_Order& order : vehicle->cargo) {
        auto& refs = order.competitors;
        auto found =
            std::find_if(refs.begin(), refs.end(), [&](const PlayerRef& r) { return r.player == player; });
        if (found != refs.end()) refs.erase(found);
    }
}
