// Race tracks built on the road network builder.
#include "testkit/race_track.h"

#include <cmath>
#include <string>

namespace testkit {

namespace {

// Lays out two road networks of named nodes. raceTrack joins three check points in a triangle,
// then uses row to run a line of starts and a line of finishes out from the first check point for
// each of two races; trialCourse strings a single race along the x axis. Both take their slot
// names from slotName, which makes "start1_3" of race 1, slot 3.
std::string slotName(const char* base, int race, int slot) {
    return base + std::to_string(race) + "_" + std::to_string(slot);
}

// A row of nodes from `from` in the direction (dx, dy): the first at
// `first` metres, the others `spacing` apart; each joined to the one before.
int row(RoadNetworkBuilder& b, int from, double dx, double dy, double first, double spacing,
        const std::vector<std::string>& names) {
    // Copied by value before the loop adds further nodes to the builder.
    const RoadPoint origin = b.nodes()[static_cast<size_t>(from)].position;
    int previous = from;
    double at = first;
    for (const std::string& name : names) {
        const int n = b.node(name, {origin.x + dx * at, origin.y + dy * at, 0});
        b.road(previous, n);
        previous = n;
        at += spacing;
    }
    // The last node made, or `from` itself when there are no names, so a caller can build on from
    // the row's end.
    return previous;
}

}  // namespace

RoadNetworkBuilder raceTrack(const RaceTrackOptions& options) {
    RoadNetworkBuilder b("TRACK");
    const int a = b.node("check_point1", kCheckPointA);
    const int bb = b.node("check_point2", kCheckPointB);
    const int c = b.node("check_point3", kCheckPointC);
    b.road(a, bb, 4).road(bb, c, 4).road(c, a, 4);
    // Gives the diagonal directions length 1, so the second race's spacings are true distances
    // too.
    const double diagonal = std::sqrt(0.5);
    const double starts[2][2] = {{-1.0, 0.0}, {-diagonal, diagonal}};
    const double finishes[2][2] = {{0.0, -1.0}, {diagonal, -diagonal}};
    for (int race = 1; race <= 2; ++race) {
        std::vector<std::string> startNames;
        std::vector<std::string> finishNames{"finish" + std::to_string(race) + "_all"};
        for (int slot = 1; slot <= 4; ++slot) {
            startNames.push_back(slotName("start", race, slot));
            finishNames.push_back(slotName("finish", race, slot));
        }
        const double* s = starts[race - 1];
        const double* f = finishes[race - 1];
        // Slot 1 lies nearest the check point and slot 4 farthest out, so `last` is slot 4, where
        // the approach road joins.
        const int last = row(b, a, s[0], s[1], kStartSpacing, kStartSpacing, startNames);
        if (race == 1 && options.approach > 0.0) {
            const RoadPoint from = b.nodes()[static_cast<size_t>(last)].position;
            const int far = b.node("approach", {from.x - options.approach, from.y, 0});
            b.road(far, last, 20);
        }
        // The finish line, then the finishes beyond it.
        const int line = row(b, a, f[0], f[1], kFinishLineDistance, 0.0, {finishNames[0]});
        row(b, line, f[0], f[1], kFinishSpacing, kFinishSpacing,
            std::vector<std::string>(finishNames.begin() + 1, finishNames.end()));
    }
    if (options.gateRoads) {
        for (double y : {-2722.0, -2776.0}) {
            const int west = b.node("gate_w" + std::to_string(static_cast<int>(-y)), {-2908, y, 0});
            const int east = b.node("gate_e" + std::to_string(static_cast<int>(-y)), {-2848, y, 0});
            b.road(west, east, 2);
        }
    }
    return b;
}

RoadNetworkBuilder trialCourse() {
    RoadNetworkBuilder b("TRIAL");
    int previous = -1;
    double x = 0.0;
    // Steps are measured from the previous node. The first call finds previous at -1 and adds no
    // road.
    auto next = [&](const std::string& name, double step) {
        x += step;
        const int n = b.node(name, {x, 0, 0});
        if (previous >= 0) b.road(previous, n);
        previous = n;
    };
    for (int slot = 4; slot >= 1; --slot) next(slotName("start", 1, slot), kStartSpacing);
    next("check1_1", 500.0);
    next("fline1_1", 490.0);
    for (int slot = 1; slot <= 4; ++slot)
        next(slotName("finish", 1, slot), slot == 1 ? 10.0 : kFinishSpacing);
    return b;
}

}  // namespace testkit
