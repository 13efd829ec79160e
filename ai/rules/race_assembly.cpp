// Racers of the race modes, races assembled in the regular game, the gate.
#include "ai/rules/race_assembly.h"

#include <algorithm>
#include <cstdint>

#include "ai/rules/driving.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/race_track.h"
#include "ai/rules/races.h"
#include "ai/rules/rival_candidates.h"
#include "ai/rules/road_closing.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/game_link_tasks.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_network.h"
#include "ai/world/route_ends.h"
#include "ai/world/route_requests.h"
#include "ai/world/route_search.h"
#include "ai/world/simulation_state.h"

namespace {

// Gathers a field of racers, sets each at the start node of its slot and sends it to its first
// target. In the regular game provideRacesRegular handles one stage per call, driven by the shared
// raceState: idle fills the field from existing players and announces the race, announced waits
// and starts the clock, over rests and returns to idle. For the race modes createRacePlayers makes
// new players instead. The slot ties the steps together, as it selects the start node and can
// select the target, so it must be set before routing.
constexpr int32_t kRaceIdle = 0;
constexpr int32_t kRaceAnnounced = 2;
constexpr int32_t kRaceOver = 3;
// Compared with aiTime() in seconds: five minutes between the end of a race and the next assembly.
constexpr double kRaceRest = 300.0;
// Caps the announced wait at 3660 / 60 = 61 minutes.
constexpr double kLongestAnnouncement = 3660.0;
constexpr int kAnnouncementThirdSlot = 2;

// The first target of a racer: the first check point in races, its own
// finish in the trial.
NodeId firstTarget(int slot) {
    // In game mode 2 the target depends on the slot; in the others every racer heads for the same
    // first check point.
    return aiStartState().gameMode == 2 ? raceFinishNode(slot) : raceCheckPoint(0);
}

// The slot is stored even when it has no start node; the player then keeps its present position.
void placeAtStart(AI_Player& p, int slot) {
    p.racerSlot = slot;
    const NodeId start = raceStartNode(slot);
    if (!start.isNone()) p.setPosition(PositionId(start));
}

// Without a target or a node to start from no route is requested, and the route stays as it was.
void routeToFirstTarget(AI_Player& p) {
    const NodeId target = firstTarget(p.racerSlot);
    if (!target.isNone() && !p.position.node.isNone())
        addRouteRequest(p.selfId, PositionId(target), kWayPointDestination);
}

// Closes (opens) the road through the point; a world whose roads do not
// pass within reach of it keeps its roads and is told once per start.
void switchGateRoad(const dvector3& point, bool close, bool& warned) {
    const PositionId place = getPositionId(point);
    // The road is tested first, so the distance is worked out only for a place that lies on one.
    if (place.road.isNone() || distance(positionCoordinates(place), point) > kRaceGateReach) {
        if (!warned) AI_REPORT(0, kAiSeverityWarning, "No road at the race gate", "", "");
        warned = true;
        return;
    }
    if (close)
        closeRoadAt(place);
    else
        openRoadAt(place);
}

void announceRace(const AI_Player* live, NodeId start) {
    SimulationState& s = simulationState();
    s.raceState = kRaceAnnounced;
    s.raceAssembled = true;
    s.raceAnnouncementTime = aiTime();
    if (!live || start.isNone()) return;
    double d = 0.0;
    routeDistanceShortest(0, live->position, PositionId(start), d);
    // A tenth of a second is allowed per unit of distance, cut to whole minutes: 12500 gives 1250
    // seconds and so 20 minutes, while 500 gives 50 seconds and so 0. The delay is rebuilt from
    // the cut value, so the race starts when the message says.
    const int minutes = static_cast<int>(std::min(d * 0.1, kLongestAnnouncement) / 60.0);
    s.announcementDelay = 60.0 * minutes;
    pagerMessageWith("RACES_TO_TAKE_PLACE_IN", minutes);
}

}  // namespace

void markRaceAssembled() {
    simulationState().raceAssembled = true;
}

bool needMoreRacers() {
    const SimulationState& s = simulationState();
    return static_cast<int32_t>(s.racers.size()) < s.racersWanted;
}

bool isRaceCompatible(const AI_Player& live, const AI_Player& candidate) {
    return isFieldCompatible(live, candidate, simulationState().racers);
}

bool hasOddRacer() {
    return hasOddMember(simulationState().racers);
}

// Differs from pickAnyRacerCandidate only in the flag it passes; provideRacesRegular tries this
// one first and falls back on the other when it finds nobody.
PlayerId pickRacerCandidate(PlayerId first, PlayerId last, const AI_Player& live, SubtractiveRandom& random) {
    return pickUnseenRival(first, last, live, random, simulationState().racers, true, isRaceCandidate);
}

PlayerId pickAnyRacerCandidate(PlayerId first, PlayerId last, const AI_Player& live,
                               SubtractiveRandom& random) {
    return pickUnseenRival(first, last, live, random, simulationState().racers, false, isRaceCandidate);
}

