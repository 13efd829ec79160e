// Chases of police and racketeer cars, and the racketeers' attack.
#include "ai/rules/chases.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ai/rules/ambushes.h"
#include "ai/rules/capital.h"
#include "ai/rules/order_dropping.h"
#include "ai/rules/order_prices.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_task.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/vehicle_records.h"

namespace {

// Adds the value of the cargo the racketeers took to the penalty total.
class Forfeit : public AiEvent {
public:
    // The value is fixed here because the cargo it was summed from has already been dropped when
    // the event runs.
    Forfeit(double value, double due) : AiEvent("Forfeit", due, 0.0), value_(value) {}
    void run() override {
        addToPenaltyTotal(value_);
        eventBanner(kBannerForfeit, nullptr);
    }

private:
    double value_;
};

void sendChasers(PlayerId player, int32_t kind) {
    AI_Player& target = playerRecord(player);
    if (target.state == kStateRacing) return;
    const dvector3 at = positionCoordinates(target.position);
    struct Candidate {
        PlayerId id;
        double distance;
    };
    std::vector<Candidate> candidates;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        // A car already chasing someone is not excluded, so it can be drawn away from its earlier
        // target to this one.
        if (p.kind != kind || (p.flags & (kPlayerWaiting | kPlayerAmbushed))) continue;
        candidates.push_back({id, distance(positionCoordinates(p.position), at)});
    }
    // The stable sort leaves cars at equal distance in player list order, so the choice between
    // them is repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    const size_t sent = std::min(candidates.size(), size_t(kChasersPerCall));
    for (size_t i = 0; i < sent; ++i) {
        // updateChasedCars() renews the way point under this same key and callOff() cancels it, so
        // all three have to use the same one.
        addRouteRequest(candidates[i].id, target.position, kWayPointTarget);
        playerRecord(candidates[i].id).chaseTarget = player;
    }
}

void callOff(PlayerId player, int32_t kind) {
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.kind != kind || !(p.chaseTarget == player)) continue;
        p.chaseTarget = noPlayer();
        // The chase's way point goes too: left in place it would still be
        // the end of every route the car is given.
        const NodeId from = routeEndNode(p);
        // The end node has to be read before this call, because the way point cancelled here takes
        // part in deciding where the route ends.
        cancelRouteRequest(id, kWayPointTarget);
        traceToMatchingNode(id, from);
    }
}

void callOffKind(PlayerId player, int32_t kind) {
    if (kind == kKindMafia)
        clearPlayerFromMafia(player);
    else
        releaseChasers(player);
}

}  // namespace

void copsOnHim(PlayerId player) {
    TraceScope trace("copsOnHim(PlayerId player)");
    sendChasers(player, kKindPolice);
}

void mafiaOnHim(PlayerId player) {
    TraceScope trace("mafiaOnHim(PlayerId player)");
    sendChasers(player, kKindMafia);
}

void releaseChasers(PlayerId player) {
    callOff(player, kKindPolice);
}

void clearPlayerFromMafia(PlayerId player) {
    TraceScope trace("clearPlayerFromMafia(PlayerId player)");
    callOff(player, kKindMafia);
}

void clearPlayerFromTail(PlayerId player) {
    TraceScope trace("clearPlayerFromTail(PlayerId player)");
    clearPlayerFromMafia(player);
    releaseChasers(player);
}

void updateChasedCars() {
    TraceScope trace("updateChasedCars()");
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& chaser = playerRecord(id);
        if (chaser.kind != kKindMafia && chaser.kind != kKindPolice) continue;
        if (chaser.chaseTarget == noPlayer()) continue;
        // callOffKind() resets chaser.chaseTarget further down, so the id is kept in a variable of
        // its own.
        const PlayerId targetId = chaser.chaseTarget;
        AI_Player* target = findPlayerRecord(targetId);
        // A target removed while chased: the chase has nothing left to follow.
        if (!target) {
            chaser.chaseTarget = noPlayer();
            continue;
        }
        // A chase of a live player keeps its target, but gets neither a catch nor a new way point
        // here.
        if (target->kind == kKindLive) continue;
        // At 29.9 m the target is caught; at exactly 30 m the chase goes on.
        if (distance(chaser.currentCoordinates(), target->currentCoordinates()) < kCatchDistance) {
            setPlayerTimeout(id, kCatchPause);
            setPlayerTimeout(targetId, kCatchPause);
            dropOrders(targetId);
            // This releases every car of the chaser's kind that is after the target, not just the
            // one that caught it. Those later in the list then have no target and are skipped in
            // this same pass. Cars of the other kind keep chasing.
            callOffKind(targetId, chaser.kind);
        } else {
            // The target moves on, so each pass sets the way point again to where it is now.
            addRouteRequest(id, target->position, kWayPointTarget);
        }
    }
}

int mafiaAttack(PlayerId player) {
    TraceScope trace("mafiaAttack(PlayerId player)");
    AI_Player& p = playerRecord(player);
    switchOffRacketeerAmbushes();
    const double claim = p.violations.racketeerClaim.amount;
    double worth = 0.0;
    // The loads are summed before anything is dropped. Without a loaded vehicle the worth stays 0,
    // and a claim of 0 or more is then taken in money.
    if (const VehicleInstance* vehicle = requireLoadedVehicle(p))
        for (const AI_Order& load : vehicle->cargo) worth += orderFullValue(load);
    // Cargo worth 12,000 against a claim of 8,000 is taken; at 8,000 against 8,000 the money goes
    // instead.
    if (worth > claim) {
        dropOrdersQuietly(player);
        eventBanner(kBannerMafiaTookCargo, nullptr);
        aiTaskList().pushBack(std::make_unique<Forfeit>(worth, aiTime() + kForfeitDelay));
    } else {
        addToPenaltyTotal(claim);
        eventBanner(kBannerMafiaTookMoney, nullptr);
        p.money -= claim;
    }
    p.violations.racketeerClaim = Charge();
    // The claim is cleared first, so the flags are not recomputed from a claim that is already
    // settled.
    p.updateFlags();
    // This has to follow the deduction, since a check is queued only when cash is already below 0:
    // 5,000 less a claim of 8,000 leaves -3,000 and queues one.
    scheduleBankruptcyCheck(player);
    clearPlayerFromMafia(player);
    return 0;
}
