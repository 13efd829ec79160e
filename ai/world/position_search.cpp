// Nearest places on the network, in rooms and along routes; name lookups.
#include "ai/world/position_search.h"

#include <algorithm>
#include <cfloat>
#include <utility>

#include "ai/world/ai_player.h"
#include "ai/world/ai_report.h"
#include "ai/world/player_list.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/road_network.h"
#include "ai/world/road_queries.h"
#include "ai/world/trace_buffer.h"

namespace {

// Report code passed with the warnings of findNodeId and findModuleId when a name has no entry.
constexpr int kCodeNotFound = 3;
// A found place this close to the route's last node is that node.
constexpr double kEndNodeSnap = 0.1;
// The priming of the route search: the best squared distance found on the
// approximate place's road, widened to a bound for the whole route.
constexpr double kPrimingScale = 1.5;
// Keeps the bound above the primed distance even when that is 0: the bound is then 10, and the
// primed place still passes the strict test in searchRoute.
constexpr double kPrimingSlack = 10.0;

// The running state of one search.
struct Nearest {
    // A squared distance. The largest double lets the first curve that answers set it, and later
    // curves must then come strictly nearer.
    double best = DBL_MAX;
    double t = 0.0;
    int s = 0;
    int curve = 0;
};

// A found place: a road place with node -1, flags 0 and no hop.
PositionId curvePlace(RoadId road, int32_t curve, double t, int32_t s) {
    PositionId p;
    p.road = road;
    p.offset = t;
    p.segment = s;
    p.curve = curve;
    return p;
}

// Direction and hop stay at their defaults here; the route searches fill them in afterwards.
PositionId roadPlace(const AI_Road& road, const Nearest& n) {
    return curvePlace(road.index, n.curve, n.t, n.s);
}

// Every curve of the road in order; true when one answered (`curve` is the
// last that did).
bool searchRoad(const AI_Road& road, const dvector3& q, Nearest& n) {
    bool found = false;
    for (int c = 0; c < road.curveCount(); ++c) {
        // n.best is both limit and result, so each curve narrows the search for the next. On a
        // miss t and s stay unwritten, which is why n.curve may change only on success: the three
        // always describe one place.
        if (road.curve(c).nearestPoint(q, n.best, n.t, n.s)) {
            n.curve = c;
            found = true;
        }
    }
    return found;
}

// A place of the stretch as a place on this road: a place of another road
// (or a node place) that stands at one of this road's nodes becomes that
// end of the road.
PositionId onRoad(const AI_Road& road, const PositionId& p) {
    if (p.road == road.index) {
        PositionId q = p;
        // The clamp needs at least one curve, since an upper limit of -1 would be invalid;
        // searchStretch turns away roads without curves before calling this.
        q.curve = std::clamp(q.curve, 0, road.curveCount() - 1);
        return q;
    }
    // On a road whose two ends are one node, the last test makes the place the start, not the end.
    // Whatever matches neither node also falls through to the start.
    if (!p.node.isNone() && p.node == road.endNode->index && p.node != road.startNode->index)
        return roadEndPosition(road);
    return roadStartPosition(road);
}

// Compares curve, then segment, then offset: curve 0, segment 3, offset 0.9 comes before curve 1,
// segment 0, offset 0.1.
bool placeBefore(const PositionId& a, const PositionId& b) {
    if (a.curve != b.curve) return a.curve < b.curve;
    if (a.segment != b.segment) return a.segment < b.segment;
    return a.offset < b.offset;
}

// The nearest place between two places of one road.
bool searchStretch(const AI_Road& road, const dvector3& q, Nearest& n, PositionId a, PositionId b) {
    if (road.curves.empty()) return false;
    a = onRoad(road, a);
    b = onRoad(road, b);
    // A route may run against the road, so the limits can arrive in descending order; the curve
    // loop below counts upwards only.
    if (placeBefore(b, a)) std::swap(a, b);
    // With both limits on one curve a single range search applies both. Otherwise the stretch is
    // split: from curve 1 to curve 4 it takes curve 1 from a onwards, curves 2 and 3 whole, and
    // curve 4 up to b.
    if (a.curve == b.curve) {
        if (!road.curve(a.curve).nearestPointInRange(q, n.best, n.t, n.s, a.offset, a.segment, b.offset,
                                                     b.segment))
            return false;
        n.curve = a.curve;
        return true;
    }
    bool found = false;
    const RoadCurve& first = road.curve(a.curve);
    if (first.nearestPointInRange(q, n.best, n.t, n.s, a.offset, a.segment, 1.0, first.segmentCount() - 1)) {
        n.curve = a.curve;
        found = true;
    }
    for (int c = a.curve + 1; c < b.curve; ++c) {
        if (road.curve(c).nearestPoint(q, n.best, n.t, n.s)) {
            n.curve = c;
            found = true;
        }
    }
    // The last curve must beat what the earlier ones left in n.best, so on a tie at a joint the
    // earlier curve keeps the place.
    if (road.curve(b.curve).nearestPointInRange(q, n.best, n.t, n.s, 0.0, 0, b.offset, b.segment)) {
        n.curve = b.curve;
        found = true;
    }
    return found;
}

PositionId searchNetwork(const dvector3& v) {
    RoadNetwork& network = roadNetwork();
    if (network.roads.empty()) {
        AI_REPORT(0, kAiSeverityFatal, "No roads defined", "", "");
        return PositionId();
    }
    // The index is built on demand, so the first search bears its cost. The test is given only the
    // number of roads.
    if (!network.curveIndex.builtFor(network.roads.size())) network.curveIndex.build(network);
    const NearestCurvePlace found = network.curveIndex.nearest(v);
    if (!found.found) {
        reportInternalError("59812", kAiSeverityFatal);
        return PositionId();
    }
    const PositionId p = curvePlace(RoadId(found.road), found.curve, found.offset, found.segment);
    checkPosition(p);
    return p;
}

// Curves having any bit of skippedFlags are left out; 0 leaves out none.
PositionId searchRoomCurves(RoomId room, const dvector3& v, uint32_t skippedFlags) {
    if (!requireValidId(room)) return PositionId();
    const std::vector<RoadCurve*>& curves = roomAt(room).curves;
    if (curves.empty()) return PositionId();
    Nearest n;
    // Stays 0 when no curve answers, for instance when all are skipped. The result is then the
    // room's first curve with the untouched t 0 and s 0.
    size_t remembered = 0;
    for (size_t i = 0; i < curves.size(); ++i) {
        if (curves[i]->flags & skippedFlags) continue;
        if (curves[i]->nearestPoint(v, n.best, n.t, n.s)) remembered = i;
    }
    const RoadCurve& curve = *curves[remembered];
    // The room's list says nothing about roads, so the road index and the place in the road come
    // from the curve itself.
    const PositionId p = curvePlace(RoadId(curve.roadIndex), curve.placeInRoad, n.t, n.s);
    checkPosition(p);
    return p;
}

// Bit 0 of a place found on a hop's road: set when the hop runs against
// the road (its node is the road's end node).
int hopDirectionFlag(const Hop& hop, const AI_Road& road) {
    return hop.node == road.endNode->index ? kPositionAgainstRoad : 0;
}

// What the priming search found on one hop's road (nothing: `hop` -1).
struct PrimedHop {
    int hop = -1;
    bool found = false;
    Nearest nearest;
};

// The route pass: every hop's road in order. The primed hop's road is not
// searched again: its nearest place is known, and a search under a bound
// ends on that same place when it lies within the bound, else on none.
bool searchRoute(const Route& hops, const dvector3& v, Nearest& n, PositionId& result,
                 const PrimedHop& primed = PrimedHop()) {
    bool found = false;
    for (size_t i = 0; i < hops.size(); ++i) {
        // A hop may carry no road; it is passed over but still counts in the hop index.
        if (!hops[i].road.isValid()) continue;
        const AI_Road& road = roadAt(hops[i].road);
        if (static_cast<int>(i) == primed.hop) {
            // The same strict test a curve search makes: when an earlier hop has already found an
            // equally near place, that one stays.
            if (!primed.found || !(primed.nearest.best < n.best)) continue;
            n = primed.nearest;
        } else if (!searchRoad(road, v, n)) {
            continue;
        }
        // Each improvement overwrites the result, so the last one written is the nearest. When
        // nothing improves, result keeps what the caller put there.
        result = roadPlace(road, n);
        result.hop = static_cast<int32_t>(i);
        result.flags = hopDirectionFlag(hops[i], road);
        found = true;
    }
    return found;
}

}  // namespace

