// The in-game pictures of the sample world, drawn in code: the road map's
// flags and icons (the player's truck in 24 headings and 6 blink phases,
// towns, petrol stations, services, the opponents), the panel backgrounds
// with their titles, the pager and the dashboard board, the banner, the
// rear mirror's frames, the event pictures, the in-game screens — for both
// pixel modes.
#pragma once

#include <vector>

#include "testkit/resource_map_writer.h"

namespace testkit {

// TEXTUREFILES and MASKFILES entries of a pixel mode's set.
struct SessionPictures {
    std::vector<MapEntry> textures;
    std::vector<MapEntry> masks;
};
// The pictures of the 15-bit ("m15", "m_15") and 16-bit modes.
struct SessionPictureSets {
    SessionPictures m15, m16;
};
SessionPictureSets sessionPictures();

}  // namespace testkit
