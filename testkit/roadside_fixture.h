// Roadside fixtures: a tech list file with one or two roadside kinds of
// every class, read into the roadside tech tables, and the bytes of a
// scoring node's event data (the points, then the name of the node that
// shows the score).
//
// The kinds, by tech index: 0 "bin" and 1 "crate" (class 0), 2 "barrier"
// (class 1), 3 "sign" (class 2), 4 "ball" (class 3, the ovation item: a
// sphere of radius 0.5), 5 "kiosk" (class 4, with damage nodes), 6 "tree"
// (class 5). The boxes are cubes of side 1 with their six hull planes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

struct RoadsideKind {
    const char* node;
    int trashClass;
    double mass;
};

// The kinds above, in tech-index order.
const std::vector<RoadsideKind>& roadsideKinds();

// Writes the list file into the current folder (enter a temporary folder
// first) and reads it into the roadside tables, with the hull planes.
void loadRoadsideKinds(const std::string& listFile = "trucks.tch");

// The data block of a scoring node's event.
std::vector<uint8_t> scoringEventData(int32_t points, const std::string& shownNode);

}  // namespace testkit
