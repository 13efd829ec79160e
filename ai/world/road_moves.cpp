// Moves along roads and routes, hop searches and distances along a road.
#include "ai/world/road_moves.h"

#include <utility>

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/node_pass.h"
#include "ai/world/player_list.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/route_dump.h"
#include "ai/world/trace_buffer.h"

namespace {


// The parameter step the arc-length stepping of a curve starts from.
constexpr double kStepGuess = 0.1;
// Route-cost weights.
constexpr double kClass2Weight = 1.5;
constexpr double kClass3Weight = 2.0;
constexpr double kClosedWeight = 10000.0;

// A route that turns back onto the road the place is on: the route is
// dumped and the rest of the move dropped.
PositionId dropRestOfMove(const Route& route, const PositionId& p, double& d) {
    writeRouteDump(kIllegalHopsDump, route);
    d = 0.0;
    return p;
}

void reportBrokenRoute(const Route& route, const char* message) {
    writeRouteDump(kIllegalHopsDump, route);
    AI_REPORT(0, kAiSeverityFatal, message, "", "");
}

PositionId moveOnRoad(PositionId pos, double& offset);
constexpr const char* kRoadMoveSignature = "advancePosition(PositionId pos, double & offset, int __flags)";

// The route move shared by the route and player forms. `player` is null
// when there is no record; `findHop` says whether the final hop search runs.
PositionId moveAlongRoute(const Route& route, PositionId p, double& d, PlayerId playerId, AI_Player* player,
                          bool sendmessage, bool findHop) {
    checkPosition(p);
    if (d == 0.0) return p;
    const int hops = static_cast<int>(route.size());
    if (hops == 1) return PositionId(route.front().node);
    const bool forwards = d > 0.0;
    // Crossings that moved no distance (roads of no length): more of them in
    // a row than the route has hops can only be a circle of such roads.
    int idleCrossings = 0;
    // Each place is checked once: the one moved from (above, then each road
    // end taken on), and a place that ends on a node before the next road
    // is taken; the place the move ends at is checked below.
    bool checked = true;
    for (;;) {
        const double before = d;
        {
            // The trace shows the road move as the public call writes it.
            TraceScope trace(kRoadMoveSignature);
            if (!checked) checkPosition(p);
            p = moveOnRoad(p, d);
            if (!p.node.isNone()) checkPosition(p);
        }
        if (p.node.isNone()) break;
        int h = findHopByNode(route, p.node, p.hop);
        if (h == hops) {
            p.hop = hops;
            break;
        }
        if (h == 0) {
            for (int later = 1; later < hops; ++later) {
                if (route[static_cast<size_t>(later)].node == p.node) {
                    h = later;
                    break;
                }
            }
        }
        p.hop = h;
        const NodeId crossed = p.node;
        if (forwards) {
            const RoadId next = route[static_cast<size_t>(h)].road;
            if (next.isNone()) break;
            if (next == p.road) return dropRestOfMove(route, p, d);
            const AI_Road* road = next.isValid() ? &roadAt(next) : nullptr;
            if (road && crossed == road->startNode->index) {
                p = roadStartPosition(*road);
            } else if (road && crossed == road->endNode->index) {
                p = roadEndPosition(*road);
                p.flags |= kPositionAgainstRoad;
            } else {
                reportBrokenRoute(route, "Incorrect hops sequence 1");
                return p;
            }
        } else {
            if (h == 0) break;
            const RoadId previous = route[static_cast<size_t>(h - 1)].road;
            p.hop = h - 1;
            if (previous.isNone()) break;
            if (previous == p.road) return dropRestOfMove(route, p, d);
            const AI_Road* road = previous.isValid() ? &roadAt(previous) : nullptr;
            if (road && crossed == road->endNode->index) {
                p = roadEndPosition(*road);
            } else if (road && crossed == road->startNode->index) {
                p = roadStartPosition(*road);
                p.flags |= kPositionAgainstRoad;
            } else {
                reportBrokenRoute(route, "Incorrect hops sequence 4");
                return p;
            }
        }
        if (sendmessage) {
            reportNodePass(playerId, crossed, dvector3());
            checkPosition(p);
            if (player) player->setPosition(p);
        }
        idleCrossings = d == before ? idleCrossings + 1 : 0;
        if (idleCrossings > hops) break;
        checked = sendmessage;
    }
    checkPosition(p);
    if (p.hop == -1 && findHop) p.hop = findPosition(route, p);
    return p;
}

// The two places of a distance on one road: a node place becomes the road
// end it stands at; a place that is neither on the road nor at one of its
// ends is the internal error `number`.
bool settleOnRoad(const AI_Road& road, PositionId& p, const char* number) {
    if (p.road.isNone()) {
        if (p.node == road.startNode->index) {
            p = roadStartPosition(road);
        } else if (p.node == road.endNode->index) {
            p = roadEndPosition(road);
        } else {
            reportInternalError(number, kAiSeverityFatal);
            return false;
        }
    } else if (p.road != road.index) {
        reportInternalError(number, kAiSeverityFatal);
        return false;
    }
    checkPosition(p);
    return true;
}

// The length from p to q (p not after q), each curve's part weighed by
// `weight` (the curve).
template <class Weight>
double lengthAlong(const AI_Road& road, const PositionId& p, const PositionId& q, Weight weight) {
    const RoadCurve& first = road.curve(p.curve);
    if (p.curve == q.curve)
        return weight(first) * first.lengthBetween(p.offset, p.segment, q.offset, q.segment);
    double sum = weight(first) * first.lengthBetween(p.offset, p.segment, 1.0, first.segmentCount() - 1);
    for (int c = p.curve + 1; c < q.curve; ++c) sum += weight(road.curve(c)) * road.curve(c).length();
    const RoadCurve& last = road.curve(q.curve);
    return sum + weight(last) * last.lengthBetween(0.0, 0, q.offset, q.segment);
}

}  // namespace

