// Advancements and places of a delivery competition or a race.
#include "ai/rules/competition_places.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "ai/rules/driving.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/bounds.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/message_format.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_network.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/town_records.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

// Measures how far the live player and the competitors still have to go, derives the live player's
// place and shows it on the screen. Advancement in a delivery is the remaining distance negated,
// so a larger value means nearer to the destination. updateAdvancementsRegular() refreshes these
// values, recalculateCompetitionPlace() turns comparisons with the live player into a place, and
// reportCompetitionState() puts that place on the screen only when it has changed. Finishers are
// counted ahead of everyone still driving.
constexpr double kNearDestination = 100.0;
constexpr double kProgressStep = 1.0;
constexpr int kHighestShownPlace = 9;

bool liveRacing(const AI_Player& live) {
    return live.state == kStateRacing;
}

}  // namespace

void updateAdvancementRegular(AI_Player* p, PositionId position) {
    TraceScope trace("updateAdvancementRegular(AI_Player * p, PositionId position)");
    const AI_Order* cargo = p->getCargo();
    if (!cargo || cargo->destinationTown.isNone()) {
        p->advancement = 0.0;
        return;
    }
    const NodeId target = townAt(cargo->destinationTown).nameNode();
    if (target.isNone()) {
        p->advancement = 0.0;
        return;
    }
    const double straight = distance(p->currentCoordinates(), nodeAt(target).position);
    // Close to the destination the straight distance replaces the route search: 60 m away gives
    // -60.
    if (straight <= kNearDestination) {
        p->advancement = -straight;
        return;
    }
    double way = 0.0;
    routeDistance(0, position, PositionId(target), way);
    p->advancement = -way;
}

void updateAdvancementsRegular() {
    TraceScope trace("updateAdvancementsRegular()");
    const SimulationState& s = simulationState();
    AI_Player* live = findPlayerRecord(getLivePlayer());
    // While the live player races, nothing is refreshed here.
    if (s.competitors.empty() || !live || liveRacing(*live)) return;
    updateAdvancementRegular(live, live->position);
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (!p.competing) continue;
        const double before = p.advancement;
        updateAdvancementRegular(&p, p.position);
        // The toggle flips when the value has moved by more than 1 since the last pass: a change
        // of 1.5 flips it, one of 0.6 does not. Small changes do not add up, as the stored value
        // is replaced each time.
        if (std::fabs(p.advancement - before) > kProgressStep) p.progressToggle = !p.progressToggle;
    }
}

void calculateNewPlace(int& newPlace, double& mindelta) {
    TraceScope trace("calculateNewPlace(int & newPlace, double & mindelta)");
    newPlace = 0;
    // With nobody competing this stays at DBL_MAX, which passes the freeze test in
    // recalculateCompetitionPlace().
    mindelta = DBL_MAX;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        const AI_Player& p = playerRecord(id);
        if (!p.competing) continue;
        double difference = 0.0;
        if (!compareAdvanceWithLivePlayer(p, difference)) ++newPlace;
        mindelta = std::min(mindelta, std::fabs(difference));
    }
}

void recalculateCompetitionPlace() {
    TraceScope trace("recalculateCompetitionPlace()");
    int place = 0;
    double mindelta = 0.0;
    calculateNewPlace(place, mindelta);
    // With a competitor this close, the place and the field size both stay as they were, so the
    // place does not flicker while two trucks run side by side.
    if (mindelta <= kPlaceFreezeDistance) return;
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live) return;
    const SimulationState& s = simulationState();
    live->fieldSize = static_cast<int32_t>(s.competitors.size()) + s.finishers;
    // Two finishers and one competitor ahead give 3; 0 means that nobody is ahead.
    const int candidate = s.finishers + place;
    if (aiStartState().gameMode == 0 && !liveRacing(*live)) {
        // Each probe is an offset turned with the live player's orientation. The road position
        // found there is measured as if he stood on it, and the first probe that gives a better
        // place decides.
        for (const dvector3& probe : kPlaceProbes) {
            std::array<dvector3, 4> frame{dvector3(1, 0, 0), dvector3(0, 1, 0), dvector3(0, 0, 1), probe};
            composeFrame(frame, live->orientation);
            const PositionId at = getPositionIdEx(RoomId(live->lastRoom), frame[3]);
            // A point on neither a road nor a node offers no position to measure from.
            if (at.road.isNone() && at.node.isNone()) continue;
            updateAdvancementRegular(live, at);
            calculateNewPlace(place, mindelta);
            // If the candidate is 3 and a probe gives 1 finisher plus 1 ahead, the place becomes
            // 2.
            if (s.finishers + place < candidate) {
                live->competitionPlace = s.finishers + place;
                return;
            }
        }
        // No probe did better, so the advancement they overwrote is measured again from the real
        // position.
        updateAdvancementRegular(live, live->position);
    }
    // The probes also overwrote place, which is why the sum saved before them is stored.
    live->competitionPlace = candidate;
}

void reportCompetitionState() {
    TraceScope trace("reportCompetitionState()");
    if (simulationState().competitors.empty()) return;
    recalculateCompetitionPlace();
    int place = 0;
    double mindelta = 0.0;
    calculateNewPlace(place, mindelta);
    AI_Player* live = findPlayerRecord(getLivePlayer());
    // After clearPlaceCounters() the shown place is -1, so even place 0 is reported once.
    if (!live || live->competitionPlace == live->shownPlace) return;
    live->shownPlace = live->competitionPlace;
    // Places beyond 9 are announced as 9, so 12 is shown as 9, while shownPlace keeps the 12.
    if (live->shownPlace >= 0) reportPlaceOnScreen(std::min(live->shownPlace, kHighestShownPlace));
}

void reportPlaceOnScreen(int place) {
    simulationState().placeReportTime = aiTime();
    // The key carries the place ("YOU_ARE_2"); its text may show it too.
    displayScreenMessage(formatMessage(findMessage(placeKey("YOU_ARE_", place).c_str()), place).c_str());
}
