// Ghosts and jams.
#include "ai/rules/ghosts.h"

#include <cmath>

#include "ai/rules/order_tracing.h"
#include "ai/rules/player_creation.h"
#include "ai/rules/player_removal.h"
#include "ai/rules/population_hooks.h"
#include "ai/world/ai_clock.h"
#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_curve.h"
#include "ai/world/road_geometry.h"
#include "ai/world/route_checks.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"

namespace {

// The angle of a ring place: a draw modulo 628,318 in units of 1e-5 rad.
constexpr uint32_t kAngleDraws = 628318;
constexpr double kAngleUnit = 0.00001;
// Roads marked so are no place for a ghost.
constexpr int32_t kNoGhostLanes = static_cast<int32_t>(kCurveNoDrivenMark | kCurveClosedBothWays);
// A road worth this much gives a new ghost every time.
constexpr double kFullValue = 14.0;
constexpr uint32_t kChanceDraws = 1000;
// A route whose sharpest turn has a cosine below this turns back.
constexpr double kTurnsBack = -0.8;

// Whether the ghost should go, d being its distance to the driver.
bool ghostGoes(const AI_Player& ghost, double d, bool jam) {
    const bool loaded = anmObjectLoaded(ghost.qvId);
    if (jam && !loaded) return true;
    if (loaded && d <= kGhostKeepLoaded) return false;
    if (!loaded && d < kGhostUnloadedNearest) return true;
    return aiTime() - ghost.creationTime > kGhostLifetime || d > kGhostKeepDistance;
}

// A road place on the ring around the driver at `centre` in the room, or
// none after the tries; `rp` receives the place's road parameters.
bool findRingPlace(const dvector3& centre, RoomId room, PositionId& place, LocalRoadParameters& rp) {
    for (int attempt = 0; attempt < kGhostPlaceTries; ++attempt) {
        const double a = static_cast<double>(worldRandom()(kAngleDraws)) * kAngleUnit;
        const dvector3 point =
            centre + dvector3(kGhostRingRadius * std::cos(a), kGhostRingRadius * std::sin(a), 0.0);
        place = getPositionIdEx(room, point);
        rp = LocalRoadParameters();
        getRoadParameters(place, rp);
        if (rp.laneFlags & kNoGhostLanes) continue;
        if (distance(positionCoordinates(place), centre) >= kGhostInnerRadius) return true;
    }
    return false;
}

// The chance of a ghost on the road: the root of its worth, halved on
// class 2 roads and quartered on class 3 ones.
double ghostChance(const LocalRoadParameters& rp) {
    double p = std::sqrt(rp.value / kFullValue);
    if (rp.segmentClass == 2) p *= 0.5;
    if (rp.segmentClass == 3) p *= 0.25;
    return p;
}

}  // namespace

void updateGhosts() {
    TraceScope trace("updateGhosts()");
    SimulationState& s = simulationState();
    const AI_Player* live = findPlayerRecord(getLivePlayer());
    if (!s.entitiesLoaded || !live) return;
    const dvector3 centre = live->coordinates;

    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.kind == kKindGhost && ghostGoes(p, distance(p.coordinates, centre), s.jam))
            p.flags |= kPlayerToBeRemoved;
    }
    killDelayedPlayers();

    live = findPlayerRecord(getLivePlayer());
    if (!live || s.jam || createdPlayers(kKindGhost) >= s.playerCounts[kKindGhost] ||
        live->state == kStateRacing)
        return;
    // Short of object memory, a new ghost only every other time.
    GameLink* link = gameLink();
    if (link && !link->anmObjCanLoad(-1) && worldRandom()(0) % 2 == 0) return;

    LocalRoadParameters own;
    getRoadParameters(live->position, own);
    PositionId place;
    LocalRoadParameters rp;
    if (!findRingPlace(centre, RoomId(own.room), place, rp)) return;
    if (static_cast<double>(worldRandom()(kChanceDraws)) < ghostChance(rp) * kChanceDraws)
        createGhostAt(place);
}

PlayerId createGhostAt(const PositionId& at) {
    TraceScope trace("createGhostAt(PositionId pos)");
    AI_Player& ghost = createNewPlayer(kKindGhost, 0, VehicleId());
    const PlayerId id = countNewPlayer(ghost.selfId);
    ghost.setPosition(at);
    traceToArbitraryDestinationNoTurns(id, at);
    checkPosition(ghost.position);
    handNewPlayerToStation(id);
    announceNewPlayer(id);
    if (routeTurnFactor(ghost.route) < kTurnsBack) killPlayerLater(id);
    return id;
}

std::vector<AI_Player*> jamCandidates() {
    std::vector<AI_Player*> out;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (anmObjectLoaded(p.qvId) && !(p.flags & kPlayerWaiting) && p.smoothedSpeed < kJamSpeed)
            out.push_back(&p);
    }
    return out;
}

void detectJams() {
    TraceScope trace("detectJams()");
    SimulationState& s = simulationState();
    s.jam = false;
    const std::vector<AI_Player*> candidates = jamCandidates();
    if (candidates.size() < 3) return;
    // Each player counts once, however many neighbours it has.
    std::vector<bool> counted(candidates.size(), false);
    int jammed = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
        for (size_t k = 0; k < i; ++k) {
            if (!(distance(candidates[i]->coordinates, candidates[k]->coordinates) < kJamPairDistance))
                continue;
            for (size_t m : {i, k})
                if (!counted[m]) {
                    counted[m] = true;
                    ++jammed;
                }
        }
    if (jammed > 2) s.jam = true;
}