PositionId advancePosition(PositionId pos, double& offset, int) {
    TraceScope trace(kRoadMoveSignature);
    checkPosition(pos);
    const PositionId moved = moveOnRoad(pos, offset);
    checkPosition(moved);
    return moved;
}

namespace {

// The move along the place's road without the checks: the route move checks
// each place once.
PositionId moveOnRoad(PositionId pos, double& offset) {
    // A node place has no road to move along: it stays, with the distance.
    if (offset == 0.0 || pos.road.isNone()) return pos;
    const bool against = pos.againstRoad();
    double d = against ? -offset : offset;
    const AI_Road& road = roadAt(pos.road);
    const int lastCurve = road.curveCount() - 1;
    if (d > 0.0) {
        for (;;) {
            double guess = kStepGuess;
            const int end = road.curve(pos.curve).advanceByDistance(pos.offset, d, guess, pos.segment);
            if (end != 1 || pos.curve >= lastCurve) break;
            ++pos.curve;
            pos.segment = 0;
            pos.offset = 0.0;
        }
    } else {
        for (;;) {
            double guess = kStepGuess;
            const int end = road.curve(pos.curve).advanceByDistance(pos.offset, d, guess, pos.segment);
            if (end != 1 || pos.curve <= 0) break;
            --pos.curve;
            pos.segment = road.curve(pos.curve).segmentCount() - 1;
            pos.offset = 1.0;
        }
    }
    pos.node = d > 0.0 ? road.endNode->index : d < 0.0 ? road.startNode->index : NodeId();
    offset = against ? -d : d;
    return pos;
}

}  // namespace

PositionId advancePosition(Route& hops, PositionId pos, double& offset) {
    TraceScope trace("advancePosition(vector<Hop> & hops, PositionId pos, double & offset)");
    return moveAlongRoute(hops, pos, offset, noPlayer(), nullptr, false, true);
}

PositionId advancePosition(PlayerId playerid, AI_Player* player, PositionId pos, double& offset,
                           bool sendmessage) {
    TraceScope trace(
        "advancePosition(PlayerId playerid, AI_Player * player, PositionId pos, double & offset, bool "
        "sendmessage)");
    static const Route kNoRoute;
    return moveAlongRoute(player ? player->route : kNoRoute, pos, offset, playerid, player, sendmessage,
                          player != nullptr);
}

