// Taking, leaving and removing presents.
#include "ai/rules/present_taking.h"

#include <memory>

#include "ai/rules/competition.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/present_placement.h"
#include "ai/rules/races.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_report.h"
#include "ai/world/ai_task.h"
#include "ai/world/game_link.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {


// The one-shot event that takes a present in the next cycle.
class PresentPickEvent : public AiEvent {
public:
    // Keeps ids instead of references, since the player or the present may be gone by the time the
    // event runs.
    PresentPickEvent(PlayerId player, PresentId present)
        : AiEvent("PresentPick", aiTime(), 0.0), player_(player), present_(present) {}
    void run() override {
        // The player left, or another player took the present (or it was
        // removed) since the request: nothing is left to take.
        const PresentRecord* present = presentList().find(present_);
        // The present is looked up with find, whose null result is handled here, so a request that
        // has lost its object ends quietly before takePresent looks up both records.
        if (!findPlayerRecord(player_) || !present || present->marker != kPresentMarker) return;
        takePresent(player_, present_);
    }

private:
    PlayerId player_;
    PresentId present_;
};

// Checks what taking a present must: a race ends unless it is fuel; a
// parked car cannot be taken. False for a parked car.
bool mayTake(const PresentRecord& present) {
    // This runs before the parked test, so asking for a parked car ends the race too. pickPresent
    // and takePresent both call mayTake, so the race already ends at the request, not only at the
    // taking.
    if ((present.flags & kPresentClassMask) != kPresentClassFuel) disqualifyCurrentRacer();
    // A bit test, so the objects of createPresentAtNode, which carry a further flag, are refused
    // as well.
    if (present.flags & kPresentClassParked) {
        AI_REPORT(0, kAiSeverityFatalError, "pickPresent called for a parked car", "", "");
        return false;
    }
    return true;
}

}  // namespace

// Undoes claim: the node is freed and the class count lowered, which lets the next top-up place a
// replacement. A present left by looseSemitrailer was given no node of its own.
void destroyPresentSilently(PresentId present) {
    TraceScope trace("destroyPresentSilently(PresentId present)");
    const PresentRecord& record = presentRecord(present);
    if (!record.node.isNone()) nodeAt(record.node).flags &= ~kNodeHasPresent;
    const int index = presentClassIndex(record.flags);
    if (index >= 0) --simulationState().presentCounts[index];
    // Comes last, because `record` refers to the entry being erased.
    presentList().erase(present);
}

void destroyPresent(PresentId present) {
    // The result is dropped; the call is there to look the id up before the game is told anything.
    presentRecord(present);
    // Sent while the record is still in the list, so the id can still be looked up during
    // delivery.
    deliverPresentEvent(present, kPresentDestroyed);
    destroyPresentSilently(present);
}

void destroyPresentAtNode(NodeId node) {
    PresentId found = noPresent();
    // The search only remembers the id, and the removal waits until the walk is over, so the list
    // does not change under forEach.
    presentList().forEach([&](PresentId id, const PresentRecord& record) {
        if (found == noPresent() && record.node == node) found = id;
    });
    if (found == noPresent()) {
        reportInternalError("07391", 512);
        return;
    }
    destroyPresent(found);
}

void pickPresent(PlayerId player, PresentId present) {
    TraceScope trace("pickPresent(PlayerId player, PresentId present)");
    // Looks the player up at the request, before anything is queued; the result is not needed.
    playerRecord(player);
    if (!mayTake(presentRecord(present))) return;
    aiTaskList().pushFront(std::make_unique<PresentPickEvent>(player, present));
}

void takePresent(PlayerId player, PresentId present) {
    TraceScope trace("_pickPresent(PlayerId player, PresentId present)");
    AI_Player& p = playerRecord(player);
    PresentRecord& record = presentRecord(present);
    if (!mayTake(record)) return;
    if ((record.flags & kPresentClassSemitrailer) && record.vehicle) {
        p.semitrailer = std::move(record.vehicle);
        // The object that showed the present goes on as the player's semitrailer, so its handle
        // moves along with the vehicle.
        p.semitrailer->object = record.object;
        // A mission's clock starts when it is taken; a semitrailer a player
        // left keeps the deadline its load had.
        std::vector<AI_Order>& cargo = p.semitrailer->cargo;
        // A mission with a delivery time of 600 taken at time 1000 is due at 1600. Only the first
        // order gets a deadline. `dropped` is set by looseSemitrailer, so leaving and retaking a
        // load gains no time.
        if (!record.dropped && !cargo.empty()) cargo.front().deadline = aiTime() + cargo.front().deliveryTime;
        if (player == getLivePlayer()) handOverCargo(player);
    }
    if (record.look >= 0) {
        // Gives back the use that pickPresentLook counted, which makes this look likelier again.
        // The index is checked against the table first.
        auto& kinds = worldTables().entityKinds;
        if (static_cast<size_t>(record.look) < kinds.size())
            --kinds[static_cast<size_t>(record.look)]->useCount;
    }
    // `record` must not be used after this call. Its flags are still as placed, although the
    // vehicle has moved out, so the right class count goes down.
    destroyPresent(present);
    dropFromCompetitionIfIdle(player);
    updateTownAAFlag(p);
    if (GameLink* link = gameLink()) link->updatePlayerCargoMass();
}

void looseSemitrailer(PlayerId player) {
    TraceScope trace("looseSemitrailer(PlayerId player)");
    AI_Player& p = playerRecord(player);
    if (!holdsModel(p.semitrailer.get())) return;
    // Done while the semitrailer and its cargo still belong to the player; the move below takes
    // both away.
    if (player == getLivePlayer()) dropCargoEntries(player);
    auto present = std::make_unique<PresentRecord>();
    present->vehicle = std::move(p.semitrailer);
    present->position = p.currentCoordinates();
    present->place = getPositionId(present->position);
    present->dropped = 1;
    present->object = present->vehicle->object;
    // The load decides the class, and with it which target the left semitrailer counts towards: an
    // empty one means one fewer placed at a base, a loaded one means one fewer mission.
    if (present->vehicle->cargo.empty()) {
        present->flags = kPresentClassSemitrailer;
        present->since = aiTime();
    } else {
        present->flags = kPresentClassMission;
    }
    // Counted directly because there is no node to mark. The index is valid, since both branches
    // above set a bare class.
    ++simulationState().presentCounts[presentClassIndex(present->flags)];
    registerPresent(std::move(present));
    dropFromCompetitionIfIdle(player);
    updateTownAAFlag(p);
}
