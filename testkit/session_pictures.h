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

// The heading, in degrees clockwise from north, that the road map's truck
// arrow "I_tr_my<sector>_<phase>" points: the middle of the truck's headings
// the map shows with it.
double truckArrowDegrees(int sector);

// Where the save and load pages put their controls on their 240 by 830
// backgrounds (the pages' controls sit at these places of the picture): the
// save page's name field, 100 wide and one menu-font line (8) and 2 high, its
// saved games' list, 170 wide and 180 high, and the load page's list, 220
// high.
struct PicturePlace {
    int left, top, width, height;
};
constexpr int kEscPageWidth = 240;
constexpr int kEscPageHeight = 830;
constexpr int kEscPageTitleY = 380;
constexpr PicturePlace kSaveNameField{44, 472, 100, 10};
constexpr PicturePlace kSaveGamesList{44, 497, 170, 180};
constexpr PicturePlace kLoadGamesList{44, 457, 170, 220};

}  // namespace testkit
