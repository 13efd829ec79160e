// Who races, the start, the finish with its prize, and disqualification.
#include "ai/rules/races.h"

#include <algorithm>

#include "ai/rules/capital.h"
#include "ai/rules/competition.h"
#include "ai/rules/driving.h"
#include "ai/rules/order_dropping.h"
#include "ai/rules/order_loading.h"
#include "ai/rules/race_progress.h"
#include "ai/rules/race_track.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/message_tables.h"
#include "ai/world/player_list.h"
#include "ai/world/player_messages.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"

namespace {

// Runs a race from its start to its end on the shared simulation state: the racers list, the
// assembled mark, the race state and the finisher count. A start consumes the assembled mark, so
// each assembled race starts once. The local live player is never put in the racers list; his own
// state tells whether he races, and checkRacesOver therefore looks at both. Whoever leaves has to
// be taken out with removeFromRace before checkRacesOver is asked, or the race goes on running.
constexpr int32_t kRaceRunning = 1;
constexpr int32_t kRaceOverState = 3;
constexpr double kRaceLicenceTimeBase = 360.0;
constexpr uint32_t kRaceLicenceTimeSpread = 360;

// The live player of this station leaves the competition he raced in.
void endLiveCompetition(AI_Player& p) {
    if (!isLocalLive(p)) return;
    resetCompetition();
    clearPlaceCounters(p);
}

}  // namespace

void addToRace(PlayerId id) {
    AI_Player& p = playerRecord(id);
    if (!isLocalLive(p)) {
        std::vector<PlayerId>& racers = simulationState().racers;
        // The search keeps the list free of duplicates, so adding a racer twice changes nothing
        // here.
        if (std::find(racers.begin(), racers.end(), id) == racers.end()) racers.push_back(id);
    }
    p.state = kStateRacing;
    p.flags |= kPlayerRacing;
    p.updateFlags();
    p.syncPending = 1;
}

void removeFromRace(PlayerId id) {
    AI_Player& p = playerRecord(id);
    std::erase(simulationState().racers, id);
    p.flags &= ~kPlayerRacing;
    // Only a player still in the racing state loses his route; one who has moved on to something
    // else keeps his state and his way.
    if (p.state == kStateRacing) {
        p.state = kStateFree;
        p.route.clear();
        p.clearTrajectory();
    }
    p.updateFlags();
    p.syncPending = 1;
}

void checkRacesOver() {
    SimulationState& s = simulationState();
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    // A race without a live player record is over as soon as the list is empty.
    if ((live && live->state == kStateRacing) || !s.racers.empty()) return;
    s.raceState = kRaceOverState;
    s.raceEndTime = aiTime();
}

int racePhase() {
    return simulationState().raceState;
}

bool raceStartPending() {
    return simulationState().raceAssembled;
}

int startRaceClock() {
    // Outside the regular game the call succeeds without touching the race, even when one is
    // assembled.
    if (aiStartState().gameMode != 0) return 0;
    SimulationState& s = simulationState();
    if (!s.raceAssembled) return -1;
    // Clearing the mark makes a second call return -1 instead of setting the start times again.
    s.raceAssembled = false;
    s.raceState = kRaceRunning;
    for (PlayerId id : s.racers) {
        AI_Player& p = playerRecord(id);
        p.releaseAssignment();
        p.raceStartTime = aiTime();
    }
    return 0;
}

int startRaces() {
    TraceScope trace("startRaces()");
    SimulationState& s = simulationState();
    if (!s.raceAssembled) return -1;
    s.raceAssembled = false;
    s.raceState = kRaceRunning;
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (live) {
        // The live player's old orders and competition are ended before the loop below adds the
        // racers to the new one; in the other order the reset would run over the racers just
        // added.
        dropOrders(live->selfId);
        endLiveCompetition(*live);
    }
    for (PlayerId id : s.racers) {
        addToCompetition(id);
        AI_Player& p = playerRecord(id);
        p.raceStartTime = aiTime();
        p.updateFlags();
    }
    if (live) {
        live->state = kStateRacing;
        live->flags |= kPlayerRacing;
        live->checkPointsPassed = 0;
        live->raceStartTime = aiTime();
        const int mode = aiStartState().gameMode;
        if (mode == 0 || mode == 1) {
            // The weights have to be fresh before s.legWeights[0] is read below.
            calculateWeigthsPerSubstate();
            // Both driving orders begin with check point 0, so the first target needs no look at
            // the race number.
            const NodeId first = raceCheckPoint(0);
            if (!first.isNone()) {
                addRouteRequest(live->selfId, PositionId(first), kWayPointDestination);
                double way = 0.0;
                routeDistance(0, live->position, PositionId(first), way);
                // The weight of all nine legs is three laps: with 400 to the first check point and
                // a lap of 3000 the driver starts at -9400.
                live->advancement = -way - s.legWeights[0];
            }
        }
        live->updateFlags();
    }
    // The count doubles as the number of earlier finishers, so it has to be 0 for the next winner
    // to be recognised.
    s.finishers = 0;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id))
        playerRecord(id).syncPending = 1;
    return 0;
}

