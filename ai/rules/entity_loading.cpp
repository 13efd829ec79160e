// The loading pass of the world's objects.
#include "ai/rules/entity_loading.h"

#include <algorithm>
#include <vector>

#include "ai/rules/cycle_steps.h"
#include "ai/rules/driving.h"
#include "ai/world/ai_player.h"
#include "ai/world/game_link.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/simulation_state.h"
#include "ai/world/trace_buffer.h"
#include "ai/world/world_registries.h"

namespace {

constexpr double kFarDistance = 400.0;
constexpr double kFarFactor = 3.0;
constexpr double kLookAhead = 0.25;  // s
constexpr double kLoadedFactor = 1.2;
constexpr double kCompetingFactor = 1.05;
constexpr double kGhostFactor = 0.7;
constexpr double kAmbushedFactor = 1.05;
constexpr double kHelicopterFactor = 1.05;
constexpr uint32_t kPlayerAmbushed = 0x80000;
constexpr int32_t kPresentShown = 0x20;

// One object competing for a place in the 3-D world. The object is -1 when the owner has none; the
// owner is noPlayer() for presents and helicopters, which are loaded without being moved first.
struct Candidate {
    int object = -1;
    double weight = 0.0;
    double distance = 0.0;
    PlayerId owner;
};

// The 1 m floor avoids a division by zero and caps the weight at 1. At 200 m the result is 0.005,
// at 400 m 0.0025, and at 500 m 1/1500, so the weight drops sharply just past 400 m.
double inverseReach(const dvector3& d) {
    double r = length(d);
    if (r < 1.0) r = 1.0;
    if (r > kFarDistance) r *= kFarFactor;
    return 1.0 / r;
}

void addPlayers(std::vector<Candidate>& out, GameLink& link, const dvector3& v, const dvector3& u,
                PlayerId live) {
    const SimulationState& s = simulationState();
    // Where the viewer will be in a quarter of a second. Weighing the offset now and the offset
    // then lets an object that is closing in rank by its nearer position.
    const dvector3 ahead = v + u * kLookAhead;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (isLocalLive(p)) continue;
        if (p.qvId != -1 && !link.anmObjModuleFlag(p.qvId)) continue;
        const dvector3 c = p.currentCoordinates();
        dvector3 d1;
        dvector3 d2;
        // A player neither driven by the simulation nor waiting is followed along his route, so
        // the look-ahead advances his road position by speed times 0.25 s; at 20 m/s that is 5 m.
        // The others are projected straight along their velocity.
        if (!(p.flags & kPlayerDrivenByGame) && !(p.flags & kPlayerWaiting)) {
            d1 = positionCoordinates(p.position) - v;
            double offset = kLookAhead * p.smoothedSpeed2;
            const PositionId further = advancePosition(id, &p, p.position, offset, false);
            d2 = positionCoordinates(further) - ahead;
        } else {
            d1 = c - v;
            d2 = c + p.velocity * kLookAhead - ahead;
        }
        double w = visibilityWeight(d1, d2);
        const double d = distance(c, v);
        const bool loaded = p.qvId != -1 && link.anmObjHasPhys(p.qvId);
        const bool competes = p.isCompeting();
        if (loaded) w *= kLoadedFactor;
        if (competes) w *= kCompetingFactor;
        if (p.kind == kKindGhost) w *= kGhostFactor;
        if (p.flags & kPlayerAmbushed) w *= kAmbushedFactor;
        // In a jam the weight falls to 0 unless the player is already loaded within 450 m,
        // competes, or works for the live player. The pass unloads zero weights, which thins the
        // traffic while nearby vehicles do not vanish before the driver's eyes.
        if (s.jam && !(loaded && d <= kJamDistance) && !competes &&
            !(p.employer.player == live && !(live == noPlayer())))
            w = 0.0;
        out.push_back(Candidate{p.qvId, w, d, id});
    }
}

void addPresents(std::vector<Candidate>& out, GameLink& link, const dvector3& v, const dvector3& u) {
    const dvector3 ahead = v + u * kLookAhead;
    presentList().forEach([&](PresentId, PresentRecord& present) {
        if (!(present.flags & kPresentShown)) return;
        if (present.object != -1 && !link.anmObjModuleFlag(present.object)) return;
        const dvector3 d1 = present.position - v;
        // The present's position is taken as fixed, so only the viewer's movement changes the
        // second offset.
        double w = visibilityWeight(d1, present.position - ahead);
        if (present.object != -1 && link.anmObjHasPhys(present.object)) w *= kLoadedFactor;
        out.push_back(Candidate{present.object, w, length(d1), noPlayer()});
    });
}

