// Check points, leg weights, advancements of racers and node passes.
#include "ai/rules/race_progress.h"

#include "ai/rules/chases.h"
#include "ai/rules/race_track.h"
#include "ai/rules/races.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/law_values.h"
#include "ai/world/module_section_records.h"
#include "ai/world/module_sections.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"

namespace {

// Turns a racer's position and its count of passed check points into one comparable number, the
// negated distance still to drive, so the racer nearest the end has the largest value.
// calculateWeigthsPerSubstate has to run before the weights are read, because checkRaceCheckPoints
// adds the stored weight of the remaining legs to the way to the current target. The count in the
// player record picks that weight, and onNodePass tests it before a lap racer may finish. The
// trial mode works with straight distances instead, and its count is set in onNodePass.
constexpr int kFinishTargetSet = 10;

double wayTo(const AI_Player& p, NodeId node) {
    if (node.isNone()) return 0.0;
    double way = 0.0;
    routeDistance(0, p.position, PositionId(node), way);
    return way;
}

double legWeight(int substate) {
    const auto& w = simulationState().legWeights;
    // The count is clamped to the table's ends, so a count beyond the last entry reads the last
    // weight instead of running past the array.
    if (substate < 0) substate = 0;
    if (substate >= static_cast<int>(w.size())) substate = static_cast<int>(w.size()) - 1;
    return w[static_cast<size_t>(substate)];
}

// An empty route gives a way of 0 and leaves only the leg weight. With 400 to the route's end and
// a weight of 1500 the advancement is -1900.
void advanceToRouteEnd(AI_Player& p) {
    const NodeId end = p.route.empty() ? NodeId() : p.route.back().node;
    p.advancement = -wayTo(p, end) - legWeight(p.checkPointsPassed);
}

double straight(NodeId node, const dvector3& at) {
    return node.isNone() ? 0.0 : distance(nodeAt(node).position, at);
}

}  // namespace

void calculateWeigthsPerSubstate() {
    TraceScope trace("calculateWeigthsPerSubstate()");
    auto& w = simulationState().legWeights;
    const int race = simulationState().raceNumber;
    if (race == 1 || race == 2) {
        const std::array<int, 3> order = checkPointOrder(kKindAI);
        for (int leg = 0; leg < kRaceLegs; ++leg) {
            const NodeId from = raceCheckPoint(order[static_cast<size_t>(leg % 3)]);
            const NodeId to = raceCheckPoint(order[static_cast<size_t>((leg + 1) % 3)]);
            double d = 0.0;
            if (!from.isNone() && !to.isNone()) nodeDistance(0, from, to, d);
            w[static_cast<size_t>(leg)] = d;
        }
    }
    // Summing from the back turns single legs into remainders: with 500 in w[7] and 700 in w[8],
    // w[8] stays 700 and w[7] becomes 1200. The zeros are the base of that sum, as no leg follows
    // the ninth.
    w[9] = w[10] = w[11] = 0.0;
    for (int k = 10; k >= 0; --k) w[static_cast<size_t>(k)] += w[static_cast<size_t>(k + 1)];
}

void checkRaceCheckPoints(PlayerId id) {
    AI_Player& p = playerRecord(id);
    if (p.checkPointsPassed >= kFinishTargetSet) {
        advanceToRouteEnd(p);
        return;
    }
    const std::array<int, 3> order = checkPointOrder(p.kind);
    const dvector3 at = p.currentCoordinates();
    NodeId target;
    for (size_t i = 0; i < order.size(); ++i) {
        const NodeId point = raceCheckPoint(order[i]);
        if (point.isNone() || distance(nodeAt(point).position, at) > kCheckPointReach) continue;
        // The modulo closes the lap: near order[2] the next target is order[0] again.
        target = raceCheckPoint(order[(i + 1) % order.size()]);
        break;
    }
    if (target.isNone()) {
        advanceToRouteEnd(p);
        return;
    }
    if (p.checkPointsPassed == kRaceLegs) target = raceFinishNode(p.racerSlot);
    // A route that already ends at the target means this check point has been counted. Without the
    // test, every cycle spent within reach would count it once more.
    if (target.isNone() || (!p.route.empty() && p.route.back().node == target)) {
        advanceToRouteEnd(p);
        return;
    }
    addRouteRequest(id, PositionId(target), kWayPointDestination);
    p.syncPending = 1;
    ++p.checkPointsPassed;
    // The count is raised first, so the weight covers only the legs beyond the new target. At the
    // first check point it goes from 0 to 1, and w[1] leaves out the leg now being driven.
    p.advancement = -wayTo(p, target) - legWeight(p.checkPointsPassed);
}

void checkTrialCheckPoints(PlayerId id) {
    AI_Player& p = playerRecord(id);
    const dvector3 at = p.currentCoordinates();
    const NodeId check = trialCheckNode();
    const NodeId finish = trialFinishNode();
    if (p.checkPointsPassed == 1) {
        p.advancement = -straight(finish, at);
        return;
    }
    // Before the check point the whole remaining course counts: 300 to the check point and 500
    // from there to the finish give -800.
    const double lastLeg =
        check.isNone() || finish.isNone() ? 0.0 : distance(nodeAt(check).position, nodeAt(finish).position);
    p.advancement = -(straight(check, at) + lastLeg);
}

void onNodePass(PlayerId id, NodeId node, dvector3 direction) {
    TraceScope trace("onNodePass(PlayerId player, NodeId node, dvector3 direction)");
    // This also protects the finish test below: a track without a finish line node yields a none
    // id, which a none node would equal.
    if (node.isNone()) return;
    AI_Player& p = playerRecord(id);
    const int mode = aiStartState().gameMode;
    if (p.kind == kKindLive) {
        if (mode == 0) {
            const ViolationRecord& law = p.violations;
            if (countViolations(law) > 0) copsOnHim(id);
            if (law.racketeerClaim.amount > 0.0 || law.racketeerMark) mafiaOnHim(id);
        }
        if (NodeEvent* event = nodeAt(node).event.get(); event && nodeEventShows(*event, direction, aiTime()))
            if (GameLink* link = gameLink()) link->pagerPrint(event->text.c_str());
        if (mode == 0) retraceAllCompetitors();
    }
    // A live driver never finishes here; his finish with place and prize is finishPlayer's work.
    if (p.state != kStateRacing || p.kind == kKindLive) return;
    if ((mode == 0 || mode == 1) && p.checkPointsPassed >= kRaceLegs && node == raceFinishLineNode()) {
        finishRacingPlayer(id);
        return;
    }
    if (mode == 2) {
        if (isTrialFinishLineName(node))
            finishRacingPlayer(id);
        else if (isTrialCheckName(node))
            p.checkPointsPassed = 1;
    }
}
