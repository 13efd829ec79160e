// The warning boards on the sample world's roads: before every crossing (a
// node where three or more roads meet), on each road long enough to hold
// one, a yellow board "CROSSING AHEAD" stands on the right of the traffic
// coming toward the crossing, far enough out for a driver at speed to slow
// down for the turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testkit/land_mesh.h"
#include "testkit/sample_canvas.h"

namespace testkit {

// How far before its crossing a warning board stands, and how far to the
// right of the road's middle; its size.
constexpr double kCrossingWarningAhead = 150;
constexpr double kCrossingWarningAside = 8.5;
constexpr float kCrossingWarningWidth = 7, kCrossingWarningHeight = 4.5f;
// A road shorter than this gets no warning: its board would stand at the
// crossing behind it.
constexpr double kCrossingWarningShortestRoad = 2 * kCrossingWarningAhead;

// The board's field, which a picture check looks for.
constexpr uint8_t kCrossingSignRed = 250, kCrossingSignGreen = 205, kCrossingSignBlue = 20;

struct SampleRoadSign {
    std::string crossing;     // the node it warns of
    double x, y;              // the middle of its foot on the ground
    double facingX, facingY;  // the way it faces: toward the traffic it warns
};
std::vector<SampleRoadSign> sampleCrossingWarnings();

// The board's picture: "CROSSING" over "AHEAD" in black on the yellow
// field, in letters a driver reads from some 150 m.
SampleCanvas crossingSignPicture();

// Draws those boards on their posts (the material kLandSignCrossing).
void addSampleCrossingWarnings(LandMesh& mesh);

}  // namespace testkit
