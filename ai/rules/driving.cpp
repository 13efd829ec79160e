// Driving decisions of the computer players.
#include "ai/rules/driving.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/rules/competition.h"
#include "ai/rules/cycle_steps.h"
#include "ai/rules/hiring.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/order_tracing.h"
#include "ai/rules/races.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_config.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/message_tables.h"
#include "ai/world/parking_records.h"
#include "ai/world/player_cargo.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/road_moves.h"
#include "ai/world/route_ends.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_queries.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// Decides how far computer players drive and what they do when they arrive. processMove ends waits
// that are over and moves a player by the distance prescribeAdvance returns. Once a trajectory is
// used up, actOnArrival sorts the player by kind, game mode and state: racers finish, hirelings
// wait at their place, truckers go from fetching an order to carrying it and on to the next job.
// actOnSemiArrival covers a player at its route's last node with trajectory points left. Decisions
// rest on the player's record and the shared simulation state.
constexpr int kFinishReached = 10;
// The check-point count doubles as the finish state: 10 is a finish still to be handled, 11 one
// already handled, whose later arrivals must not count again.
constexpr int kFinishHandled = 11;
constexpr double kArrivalPause = 1.0;
constexpr double kRacerPause = 20.0;
constexpr double kHireWaitBase = 1200.0;
constexpr uint32_t kHireWaitSpread = 1500;
constexpr double kLicenceTimeBase = 360.0;
constexpr uint32_t kLicenceTimeSpread = 360;
constexpr int kSlotOccupied = 2;

double cycleStep() {
    const CycleTimes& t = cycleTimes();
    return aiTime() - t.previous;
}

bool wakeTimeCame(const AI_Player& p) {
    return aiTime() >= p.wakeTime;
}

// In mode 1 everyone races; in mode 0 only a player in the racing state does. Mode 2 is handled
// separately in actOnArrival.
bool isRacer(const AI_Player& p) {
    const int mode = aiStartState().gameMode;
    return mode == 1 || (mode == 0 && p.state == kStateRacing);
}

// Steps 3 of a racer's arrival; true when the arrival ends there.
bool finishRace(AI_Player& p) {
    const double licenceTime = kLicenceTimeBase + worldRandom()(kLicenceTimeSpread);
    RaceResult result;
    result.licenceTime = licenceTime;
    // The time is measured only while the racing flag is set; otherwise the time already in the
    // record is reported.
    if (p.flags & kPlayerRacing) p.raceTime = aiTime() - p.raceStartTime;
    result.raceTime = p.raceTime;
    SimulationState& s = simulationState();
    // Only the first finisher of a field that still has competitors wins. This must be read before
    // countFinisher and removeFromRace below change the race.
    if (s.finishers == 0 && !s.competitors.empty()) {
        // The word counts wins in a row, since any other finish sets it back to 0. A first win
        // gives flags 1, later ones 3.
        const int wins = ++p.competitionWord;
        result.licenceFlags = wins == 1 ? 1u : 3u;
        result.bonusCount = wins;
        result.licences = raceWinLicences(wins);
        p.addLicences(licenceTime, result.licences);
    } else {
        p.competitionWord = 0;
    }
    sendPlayerMessage(p, kMessageResult, &result);
    p.checkPointsPassed = kFinishHandled;
    countFinisher(p);
    removeFromRace(p.selfId);
    const int mode = aiStartState().gameMode;
    if (mode == 1 || mode == 2) {
        p.setTimeoutNever();
        // False lets actOnArrival go on to the arrival messages, whereas a racer of the regular
        // game is finished with here.
        return false;
    }
    p.state = kStateFree;
    p.setTimeout(kRacerPause);
    traceToArbitraryDestination(p.selfId, p.position);
    // Left at 11, the count would make actOnArrival ignore this player's arrivals in a later race.
    p.checkPointsPassed = 0;
    p.updateFlags();
    checkRacesOver();
    return true;
}

