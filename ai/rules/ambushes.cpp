// Arming, switching and posting at ambushes.
#include "ai/rules/ambushes.h"

#include <algorithm>
#include <vector>

#include "ai/rules/chases.h"
#include "ai/rules/market_share.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/module_section_records.h"
#include "ai/world/module_switch.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/route_checks.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/route_search.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// The route metric of the approach test.
constexpr int kApproachMetric = 1;

// Only the police type is tested, so an ambush of any other type is staffed with racketeer cars.
int32_t kindOf(const AI_Ambush& ambush) {
    return ambush.type == kAmbushPolice ? kKindPolice : kKindMafia;
}

bool isOn(const AI_Ambush& ambush) {
    return ambush.moduleSwitch.on != 0;
}

void switchOffObjectsOf(int32_t type) {
    for (const auto& ambush : worldTables().ambushes)
        if (ambush->type == type) setAmbushObjects(*ambush, kAmbushObjectsIdle);
}

// The nearest car of the ambush's kind to the live player's last known
// place that is free to be posted and not shown by the game.
PlayerId postableCar(const AI_Ambush& ambush) {
    const int32_t kind = kindOf(ambush);
    const dvector3 live = cycleTimes().livePlayer;
    GameLink* link = gameLink();
    PlayerId best = noPlayer();
    double nearest = 0.0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        // Waiting cars, cars already posted at an ambush and cars the game itself drives are
        // passed over; taking a posted car would leave two ambushes holding the same player.
        if (p.kind != kind || (p.flags & (kPlayerWaiting | kPlayerAmbushed | kPlayerDrivenByGame))) continue;
        // A car whose game object has physics is skipped, since posting moves the car to another
        // place. Without a game link, or with qvId -1, there is no such object to ask about and
        // the car stays eligible.
        if (p.qvId != -1 && link && link->anmObjHasPhys(p.qvId)) continue;
        const double d = distance(positionCoordinates(p.position), live);
        // The test for no player lets the first candidate in whatever its distance; after that the
        // strict comparison keeps the earlier of two equally near cars.
        if (best == noPlayer() || d < nearest) {
            best = id;
            nearest = d;
        }
    }
    return best;
}

// The ambush must hold no car yet, which activateAmbush checks. Overwriting attachedPlayer would
// leave the earlier car flagged as ambushed with no ambush pointing to it, so postableCar would
// pass it over from then on.
void post(AI_Ambush& ambush, PlayerId car) {
    ambush.attachedPlayer = car;
    resetPlayerAtPosition(car, ambush.facingPlace);
    setPlayerTimeoutNever(car);
    playerRecord(car).flags |= kPlayerAmbushed;
}

}  // namespace

void setAmbushObjects(const AI_Ambush& ambush, int state) {
    GameLink* link = gameLink();
    if (!link) return;
    for (int32_t number : ambush.objectNumbers) {
        // Object 2345, for example, reaches the game as 345.
        const int n = number % kAmbushObjectNumbers;
        if (ambush.type == kAmbushPolice)
            link->setPinObjectState(n, state);
        else
            link->setMineObjectState(n, state);
    }
}

void switchOffPoliceAmbushes() {
    switchOffObjectsOf(kAmbushPolice);
}

void switchOffRacketeerAmbushes() {
    switchOffObjectsOf(kAmbushMafia);
}

// Each call arms afresh: the old mark is cleared before the new draw. An ambush that is already on
// stays on, because updateAmbushes reads the mark only for those that are off.
void markAmbushes() {
    TraceScope trace("markAmbushes()");
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    for (const auto& ambush : worldTables().ambushes) {
        ambush->marked = 0;
        if (ambush->type == kAmbushPolice) {
            ambush->marked = worldRandom()(kArmingDraws) < kArmingBelow;
        } else if (ambush->type == kAmbushMafia && live) {
            const ViolationRecord& v = live->violations;
            // An open claim or the mark is enough on its own. With neither, the ambush keeps the 0
            // set above and no random number is drawn for it.
            if (!(v.racketeerClaim.amount > 0.0) && !v.racketeerMark) continue;
            if (liveShareAbove20()) ambush->marked = worldRandom()(kArmingDraws) < kArmingBelow;
        }
    }
}