PositionId advancePosition(PlayerId player, PositionId pos, double& offset, bool sendmessage) {
    TraceScope trace("advancePosition(PlayerId player, PositionId pos, double & offset, bool sendmessage)");
    AI_Player& record = playerRecord(player);
    checkPosition(pos);
    const PositionId result = advancePosition(player, &record, pos, offset, sendmessage);
    checkPosition(result);
    return result;
}

void advancePlayer(PlayerId player, double& d) {
    TraceScope trace("_advancePlayer(PlayerId player, double & d)");
    AI_Player& record = playerRecord(player);
    record.setPosition(advancePosition(player, &record, record.position, d, true));
}

int findHopByRoad(const Route& hops, RoadId road, int hint) {
    const int n = static_cast<int>(hops.size());
    if (hint >= 0 && hint < n)
        for (int i = hint; i < n; ++i)
            if (hops[static_cast<size_t>(i)].road == road) return i;
    for (int i = 0; i < n; ++i)
        if (hops[static_cast<size_t>(i)].road == road) return i;
    return n;
}

int findHopByNode(const Route& hops, NodeId node, int hint) {
    const int n = static_cast<int>(hops.size());
    if (hint >= 0 && hint < n)
        for (int i = hint; i < n; ++i)
            if (hops[static_cast<size_t>(i)].node == node) return i;
    for (int i = 0; i < n; ++i)
        if (hops[static_cast<size_t>(i)].node == node) return i;
    return n;
}

int findPosition(const Route& hops, const PositionId& pos) {
    TraceScope trace("findPosition(vector<Hop> & hops, PositionId pos)");
    const int n = static_cast<int>(hops.size());
    if (!pos.road.isNone()) {
        const int h = findHopByRoad(hops, pos.road, pos.hop);
        if (h < n) return h;
    }
    if (!pos.node.isNone()) {
        const int h = findHopByNode(hops, pos.node, pos.hop);
        if (h < n) return h;
    }
    return -1;
}

double roadDistance(const AI_Road& road, PositionId a, PositionId b) {
    if (!settleOnRoad(road, a, "7644") || !settleOnRoad(road, b, "7645")) return 0.0;
    if (!a.precedes(b)) std::swap(a, b);
    return lengthAlong(road, a, b, [](const RoadCurve&) { return 1.0; });
}

double weightedRoadDistance(int metric, const AI_Road& road, PositionId a, PositionId b) {
    if (!settleOnRoad(road, a, "7644") || !settleOnRoad(road, b, "7645")) return 0.0;
    int direction = 0;
    if (!a.precedes(b)) {
        direction = 1;
        std::swap(a, b);
    }
    return lengthAlong(road, a, b, [metric, direction](const RoadCurve& c) {
        return curveCostWeight(metric, direction, c);
    });
}

double weightedRoadLength(int metric, AI_Road& road, int direction) {
    RouteCacheEntry& cached =
        road.routeCache[static_cast<size_t>((direction == 0 ? 0 : 1) + 2 * routeMetricSlot(metric))];
    if (cached.known) return cached.value;
    double sum = 0.0;
    for (const auto& curve : road.curves) sum += curveCostWeight(metric, direction, *curve) * curve->length();
    cached.value = sum;
    cached.known = true;
    return sum;
}

double curveCostWeight(int metric, int direction, const RoadCurve& curve) {
    double weight = curve.curveClass == 2 ? kClass2Weight : curve.curveClass == 3 ? kClass3Weight : 1.0;
    if (metric != 1) {
        const uint32_t closed =
            kCurveClosedBothWays | (direction == 0 ? kCurveClosedAlong : kCurveClosedAgainst);
        if (curve.flags & closed) weight *= kClosedWeight;
    }
    return weight;
}

void forgetWeightedLengths(int metric) {
    for (auto& road : roadNetwork().roads) forgetWeightedLengths(metric, *road);
}

void forgetWeightedLengths(int metric, AI_Road& road) {
    const size_t slot = static_cast<size_t>(2 * routeMetricSlot(metric));
    road.routeCache[slot] = RouteCacheEntry{};
    road.routeCache[slot + 1] = RouteCacheEntry{};
}