void arriveForHire(AI_Player& p) {
    p.flags |= kPlayerAtHiringPlace;
    p.setTimeout(kHireWaitBase + worldRandom()(kHireWaitSpread));
    WorldTables& t = worldTables();
    // The parking id is used as an index into the table, so both it and the slot are checked
    // against their ranges; a player without a valid place just waits.
    if (p.parkingId >= 0 && static_cast<size_t>(p.parkingId) < t.parkings.size()) {
        auto& slots = t.parkings[static_cast<size_t>(p.parkingId)]->slots;
        if (p.parkingSlot >= 0 && static_cast<size_t>(p.parkingSlot) < slots.size())
            slots[static_cast<size_t>(p.parkingSlot)].flags |= kSlotOccupied;
    }
    SimulationState& s = simulationState();
    ++s.hiredWaitingCount;
    // Room is made early: with 10 cars for hire wanted, the ninth one waiting already sends off a
    // hireling whose time is over, if there is one.
    if (s.hiredWaitingCount > keptConfiguration().carsForHire - 2) {
        const PlayerId expired = pickExpiredHireling(firstPlayer(), noPlayer(), worldRandom());
        if (!(expired == noPlayer())) cancelSellingOrHiring(expired);
    }
}

// Where a trucker carrying a load unloads: the town's first node when that
// takes deliveries, else its name node (the last that does), the place the
// load was routed to. A town listing its entry first would otherwise never
// take the load, and the trucker would stand at its gate for ever.
int unloadSlot(const AI_Town& town) {
    // With unloading nodes at 1 and 3 the result is 3, at 0 and 3 it is 0, and with none it stays
    // 0.
    int slot = 0;
    for (size_t i = 0; i < town.nodes.size(); ++i)
        if (town.nodes[i].flags & kTownNodeUnload) {
            if (i == 0) return 0;
            slot = static_cast<int>(i);
        }
    return slot;
}

// One step of the trucker's round for each arrival, chosen by state: a carried load is unloaded, a
// fetched order is loaded, and in any other state a new town and order are picked.
void arriveAsTrucker(AI_Player& p) {
    const PlayerId id = p.selfId;
    if (p.state == kStateCarryingOrder) {
        AI_Order* cargo = p.getCargo();
        // A load no town takes cannot be unloaded anywhere.
        if (!cargo || cargo->destinationTown.isNone()) {
            p.state = kStateFree;
            sendForSomething(id);
            return;
        }
        // The sign gives the direction: negative unloads, positive loads.
        double quantity = -kLoadAll;
        int playerOrder = -1;
        const AI_Town& town = townAt(cargo->destinationTown);
        loadOrder(id, town.engineIndex, unloadSlot(town), quantity, playerOrder);
        // The state is set before sendForSomething, so that a state chosen there is not
        // overwritten.
        p.state = kStateFree;
        p.setTimeout(kArrivalPause);
        sendForSomething(id);
        p.updateFlags();
        return;
    }
    if (p.state == kStateFetchingOrder) {
        double quantity = kLoadAll;
        int playerOrder = -1;
        loadOrder(id, QvIndex(p.targetTown), p.targetOrder, quantity, playerOrder);
        // Whether loading worked is judged by the cargo now present. Without one the trucker is
        // sent for the closest order, otherwise to the order's town.
        if (!p.getCargo()) {
            sendForClosestOrder(id);
        } else {
            traceToOrderTown(id);
            p.state = kStateCarryingOrder;
        }
        p.setTimeout(kArrivalPause);
        return;
    }
    const TownId town = pickUnmarkedTown();
    int order = -1;
    if (!town.isNone()) {
        // The target town is kept as the engine's index and not as a TownId, hence the QvIndex
        // made from it on arrival.
        p.targetTown = townAt(town).engineIndex.value;
        order = pickRandomTownOrder(id, townAt(town).engineIndex);
    }
    p.targetOrder = order;
    // -1 means that no town or no order was found; the trucker then drives on without a job and
    // tries again at its next arrival.
    if (order == -1) {
        traceToMatchingNode(id, routeEndNode(p));
    } else {
        traceToOrderNumber(id, QvIndex(p.targetTown), order);
        p.state = kStateFetchingOrder;
    }
    p.setTimeout(kArrivalPause);
}

}  // namespace

bool isLocalLive(const AI_Player& player) {
    return player.kind == kKindLive && !(player.flags & kPlayerRemoteDriver);
}

// A waiting player has not arrived, even with an empty trajectory, so its arrival is not handled
// again while it stands.
bool hasArrived(const AI_Player& player) {
    return player.kind != kKindLive && !(player.flags & kPlayerWaiting) && player.trajectory.empty();
}