// Number 1 closes gate one and opens gate two, any other number does the opposite, so the two
// roads are switched as a pair. Roads change in game mode 0 alone, while the "StartKey" switch is
// set in every mode.
void setRaceStartGate(int raceNumber) {
    simulationState().raceNumber = raceNumber;
    forgetRaceTrack();
    if (aiStartState().gameMode == 0) {
        bool warned = false;
        switchGateRoad(kRaceGateOne, raceNumber == 1, warned);
        switchGateRoad(kRaceGateTwo, raceNumber != 1, warned);
    }
    updateSwitch("dr", "StartKey", raceNumber != 1 ? 1 : 0);
}

void provideRacesRegular() {
    SimulationState& s = simulationState();
    const double now = aiTime();
    if (s.raceState == kRaceAnnounced) {
        // The delay counts from the announcement: one made at time 1000 with a delay of 1200
        // starts the clock at the first call after 2200.
        if (now - s.raceAnnouncementTime > s.announcementDelay) startRaceClock();
        return;
    }
    if (s.raceState == kRaceOver) {
        if (now - s.raceEndTime > kRaceRest) {
            s.raceState = kRaceIdle;
            setRaceStartGate(1);
        }
        return;
    }
    AI_Player* live = findPlayerRecord(getLivePlayer());
    if (s.raceState != kRaceIdle || !live) return;
    const NodeId gate = raceStartNode(kAnnouncementThirdSlot);
    // Nothing is assembled while the live player is near this start node, since the loop below
    // puts rivals straight onto the start nodes.
    if (!gate.isNone() && distance(live->currentCoordinates(), nodeAt(gate).position) <= kRaceGateDistance)
        return;
    while (needMoreRacers()) {
        PlayerId id = pickRacerCandidate(firstPlayer(), noPlayer(), *live, worldRandom());
        if (id == noPlayer()) id = pickAnyRacerCandidate(firstPlayer(), noPlayer(), *live, worldRandom());
        // The racers found so far stay in the list and the state stays idle, so a later call goes
        // on filling from the next slot.
        if (id == noPlayer()) return;
        AI_Player& p = playerRecord(id);
        p.clearCargoSlots();
        s.racers.push_back(id);
        // Taken after the push, so slots count from 0: the third racer gets 3 - 1 = 2.
        const int slot = static_cast<int>(s.racers.size()) - 1;
        p.racerSlot = slot;
        const NodeId start = raceStartNode(slot);
        if (!start.isNone()) resetPlayerAtPosition(id, PositionId(start));
        routeToFirstTarget(p);
        p.state = kStateRacing;
        p.flags |= kPlayerRacing;
        p.setTimeoutNever();
        p.updateFlags();
        // True only for the racer that completes the field, so the race is announced once, with
        // the distance measured to that racer's start node.
        if (!needMoreRacers()) announceRace(live, start);
    }
}

void createRacePlayers() {
    SimulationState& s = simulationState();
    resetRaceTractorAvailability();
    if (createdPlayers(kKindLive) < s.playerCounts[kKindLive]) {
        const int slot = 0;
        AI_Player& live = createNewPlayer(kKindLive, slot, VehicleId());
        countNewPlayer(live.selfId);
        placeAtStart(live, slot);
        routeToFirstTarget(live);
        live.flags |= kPlayerDrivenByGame;
        announceNewPlayer(live.selfId);
    }
    if (!aiStartState().createOtherPlayers) return;
    // Slot 0 is kept for the live player, so the others start at slot 1 and their number is
    // reduced by one.
    const int stations = 1;
    // The fraction is cut off: a count of 7 with a factor of 0.5 gives 3.5 - 1 = 2.5 and so 2
    // players.
    const int wanted = static_cast<int>(s.playerCounts[kKindAI] * aiStartState().ghostFactor - stations);
    // Each pass uses up one description; when none is left, the remaining players get random
    // tractors.
    SchemeRef rest = s.playerDescriptions[kKindAI];
    for (int k = 0; createdPlayers(kKindAI) < wanted; ++k) {
        AI_Player& p = startsWithDescription(rest)
                           ? createNewPlayer(kKindAI, firstDescription(rest))
                           : createNewRandomTractorForRaces(kKindAI, 0, clockRandom());
        p.setTimeoutNever();
        countNewPlayer(p.selfId);
        placeAtStart(p, stations + k);
        routeToFirstTarget(p);
        checkPosition(p.position);
        // An empty route here means the racer has no way to its first target, so it is reported
        // before the player joins the race.
        if (p.route.empty()) AI_REPORT(0, kAiSeverityFatal, "Cannot trace player", p.nameOrNull(), "");
        addToRace(p.selfId);
        announceNewPlayer(p.selfId);
        rest = laterDescriptions(rest);
    }
}