void addHelicopters(std::vector<Candidate>& out, GameLink& link, const dvector3& v, const dvector3& u) {
    const dvector3 ahead = v + u * kLookAhead;
    const int count = link.helicopterCount();
    for (int i = 0; i < count; ++i) {
        float at[3] = {0.0f, 0.0f, 0.0f};
        int object = -1;
        // Helicopters whose position cannot be read or whose object has no module flag are left
        // out of the ranking.
        if (link.getHelicopterPos(i, at, object) != 0 || !link.anmObjModuleFlag(object)) continue;
        const dvector3 position{at[0], at[1], at[2]};
        const dvector3 d1 = position - v;
        double w = visibilityWeight(d1, position - ahead) * kHelicopterFactor;
        if (link.anmObjHasPhys(object)) w *= kLoadedFactor;
        out.push_back(Candidate{object, w, length(d1), noPlayer()});
    }
}

bool isLoaded(GameLink& link, const Candidate& c) {
    return c.object != -1 && link.anmObjHasPhys(c.object);
}

// False when there is no viewer to rank by.
bool runPass(GameLink& link) {
    PlayerId viewer = getLivePlayer();
    if (viewer == noPlayer()) viewer = link.currentPlayerId();
    const AI_Player* record = findPlayerRecord(viewer);
    if (!record || record->marker != kPlayerMarker) return false;
    // The last three of these orientation values hold the viewer's position.
    const dvector3 v{record->orientation[9], record->orientation[10], record->orientation[11]};
    const dvector3 u = record->velocity;

    std::vector<Candidate> candidates;
    addPlayers(candidates, link, v, u, getLivePlayer());
    addPresents(candidates, link, v, u);
    addHelicopters(candidates, link, v, u);
    // Equal weights keep the order in which they were added: players, presents, helicopters.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });

    // The list is sorted downwards, so the invisible ones are all at the back. Distance alone
    // gives so small a weight only at many thousands of kilometres; in practice these are the
    // players zeroed by a jam.
    while (!candidates.empty() && candidates.back().weight <= kInvisible) {
        if (isLoaded(link, candidates.back())) link.unloadAnmObj(candidates.back().object);
        candidates.pop_back();
    }

    const double limit = simulationState().loadingDistanceLimit;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& c = candidates[i];
        // With the limit at 0 in the first pass nearly everything may be loaded; later, objects
        // within 150 m are neither loaded nor unloaded here, so they do not pop in or out close to
        // the viewer.
        if (isLoaded(link, c) || !(c.distance > limit)) continue;
        // Frees room one object at a time, searching from the least visible upwards for one that
        // is loaded and beyond the limit. With i = 2 and six candidates, if the last is too near
        // and the one before it qualifies, j stops at 5 and candidates[4] goes. Candidates ranked
        // above i are not sacrificed.
        while (!link.anmObjCanLoad(c.object)) {
            size_t j = candidates.size();
            while (j > i + 1 && !(isLoaded(link, candidates[j - 1]) && candidates[j - 1].distance > limit))
                --j;
            // Nothing less visible can be given up, so the pass is finished with what is loaded.
            if (j == i + 1) return true;
            link.unloadAnmObj(candidates[j - 1].object);
        }
        if (c.object == -1) continue;
        // A player's vehicle appears where it overlaps no other.
        const auto place = ruleCycleSteps().getNoncontradictoryPositionLong;
        // The move comes before the load so that the object is created at its final place. The
        // step may be unset, and then the player stays where he is.
        if (place && !(c.owner == noPlayer()))
            if (AI_Player* p = findPlayerRecord(c.owner)) p->setPosition(place(c.owner));
        link.loadAnmObj(c.object);
    }
    return true;
}

}  // namespace

double visibilityWeight(const dvector3& d1, const dvector3& d2) {
    return std::max(inverseReach(d1), inverseReach(d2));
}

void restartEntityLoading() {
    SimulationState& s = simulationState();
    // The next call raises the counter to 201, which is past the period, so the pass runs at once.
    s.loadingCalls = kLoadingAtOnce;
    s.loadingDistanceLimit = 0.0;
    s.entitiesLoaded = false;
    s.jam = false;
}

void xLoadEntities() {
    TraceScope trace("xLoadEntities()");
    SimulationState& s = simulationState();
    if (++s.loadingCalls <= kLoadingPeriod) return;
    // Reset before the pass is tried, so after a failure the next try comes nine calls later. The
    // distance limit is left alone in that case, and the first successful pass still runs without
    // one.
    s.loadingCalls = 0;
    GameLink* link = gameLink();
    if (!link || !runPass(*link)) return;
    s.loadingDistanceLimit = kSteadyDistance;
    s.entitiesLoaded = true;
}