// The whole part of the root of wins + 1, at most 3: wins 1 and 2 give 1 licence, 3 to 7 give 2,
// from 8 on 3.
int raceWinLicences(int wins) {
    return std::min(3, static_cast<int>(std::sqrt(static_cast<double>(wins) + 1.0)));
}

int processMove(PlayerId id) {
    TraceScope trace("processMove(PlayerId player)");
    AI_Player& p = playerRecord(id);
    const bool waiting = (p.flags & kPlayerWaiting) != 0;
    const SimulationState& s = simulationState();
    // A seller whose time is over leaves only when its category has as many waiting as wanted;
    // until then it stays on past its wake time.
    if (p.state == kStateForSale && waiting && wakeTimeCame(p) && p.saleCategory &&
        p.saleCategory->waiting >= p.saleCategory->wanted)
        cancelSellingOrHiring(id);
    // The flag is read afresh, since the cancellation above may have changed the player.
    if (p.state == kStateForHire && (p.flags & kPlayerWaiting) && wakeTimeCame(p) &&
        s.hiredWaitingCount >= keptConfiguration().carsForHire)
        cancelSellingOrHiring(id);
    // Sellers and hirelings are left out because the two tests above decide about them. A pending
    // start of driving ends the other waits early.
    if ((p.flags & kPlayerWaiting) && p.state != kStateForSale && p.state != kStateForHire &&
        (s.drivingStartPending || wakeTimeCame(p)))
        releasePlayerAssignment(id);
    if ((p.flags & kPlayerReleaseOnWake) && wakeTimeCame(p)) releasePlayerAssignment(id);
    // Flags are read again here, so a player released just above can move in the same call.
    if (!(p.flags & kPlayerDrivenByGame) && !(p.flags & kPlayerWaiting)) {
        double d = prescribeAdvance(id);
        advancePlayer(id, d);
        sendPlayerMessage(p, kMessageMoved);
    }
    return 0;
}

double prescribeAdvance(PlayerId id) {
    TraceScope trace("prescribeAdvance(PlayerId player)");
    AI_Player& p = playerRecord(id);
    GameLink* link = gameLink();
    const double dt = cycleStep();
    const bool hasObject = p.qvId != -1 && link;
    if (hasObject) {
        const double advised = link->getVehicleAdvisedSpeed(p.qvId);
        // A negative value means that there is no advice. Advice of 0 counts and holds the vehicle
        // still, and any advice bypasses all the rules below.
        if (advised >= 0.0) return dt * advised;
    }
    const double base = simulationState().baseSpeed;
    double s = std::max(kLeastSpeed, base);
    // Damage takes away up to half the speed: 0.4 leaves 80 percent, 1 leaves 50.
    s *= 1.0 - (hasObject ? link->getAnmObjDamage(p.qvId) : 0.0) / 2.0;

    if (p.isCompeting() && !(p.flags & kPlayerBribeEffect3)) {
        double gap = 0.0;
        const bool liveAhead = compareAdvanceWithLivePlayer(p, gap);
        // A competitor is drawn towards the live player, more strongly the wider the gap. At base
        // speed 20, a rival behind him drives 24 at half the full gap and 28 from the full gap on;
        // one in front drives 16 and 12. The speed is set anew from the base, so damage does not
        // slow a competitor.
        const double r = std::clamp(std::fabs(gap) / kCompetitorGap, 0.0, 1.0);
        const bool regular = aiStartState().gameMode == 0;
        if (liveAhead) {
            s = (1.0 + 0.4 * r) * base;
            // leadMark still holds the side from the previous call, so the route is traced again
            // only when the lead changes, not on every cycle.
            if (regular && p.leadMark == 0) retraceCompetitorRegular(id);
        } else {
            s = (1.0 - 0.4 * r) * base;
            if (regular && p.leadMark == 1) retraceCompetitorRegular(id);
        }
        s = std::max(s, kLeastCompetitorSpeed);
        p.leadMark = liveAhead ? 1 : 0;
    }
    if (p.kind == kKindPolice) s *= kPoliceSpeedFactor;

    if (hasObject && link->anmObjHasPhys(p.qvId) && dt > 1e-6) {
        const bool cruiseSet = p.cruiseOn == 0;
        const double c = p.cruiseSpeed;
        double target = 1.0;
        // Below the range the filter aims at the cruise speed's share of it; outside, at 1, which
        // leaves the speed as it is.
        if (cruiseSet && c + 5.0 > 0.0 && c + 5.0 < kCruiseRange) target = c / kCruiseRange;
        // The filter advances 100 steps per unit of time and at least one, so its effect follows
        // the time passed and not the number of cycles: 0.055 gives 5 steps.
        const int steps = std::max(1, static_cast<int>(100.0 * dt));
        double out = 1.0;
        for (int i = 0; i < steps; ++i) out = p.speedFilter3.step(target);
        s *= out;
        if (cruiseSet && c > 0.0) {
            const double v = length(p.velocity);
            // Slows the vehicle gradually: at speed 20, cruise 10 and a step of 0.1, the cap is 20
            // - 20 / 10.1, about 18.
            const double cap = v - 0.5 * v * v * dt / (c + 0.1);
            if (s > cap) s = cap;
        }
    }
    return dt * s;
}

