// The pictures of the front end's pages beyond the main menu, drawn in
// code for the start-up resources: the single game, records, multiplayer,
// host, driver and exit pages — their backgrounds and panels, their
// buttons in every state with a label, the multiplayer page's trucks, and
// the driver page's photos and company logos; and the screens' pointer and
// tool-tip caps for both pixel modes.
#pragma once

#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

std::vector<MapEntry> frontEndTextureEntries();
std::vector<MapEntry> frontEndMaskEntries();

}  // namespace testkit