PositionId getPositionId(dvector3 const& v) {
    TraceScope trace("getPositionId(dvector3 const & v)");
    return searchNetwork(v);
}

PositionId getPositionIdEx(RoomId room, dvector3 const& v) {
    TraceScope trace("getPositionIdEx(RoomId room, dvector3 const & v)");
    // Must come before requireValidId, because room -1 is a legal request here for the whole
    // network.
    if (room.isNone()) return getPositionId(v);
    if (roadNetwork().roads.empty()) {
        AI_REPORT(0, kAiSeverityFatal, "No roads defined", "", "");
        return PositionId();
    }
    if (!requireValidId(room)) return PositionId();
    Nearest n;
    // Stays null until a road answers, and so also tells whether anything was found.
    const AI_Road* foundRoad = nullptr;
    Nearest found;
    for (const AI_Road* road : roomAt(room).roads) {
        if (searchRoad(*road, v, n)) {
            foundRoad = road;
            found = n;
        }
    }
    if (!foundRoad) {
        reportInternalError("59812", kAiSeverityFatal);
        return PositionId();
    }
    const PositionId p = roadPlace(*foundRoad, found);
    checkPosition(p);
    return p;
}

PositionId getPositionId(RoomId room, dvector3 const& v) {
    TraceScope trace("getPositionId(RoomId room, dvector3 const & v)");
    return searchRoomCurves(room, v, 0);
}