int actOnSemiArrival(PlayerId id) {
    TraceScope trace("actOnSemiArrival(PlayerId player)");
    AI_Player& p = playerRecord(id);
    if (p.route.empty() && !p.trajectory.empty()) reportInternalError("325696", kAiSeverityFatalError);
    if (p.trajectory.size() > 2) reportInternalError("2562", kAiSeverityFatalError);
    if (p.route.empty() || p.trajectory.empty()) return 0;
    const NodeId last = p.route.back().node;
    if (!(p.position.node == last)) return 0;
    // If no trajectory point belongs to the route's last node, the final point is dropped instead,
    // so the trajectory gets shorter either way before the player resumes from its end.
    if (!p.eraseTrajectoryPointsAtNode(last)) {
        if (p.trajectory.empty()) reportInternalError("23464", kAiSeverityFatalError);
        p.trajectory.pop_back();
    }
    p.resumeFromTrajectoryEnd();
    if (aiStartState().gameMode == 0) retraceCompetitorRegular(id);
    return 0;
}

int actOnArrival(PlayerId id) {
    TraceScope trace("actOnArrival(PlayerId player)");
    AI_Player& p = playerRecord(id);
    if (p.kind == kKindLive) return 0;
    if (p.kind == kKindGhost) {
        traceToArbitraryDestination(id, p.position);
        return 0;
    }
    const int mode = aiStartState().gameMode;
    if (isRacer(p)) {
        if (p.checkPointsPassed > kFinishReached) return 0;
        // When finishRace returns false, as in mode 1, the arrival goes on to the messages below.
        if (p.checkPointsPassed == kFinishReached && finishRace(p)) return 0;
    }
    // Setting the count to 11 makes the result go out once per player; later arrivals skip this
    // block.
    if (mode == 2 && p.checkPointsPassed < kFinishHandled) {
        sendPlayerMessage(p, kMessageResult);
        p.checkPointsPassed = kFinishHandled;
        countFinisher(p);
        removeFromRace(id);
        p.setTimeoutNever();
    }
    sendPlayerMessage(p, kMessageArrived);
    // An answer of 0 ends the arrival here, and the player gets no new destination from this
    // function.
    if (sendPlayerMessage(p, kMessageArrivedRetrace) == 0) return 0;
    if (mode == 2) return 0;
    if (isRacer(p)) {
        // The step may not be installed, so it is tested before the call; a racer's arrival ends
        // here in either case.
        if (const auto check = ruleCycleSteps().checkRaceCheckPoints) check(id);
        return 0;
    }
    if (p.state == kStateForSale) reportInternalError("073415", kAiSeverityFatalError);
    if (p.state == kStateForHire) {
        arriveForHire(p);
        return 0;
    }
    if (p.kind == kKindAI) {
        arriveAsTrucker(p);
        return 0;
    }
    traceToMatchingNode(id, routeEndNode(p));
    return 0;
}

// The end player is not examined, and the walk also stops at the end of the list. When nobody
// qualifies, the end itself is returned, so callers compare the result with what they passed.
PlayerId pickExpiredHireling(PlayerId first, PlayerId last, SubtractiveRandom& random) {
    std::vector<PlayerId> candidates;
    for (PlayerId p = first; !(p == last) && !(p == noPlayer()); p = nextPlayer(p)) {
        const AI_Player& player = playerRecord(p);
        if (player.state == kStateForHire && (player.flags & kPlayerWaiting) && wakeTimeCame(player))
            candidates.push_back(p);
    }
    if (candidates.empty()) return last;
    return candidates[random(static_cast<uint32_t>(candidates.size()))];
}
