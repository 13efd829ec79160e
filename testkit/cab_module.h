// The drivers' cab module "cabines" of the sample world: a room with a
// floor, and the front glass the rain runs down — its key (which the
// session switches with the view), the rain's node, the three wiper blades
// with their spaces, and the drop material "glass" with its texture and
// its two drop masks "txr\glass_1.msk" (drops at rest) and
// "txr\glass_2.msk" (running drops); and the police helicopter's model
// "k50" with its lamp and gun keys and its cluster "k50_car_cl".
#pragma once

#include <string>
#include <vector>

namespace testkit {

// Writes "cabines.b3d" into `folder` and its resource map under every
// name in `resourceFiles`; false when a file cannot be written.
bool writeCabModule(const std::string& folder, const std::vector<std::string>& resourceFiles);

}  // namespace testkit