void finishRacingPlayer(PlayerId id) {
    TraceScope trace("finishRacingPlayer(PlayerId player)");
    AI_Player& p = playerRecord(id);
    // The flag lets a racer finish once: passing the line again neither changes his time nor
    // counts him twice. He keeps his racing state and his place in the list until removeFromRace.
    if (!(p.flags & kPlayerRacing)) return;
    p.flags &= ~kPlayerRacing;
    // The time of a live player driven from another station is not computed here and stays as it
    // is in his record.
    if (!(p.kind == kKindLive && (p.flags & kPlayerRemoteDriver))) p.raceTime = aiTime() - p.raceStartTime;
    countFinisher(p);
    p.syncPending = 1;
}

void reportPlace(int n) {
    // The key carries the number of earlier finishers ("YOU_CAME_0").
    pagerMessageWith(placeKey("YOU_CAME_", n).c_str(), n);
}

int finishPlayer(PlayerId id) {
    TraceScope trace("finishPlayer(PlayerId player)");
    AI_Player& p = playerRecord(id);
    SimulationState& s = simulationState();
    const bool local = isLocalLive(p);
    if (local) reportPlace(s.finishers);
    DeliveryReport report;
    report.licenceTime = kRaceLicenceTimeBase + worldRandom()(kRaceLicenceTimeSpread);
    p.raceTime = aiTime() - p.raceStartTime;
    report.spareTime = p.raceTime;
    report.integrity = 1.0;
    if (aiStartState().gameMode == 0) {
        double prize = 0.0;
        // A win needs both nobody in before him and at least one competitor, so driving alone
        // earns nothing.
        if (s.finishers == 0 && !s.competitors.empty()) {
            // The word counts wins in a row: the first win gives a bonus count of 1, the next 2,
            // and any other finish in the regular game sets it back to 0.
            const int wins = ++p.competitionWord;
            report.licenceFlags = wins == 1 ? 1 : 3;
            report.bonusCount = wins;
            report.licences = raceWinLicences(wins);
            p.addLicences(report.licenceTime, report.licences);
            prize = kRacePrize;
        } else {
            p.competitionWord = 0;
        }
        report.total = prize;
        report.price = prize;
        p.money += prize;
        // The sum shown is cut to whole hundredths, not rounded: 12.349 would read 12.34. The
        // money booked above keeps the full value.
        if (local && prize > 0.0)
            pagerMessageWith("YOU_MADE", static_cast<double>(static_cast<long long>(prize * 100.0)) * 0.01);
    }
    sendPlayerMessage(p, kMessageResult, &report);
    // Leaving comes before checkRacesOver, since a live player still in the racing state would
    // hold the race open.
    if (p.state == kStateRacing) removeFromRace(id);
    if (local) endLiveCompetition(p);
    checkRacesOver();
    return 0;
}

void checkRaceTimeLimit() {
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!live || live->state != kStateRacing) return;
    // The time runs only while the flag is set; after the finish the comparison below uses the
    // time taken there. A time equal to the limit still passes.
    if (live->flags & kPlayerRacing) live->raceTime = aiTime() - live->raceStartTime;
    if (live->raceTime > simulationState().raceTimeLimit) {
        sendPlayerMessage(*live, kMessageTimeout);
        disqualifyCurrentRacer();
    }
}

int disqualifyCurrentRacer() {
    TraceScope trace("disqualifyCurrentRacer()");
    AI_Player* live = findPlayerRecord(getLivePlayer());
    // Only a racer is disqualified: a driver picking up goods off the race
    // keeps his run of won deliveries.
    if (!live || live->state != kStateRacing) return 0;
    // The driver becomes free first, so that checkRacesOver below no longer finds him racing.
    removeFromRace(live->selfId);
    if (GameLink* link = gameLink()) link->pagerPrint(findMessageWithSuffix("DISQUALIFIED"));
    endLiveCompetition(*live);
    live->updateFlags();
    checkRacesOver();
    live->raceTime = aiTime() - live->raceStartTime;
    // A disqualification breaks the run of wins, so the next win counts as the first again.
    if (aiStartState().gameMode == 0) live->competitionWord = 0;
    scheduleBankruptcyCheck(live->selfId);
    return 0;
}
