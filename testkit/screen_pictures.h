// Placeholder pictures of the front-end screens: for every texture and mask
// the main menu, its key-binding and graphics pages and the popups look up,
// a framed box of a fitting size, each visual state in its own shade
// (normal, active, pressed, disabled), its buttons labelled with what they
// do and its arrows pointing their way, so the screens can be read and
// clicked without the game's art.
#pragma once

#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

// TEXTUREFILES and MASKFILES entries of the start-up resources.
std::vector<MapEntry> screenTextureEntries();
std::vector<MapEntry> screenMaskEntries();

}  // namespace testkit