PositionId getPositionIdV(RoomId room, dvector3 const& v) {
    TraceScope trace("getPositionIdV(RoomId room, dvector3 const & v)");
    return searchRoomCurves(room, v, kCurveSkippedBySearch);
}

PositionId getPositionId(qvVector _v) {
    TraceScope trace("getPositionId(qvVector _v)");
    return getPositionId(toDvector3(_v));
}

PositionId getPositionId(RoomId room, qvVector _v) {
    TraceScope trace("getPositionId(RoomId room, qvVector _v)");
    // Checks the room before the vector is converted; the search it calls checks the room again.
    if (!requireValidId(room)) return PositionId();
    return getPositionId(room, toDvector3(_v));
}

PositionId getPositionId(PlayerId player) {
    TraceScope trace("getPositionId(PlayerId player)");
    // Reads the place stored in the player's record; no search is made.
    return playerRecord(player).position;
}

RoomId findRoomId(const char* name) {
    if (!name) return RoomId();
    // Unlike the node and module lookups, a name that is not found is passed back without a
    // report.
    return RoomId(roadNetwork().roomNames.find(name));
}

NodeId findNodeId(const char* name) {
    if (!name) return NodeId();
    const NodeId node = findNodeByName(name);
    if (node.isNone()) AI_REPORT(kCodeNotFound, kAiSeverityWarning, "Node not found: ", name, "");
    return node;
}

ModuleId findModuleId(const char* name) {
    if (!name) return ModuleId();
    const ModuleId module(roadNetwork().moduleNames.find(name));
    if (module.isNone()) AI_REPORT(kCodeNotFound, kAiSeverityWarning, "Module not found: ", name, "");
    return module;
}

