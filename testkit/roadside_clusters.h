// The roadside objects' model clusters of the sample world's "trucks"
// module: each kind's "<node>_car_cl" holds the kind's picture, a small
// mask of its own, so that a loaded roadside object (one the simulation
// places as a present among them) costs its bytes of the world's object
// budget.
#pragma once

#include <string>
#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

// The mask "<node>_look.msk" of each roadside kind's node, for the module's
// "MASKFILES".
std::vector<MapEntry> roadsideClusterMasks(const std::vector<std::string>& nodes);

// An overlay file of the module's every resource file name holding the
// empty clusters `empty` and each node's cluster "<node>_car_cl" with its
// mask, into `folder`. False when one cannot be written.
bool writeClustersWithRoadside(const std::string& folder, const std::string& module,
                               const std::vector<std::string>& empty, const std::vector<std::string>& nodes);

}  // namespace testkit