bool livePlayerApproaches(const AI_Ambush& ambush) {
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live) return false;
    const double d = distance(ambush.position, live->currentCoordinates());
    // The straight distance is tested first, so the route is traced only inside the window. At 200
    // m or 700 m the answer is no; exactly 250 m and 600 m still count as approaching.
    if (d < kApproachNearest || d > kAmbushFarDistance) return false;
    Route hops;
    double cost = 0.0;
    traceHopsBetween(hops, kApproachMetric, live->position, ambush.place, cost);
    // Fewer than two hops give no direction of arrival to judge.
    if (hops.size() < 2) return false;
    orientHops(hops);
    // The tangent follows the road's own direction. It is turned round when the last hop that has
    // a road is driven against that road, so it then points the way the player will arrive. A
    // positive dot product means less than 90 degrees between this and the way the ambush faces.
    dvector3 tangent = tangentAt(ambush.place);
    const auto entering =
        std::find_if(hops.rbegin(), hops.rend(), [](const Hop& h) { return !h.road.isNone(); });
    if (entering != hops.rend() && (entering->flags & kHopAgainstRoad)) tangent = tangent * -1.0;
    return dot(tangent, ambush.direction) > 0.0;
}

void updateAmbushes() {
    TraceScope trace("updateAmbushes()");
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    for (const auto& ambush : worldTables().ambushes) {
        // An ambush that is on is tested only for going off. It goes on between 250 and 600 m but
        // off only beyond 600 m, so a player who drives right up to it or past it does not switch
        // it off. The mark is not cleared here, so it can go on again at a later approach.
        if (isOn(*ambush)) {
            if (!live || distance(live->currentCoordinates(), ambush->position) > kAmbushFarDistance)
                activateAmbush(ambush.get(), false);
            continue;
        }
        if (!ambush->marked || !livePlayerApproaches(*ambush)) continue;
        activateAmbush(ambush.get(), true);
        // Linked ambushes that are on but not being approached go off at once, without waiting for
        // the player to be far away.
        for (AI_Ambush* linked : ambush->linked)
            if (linked && isOn(*linked) && !livePlayerApproaches(*linked)) activateAmbush(linked, false);
    }
}

// The current state is read before the switch is written. Repeating a call with the same value
// therefore posts no second car and releases none, though the module switch is still applied
// again.
void activateAmbush(AI_Ambush* ambush, bool v) {
    TraceScope trace("activateAmbush(AI_Ambush * ambush, bool v)");
    if (v && !isOn(*ambush)) {
        // The ambush goes on even when no free car is found; it then has no attached player.
        if (ambush->attachedPlayer == noPlayer())
            if (const PlayerId car = postableCar(*ambush); !(car == noPlayer())) post(*ambush, car);
        setAmbushObjects(*ambush, kAmbushObjectsIdle);
    } else if (!v && isOn(*ambush)) {
        releaseAttachedPlayer(ambush);
        setAmbushObjects(*ambush, kAmbushObjectsIdle);
    }
    ambush->moduleSwitch.on = v ? 1 : 0;
    applyModuleSwitch(ambush->moduleSwitch);
}

void releaseAttachedPlayer(AI_Ambush* ambush) {
    TraceScope trace("releaseAttachedPlayer(AI_Ambush * ambush)");
    if (ambush->attachedPlayer == noPlayer()) return;
    // The car's player may have been removed meanwhile. The ambush must forget the identity even
    // then, or it would never take a new car.
    if (AI_Player* car = findPlayerRecord(ambush->attachedPlayer)) {
        releasePlayerAssignment(ambush->attachedPlayer);
        car->flags &= ~kPlayerAmbushed;
    }
    ambush->attachedPlayer = noPlayer();
}

void releaseAmbushPlayer(PlayerId player) {
    TraceScope trace("releaseAmbushPlayer(PlayerId player)");
    AI_Player& car = playerRecord(player);
    for (const auto& ambush : worldTables().ambushes) {
        if (!(ambush->attachedPlayer == player)) continue;
        releaseAttachedPlayer(ambush.get());
        // The objects are laid out only if the ambush is still on; one already switched off keeps
        // them idle.
        if (isOn(*ambush)) setAmbushObjects(*ambush, kAmbushObjectsOut);
        const PlayerId live = getLivePlayer();
        const AI_Player* target = findPlayerRecord(live);
        // Without a live player the car is released but gets no route and no chase target.
        if (!target) continue;
        addRouteRequest(player, target->position, kWayPointTarget);
        car.chaseTarget = live;
        if (ambush->type == kAmbushMafia)
            mafiaOnHim(live);
        else
            copsOnHim(live);
    }
}

// The limit holds only while the car is attached: once releaseAttachedPlayer has run, the same car
// gets kNoSpeedLimit.
double querySpeedLimit(PlayerId player) {
    TraceScope trace("querySpeedLimit(PlayerId player)");
    const AI_Player& p = playerRecord(player);
    if (p.kind != kKindPolice) return kNoSpeedLimit;
    for (const auto& ambush : worldTables().ambushes)
        if (ambush->attachedPlayer == player) return ambush->speedLimit;
    return kNoSpeedLimit;
}
