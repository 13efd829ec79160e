// The push-apart relaxation and its three operations.
#include "ai/world/player_spacing.h"

#include <array>
#include <cmath>

#include "ai/world/ai_cycle.h"
#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/dvector3.h"
#include "ai/world/player_list.h"
#include "ai/world/position_search.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/route_ends.h"
#include "ai/world/trace_buffer.h"

namespace {


constexpr double kNormaliseAbove = 1e-6;
constexpr double kCycleJitter = 0.00001;
constexpr double kCycleStep = 1.0;
constexpr double kClearingJitter = 0.0001;
constexpr double kClearingStep = 2.0;

// The participants of one operation, in the order they were gathered. The
// arrays are fixed so that the every-cycle pass allocates nothing.
struct Participants {
    std::array<AI_Player*, kSpacingCapacity> player{};
    std::array<dvector3, kSpacingCapacity> at{};
    std::array<PositionId, kSpacingCapacity> place{};
    std::array<dvector3, kSpacingCapacity> push{};
    // Scratch of the pair sums: the places by axis, the squared distances
    // of the earlier participants to one and those of them that are close.
    std::array<double, kSpacingCapacity> x{}, y{}, z{}, squared{};
    std::array<size_t, kSpacingCapacity> close{};
    size_t count = 0;

    bool full() const { return count == kSpacingCapacity; }
    void add(AI_Player& p, const dvector3& where, const PositionId& pos) {
        player[count] = &p;
        at[count] = where;
        place[count] = pos;
        ++count;
    }
};

// The jitter of one close pair: three draws of the world generator, the
// third kept, taken modulo 100.
double pairJitter(SubtractiveRandom& random, double factor) {
    random(0);
    random(0);
    const uint32_t r = random(0) % 100u;
    return static_cast<double>(r) * factor;
}

// Sums the pushes of every close pair that passes the filter, pair by pair
// in gathering order (each close pair takes its draws in turn); whether
// any pair was close.
template <class PairFilter>
bool sumPushes(Participants& ps, double jitter, PairFilter passes) {
    for (size_t i = 0; i < ps.count; ++i) ps.push[i] = dvector3();
    // The places by axis, so that the sweep below runs over plain arrays.
    for (size_t i = 0; i < ps.count; ++i) {
        ps.x[i] = ps.at[i].x;
        ps.y[i] = ps.at[i].y;
        ps.z[i] = ps.at[i].z;
    }
    SubtractiveRandom& random = worldRandom();
    bool moved = false;
    for (size_t i = 1; i < ps.count; ++i) {
        // Most pairs are far apart: the squares of the distances to every
        // earlier participant in one sweep (no root), then the close ones
        // picked out without a branch a pair, which the mixed run of close
        // and far pairs would mispredict.
        const double hx = ps.x[i], hy = ps.y[i], hz = ps.z[i];
        for (size_t k = 0; k < i; ++k) {
            const double dx = hx - ps.x[k], dy = hy - ps.y[k], dz = hz - ps.z[k];
            ps.squared[k] = dx * dx + dy * dy + dz * dz;
        }
        size_t close = 0;
        for (size_t k = 0; k < i; ++k) {
            ps.close[close] = k;
            close += ps.squared[k] < kSpacingDistance * kSpacingDistance ? 1 : 0;
        }
        for (size_t c = 0; c < close; ++c) {
            const size_t k = ps.close[c];
            if (!passes(ps, i, k)) continue;
            dvector3 d = ps.at[i] - ps.at[k];
            const double length = std::sqrt(ps.squared[k]);
            if (length > kNormaliseAbove) d = d / length;
            const double r = pairJitter(random, jitter);
            d = d + dvector3(r, r, r);
            ps.push[i] = ps.push[i] + d;
            ps.push[k] = ps.push[k] - d;
            moved = true;
        }
    }
    return moved;
}

// The step along the route that the push asks of a participant: +step when
// it points along the place's direction of travel, -step against it, 0
// when across.
double stepAlong(const Participants& ps, size_t b, double step) {
    const double s = dot(ps.push[b], tangentAt(ps.place[b]));
    if (s > 0.0) return step;
    if (s < 0.0) return -step;
    return 0.0;
}

bool movedBySimulation(const AI_Player& p) {
    return !(p.flags & (kPlayerDrivenByGame | kPlayerWaiting));
}

// A player's place, when it has one.
bool hasPlace(const AI_Player& p) {
    return p.position.isValid();
}

// Gathers the players whose place lies within the gathering radius of the
// centre, in list order; `must` (when given) is always gathered, in its
// turn, even when the others fill the arrays first.
void gatherAround(Participants& ps, const dvector3& centre, const AI_Player* must) {
    bool mustGathered = must == nullptr;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (&p == must) {
            if (ps.full()) return;
            ps.add(p, centre, p.position);
            mustGathered = true;
            continue;
        }
        if (!hasPlace(p)) continue;
        const dvector3 at = positionCoordinates(p.position);
        if (!(distance(at, centre) < kSpacingGatherRadius)) continue;
        if (ps.count + (mustGathered ? 0 : 1) >= kSpacingCapacity) continue;
        ps.add(p, at, p.position);
    }
}

