// Building the road map from the road network, and revealing its roads.
#include "game/hud/road_map.h"

#include <algorithm>
#include <cmath>

#include "ai/world/position_id.h"
#include "ai/world/road_geometry.h"
#include "ai/world/road_moves.h"
#include "ai/world/world_walkers.h"

namespace {

// Turns the road network into short straight pieces in two passes over the same source. The first
// pass walks every road to find the map's bounds, from which the piece length follows; the second
// walks them again and stores the pieces. The pieces of one road lie next to each other, and
// `roadPieces` records where, which lets `markMapMarkers` reveal a road without a search. Each
// build replaces the whole map, including roads revealed before.
RoadMap theMap;

// The bounds walk's step, and the leftovers that mean a road's end.
constexpr double kBoundsStep = 100.0;
constexpr double kBoundsEnd = 1.0;
constexpr double kPieceEnd = 0.1;
// About 400 pieces over the map's extent.
constexpr double kPieceFraction = 0.0025;
constexpr double kStartBound = 100000.0;
// An extent below this counts as flat.
constexpr double kFlat = 1.0;

class WorldRoadSource : public RoadMapSource {
public:
    int firstRoad() override { return firstRoadId().value; }
    int nextRoad(int road) override { return nextRoadId(RoadId(road)).value; }
    // The lane flags at the road's start decide for the whole road.
    bool hidden(int road) override {
        LocalRoadParameters rp;
        getRoadParameters(start(road), rp);
        return (rp.laneFlags & kHiddenRoadLane) != 0;
    }
    void startWalk(int road, double& x, double& y) override {
        // The source holds a single position, so starting a walk ends the previous one.
        at_ = start(road);
        point(x, y);
    }
    double advance(double distance, double& x, double& y) override {
        at_ = advancePosition(at_, distance, 0);
        point(x, y);
        // Returned after the call above, so the caller receives what was left of the distance.
        return distance;
    }

private:
    static PositionId start(int road) {
        PositionId p;
        p.road = RoadId(road);
        return p;
    }
    void point(double& x, double& y) const {
        const dvector3 v = positionCoordinates(at_);
        x = v.x;
        y = v.y;
    }
    PositionId at_;
};

void widen(RoadMap& m, double x, double mapY) {
    // A point with one unusable coordinate is dropped whole, so its other one does not move the
    // bounds either.
    if (std::isnan(x) || std::isnan(mapY)) return;
    m.minX = std::min(m.minX, x);
    m.maxX = std::max(m.maxX, x);
    m.minY = std::min(m.minY, mapY);
    m.maxY = std::max(m.maxY, mapY);
}

}  // namespace

RoadMap& roadMap() {
    return theMap;
}

RoadMapSource& worldRoadSource() {
    static WorldRoadSource source;
    return source;
}

void buildRoadMap() {
    buildRoadMap(worldRoadSource());
}

void buildRoadMap(RoadMapSource& source) {
    RoadMap& m = theMap;
    m = RoadMap{};
    // The bounds start inside out, so the first usable point sets both sides. If none comes, the
    // minimum stays above the maximum, which is tested after the walk.
    m.minX = m.minY = kStartBound;
    m.maxX = m.maxY = -kStartBound;
    int roads = 0;
    for (int road = source.firstRoad(); road >= 0; road = source.nextRoad(road)) {
        // Sized by the highest index, not by the number of roads, as `roadPieces` is indexed by
        // road.
        roads = std::max(roads, road + 1);
        double x = 0, y = 0;
        source.startWalk(road, x, y);
        widen(m, x, -y);
        for (int step = 0; step < kMaxMapStepsPerRoad; ++step) {
            const double left = source.advance(kBoundsStep, x, y);
            widen(m, x, -y);
            // On a road of 250 the third step leaves 50 and ends the walk. Written as a negation
            // so that a NaN ends it too.
            if (!(left <= kBoundsEnd)) break;
        }
    }
    if (m.minX > m.maxX) return;  // no road, or no usable point

    // The pieces follow the map's height; a map flat in one direction (one
    // straight road) takes them from its larger extent instead.
    const double dx = m.maxX - m.minX, dy = m.maxY - m.minY;
    double extent = dy;
    if (dx < kFlat || dy < kFlat) extent = std::max(dx, dy);
    // A height of 8000 gives pieces of 20. The fallback of 1 keeps the length above zero, without
    // which the walk would not move on.
    m.pieceLength = extent >= kFlat ? extent * kPieceFraction : kFlat;

    m.roadPieces.assign(static_cast<size_t>(roads), {0, 0});
    for (int road = source.firstRoad(); road >= 0; road = source.nextRoad(road)) {
        const bool shown = !source.hidden(road);
        const int first = static_cast<int>(m.pieces.size());
        double x0 = 0, y0 = 0;
        source.startWalk(road, x0, y0);
        for (int step = 0; step < kMaxMapStepsPerRoad; ++step) {
            double x = x0, y = y0;
            const double left = source.advance(m.pieceLength, x, y);
            const bool end = !(left <= kPieceEnd);
            // The last, shorter piece reaches the road's end node.
            if (!end || left < m.pieceLength - kPieceEnd) m.pieces.push_back({x0, -y0, x, -y, road, shown});
            if (end) break;
            x0 = x;
            y0 = y;
        }
        m.roadPieces[static_cast<size_t>(road)] = {first, static_cast<int>(m.pieces.size()) - first};
    }
}

void markMapMarkers(int road) {
    RoadMap& m = theMap;
    // Also covers a call before any map is built, when the table is empty.
    if (road < 0 || static_cast<size_t>(road) >= m.roadPieces.size()) return;
    const auto [first, count] = m.roadPieces[static_cast<size_t>(road)];
    for (int i = first; i < first + count; ++i) m.pieces[static_cast<size_t>(i)].shown = true;
}