int findClosest(dvector3 const& v, double& md, Route& hops, PositionId& p, PositionId a, PositionId b) {
    TraceScope trace(
        "findClosest(dvector3 const & v, double & md, vector<Hop> & hops, PositionId & p, PositionId a, "
        "PositionId b)");
    const int count = static_cast<int>(hops.size());
    // Only the hops are ordered here; two places on the same hop are put in order by
    // searchStretch. After the swap, testing the lower hop against 0 and the higher against count
    // covers both. A failed test leaves md and p unchanged.
    if (b.hop < a.hop) std::swap(a, b);
    if (a.hop < 0 || b.hop >= count) return 0;
    Nearest n;
    // Starting from the caller's best lets several calls share one md: p is replaced only by a
    // place strictly nearer than those found before.
    n.best = md;
    // Replaces p whole, so its node and flags are reset; the direction bit is set once at the end.
    auto take = [&](const AI_Road& road, int hop) {
        p = roadPlace(road, n);
        p.hop = hop;
    };
    const Hop& first = hops[static_cast<size_t>(a.hop)];
    if (a.hop == b.hop) {
        if (first.road.isValid() && searchStretch(roadAt(first.road), v, n, a, b))
            take(roadAt(first.road), a.hop);
    } else {
        if (first.road.isValid()) {
            const AI_Road& road = roadAt(first.road);
            // The first hop is searched from a to where the route leaves the road: the road's
            // start when the hop runs against it, else its end.
            const PositionId end =
                first.flags & kHopAgainstRoad ? roadStartPosition(road) : roadEndPosition(road);
            if (searchStretch(road, v, n, a, end)) take(road, a.hop);
        }
        for (int h = a.hop + 1; h < b.hop; ++h) {
            const Hop& hop = hops[static_cast<size_t>(h)];
            if (hop.road.isValid() && searchRoad(roadAt(hop.road), v, n)) take(roadAt(hop.road), h);
        }
        const Hop& last = hops[static_cast<size_t>(b.hop)];
        if (last.road.isValid()) {
            const AI_Road& road = roadAt(last.road);
            // The last hop is the mirror case: a hop against the road enters at the road's end, so
            // the stretch runs from there to b.
            const PositionId start =
                last.flags & kHopAgainstRoad ? roadEndPosition(road) : roadStartPosition(road);
            if (searchStretch(road, v, n, start, b)) take(road, b.hop);
        }
    }
    md = n.best;
    // Also runs when this call found nothing, so a p from an earlier call gets its bit again from
    // its hop. The bit comes from the hop's flag, where searchRoute compares nodes.
    if (p.hop >= 0 && p.hop < count) {
        p.flags &= ~kPositionAgainstRoad;
        if (hops[static_cast<size_t>(p.hop)].flags & kHopAgainstRoad) p.flags |= kPositionAgainstRoad;
    }
    return 0;
}

PositionId findPlayerPosition(Route& hops, PositionId approxPosition, dvector3 const& v) {
    TraceScope trace("findPlayerPosition(vector<Hop> & hops, PositionId approxPosition, dvector3 const & v)");
    // Returns early: neither v nor the approximate place is looked at, and the result has no road
    // and no hop.
    if (hops.size() == 1) return PositionId(hops.front().node);
    PositionId result;
    Nearest n;
    PrimedHop primed;
    if (!approxPosition.road.isNone()) {
        // The approximate place's hop is passed as the hint. An index at or beyond the route's
        // size means no priming, and the route is then searched without a bound.
        const int h = findHopByRoad(hops, approxPosition.road, approxPosition.hop);
        if (h < static_cast<int>(hops.size()) && hops[static_cast<size_t>(h)].road.isValid()) {
            const AI_Road& road = roadAt(hops[static_cast<size_t>(h)].road);
            primed.hop = h;
            primed.found = searchRoad(road, v, n);
            primed.nearest = n;
            if (primed.found) {
                result = roadPlace(road, n);
                result.hop = h;
                result.flags = hopDirectionFlag(hops[static_cast<size_t>(h)], road);
            }
            // A best of 4 gives 1.5 * 4 + 10 = 16, so the route pass looks within 4 units instead
            // of 2. If the primed road gave nothing, the bound overflows to infinity and excludes
            // nothing.
            n.best = kPrimingScale * n.best + kPrimingSlack;
        }
    }
    if (!searchRoute(hops, v, n, result, primed) && !hops.empty()) {
        // The retry needs a fresh state, as n may still carry the bound of the first pass; it also
        // searches the primed hop's road again.
        n = Nearest();
        searchRoute(hops, v, n, result);
    }
    // Reached with an empty route or one whose roads gave nothing. The place then has hop -1 and
    // no direction bit.
    if (result.road.isNone()) result = searchNetwork(v);
    if (!hops.empty()) {
        const NodeId last = hops.back().node;
        // Compares plain distance, not the squared one. Only the node is set; road, offset and hop
        // stay, so the result names both the road and its node.
        if (last.isValid() && distance(positionCoordinates(result), nodeAt(last).position) < kEndNodeSnap)
            result.node = last;
    }
    checkPosition(result);
    return result;
}

PositionId findPositionOnATrajectory(PlayerId player, qvVector const& v) {
    TraceScope trace("findPositionOnATrajectory(PlayerId player, qvVector const & v)");
    AI_Player& record = playerRecord(player);
    // The stored position serves only as the hint; the place found is returned and not written to
    // the record here.
    return findPlayerPosition(record.route, record.position, toDvector3(v));
}
