// The towns of the sample world drawn on its land: houses along the town
// roads, a warehouse with its dock and "LOADING" / "UNLOAD" signs at every
// loading and unloading point, a petrol station with a canopy and pumps at
// every fuel node, the repair garage at Town AA, the dealer's and the
// parking place's signs at Town BB, the towns' name signs on the roads in,
// street lamps, the traffic lights of the junction, the road works' barriers,
// the police and racketeer posts and the helicopters' pad.
#pragma once

#include "testkit/land_mesh.h"

namespace testkit {

// True within a town's built-up area, where no tree grows.
bool nearSampleTown(double x, double y);

void addSampleTowns(LandMesh& mesh);

}  // namespace testkit