// The passes of the single-player and surroundings operations: moves only
// the places in the arrays.
void relaxPlaces(Participants& ps) {
    const auto anyPair = [](const Participants&, size_t, size_t) { return true; };
    for (int pass = 0; pass < kSpacingMaxPasses; ++pass) {
        if (!sumPushes(ps, kClearingJitter, anyPair)) return;
        for (size_t b = 0; b < ps.count; ++b) {
            if (!movedBySimulation(*ps.player[b])) continue;
            double step = stepAlong(ps, b, kClearingStep);
            if (step == 0.0) continue;
            ps.place[b] = advancePosition(noPlayer(), ps.player[b], ps.place[b], step, false);
            ps.at[b] = positionCoordinates(ps.place[b]);
        }
    }
}

bool travels(const AI_Player& p) {
    return !routeEndsAtTarget(p);
}

}  // namespace

void provideNoncontradictoryPositions() {
    TraceScope trace("provideNoncontradictoryPositions()");
    Participants ps;
    for (PlayerId id = firstPlayer(); !(id == noPlayer()) && !ps.full(); id = nextPlayer(id)) {
        AI_Player& p = playerRecord(id);
        if (p.collisionGroup == kNoCollisionGroup && p.kind != kKindLive) continue;
        if (!travels(p)) continue;
        ps.add(p, p.currentCoordinates(), p.position);
    }
    const auto sameGroupSameWay = [](const Participants& s, size_t i, size_t k) {
        return s.player[i]->collisionGroup == s.player[k]->collisionGroup &&
               s.place[i].againstRoad() == s.place[k].againstRoad();
    };
    if (!sumPushes(ps, kCycleJitter, sameGroupSameWay)) return;
    for (size_t b = 0; b < ps.count; ++b) {
        AI_Player& p = *ps.player[b];
        if ((p.flags & kPlayerDrivenByGame) || !travels(p)) continue;
        double step = stepAlong(ps, b, kCycleStep);
        if (step != 0.0) advancePlayer(p.selfId, step);
    }
}

PositionId getNoncontradictoryPositionLong(PlayerId player) {
    TraceScope trace("getNoncontradictoryPositionLong(PlayerId player)");
    AI_Player& p = playerRecord(player);
    const PositionId own = p.position;
    if (p.kind == kKindLive || (p.flags & kPlayerDrivenByGame)) return own;
    Participants ps;
    gatherAround(ps, positionCoordinates(own), &p);
    if (ps.count < 2) return own;
    size_t self = ps.count;
    for (size_t i = 0; i < ps.count; ++i)
        if (ps.player[i] == &p) self = i;
    if (self == ps.count) {
        AI_REPORT(0, kAiSeverityFatalError, "Noncontradictory position error", "", "");
        return own;
    }
    relaxPlaces(ps);
    checkPosition(ps.place[self]);
    return ps.place[self];
}

void reUncontradict() {
    TraceScope trace("reUncontradict()");
    const PlayerId live = getLivePlayer();
    if (live == noPlayer()) return;
    Participants ps;
    gatherAround(ps, positionCoordinates(getPositionId(live)), nullptr);
    if (ps.count < 2) return;
    relaxPlaces(ps);
    for (size_t b = 0; b < ps.count; ++b) {
        checkPosition(ps.place[b]);
        if (movedBySimulation(*ps.player[b])) ps.player[b]->setPosition(ps.place[b]);
    }
}

void setPlayerCollisionGroup(PlayerId player, int group) {
    playerRecord(player).collisionGroup = group;
}

void resetPlayerCollisionGroup(PlayerId player) {
    playerRecord(player).collisionGroup = kNoCollisionGroup;
}
