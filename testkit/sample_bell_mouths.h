// The paved ground where a lorry turns off a road in the sample world: a
// bell-mouth in each corner of the towns' crossings (the asphalt between
// two roads that meet at a right angle, widened from the corner of their
// edges along each edge and rounded off), and a paved forecourt between a
// fuel node's roads and its petrol station's pumps. A lorry turning at
// 10 to 20 km/h on a held key sweeps a circle wider than the corner of two
// bare 7 m roads; on these it stays on the asphalt.
#pragma once

#include <string>
#include <vector>

#include "testkit/land_mesh.h"

namespace testkit {

// How far along each edge from the corner a bell-mouth reaches, and its
// rounding's radius.
constexpr double kBellMouthRadius = 14;

struct SampleBellMouth {
    std::string node;
    double cornerX, cornerY;  // where the two roads' edges meet
    double ax, ay, bx, by;    // unit directions along the two edges, away from the node
};
// The bell-mouths of the towns' crossings.
std::vector<SampleBellMouth> sampleBellMouths();

// The forecourt of the petrol station at a fuel node, in its station's
// frame (samplePetrolStationFrame): x from -kForecourtHalfWidth to
// kForecourtHalfWidth, y from kForecourtFrom (the node's side) to
// kForecourtTo (before the shop).
constexpr double kForecourtHalfWidth = 13, kForecourtFrom = -18, kForecourtTo = 12.5;

// Draws the bell-mouths and the forecourts in asphalt.
void addSampleBellMouths(LandMesh& mesh);

// Whether (x, y) lies on paved ground a lorry may drive on: a road's
// asphalt, the pad at one of its points, a bell-mouth, a forecourt.
bool onSamplePavedGround(double x, double y);

}  // namespace testkit
