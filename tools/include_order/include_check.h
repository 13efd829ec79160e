// The include check: every quoted #include of every library's sources and
// headers, its tests and fuzz targets, held against the house map.
//   A library's file may include its own library's headers and those of
//   the libraries before it in the map, never one after it.
//   Within a library of rooms, a room's file may include its own room's
//   headers and those of the rooms before it. The library's other folders
//   (tests/, fuzz/, the program's main/) stand above its rooms.
//   Only a library's tests and fuzz targets may include the folders above
//   the libraries, and of those only testkit/ (its fixture writers and fakes).
//   The tests of a library built of several folders (one bullet of the
//   README) test the whole library: they may include each of its folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/include_order/house_map.h"

namespace house {

struct BackInclude {
    std::string file;  // relative to the root: "game/hud/hud_overlays.cpp"
    int line = 0;
    std::string included;  // resolved against the root: "game/wiring/save_wiring.h"
    std::string why;       // "room hud of game sits below room wiring"
};

// Every include against the map in the .cpp and .h files under the map's
// library folders below `root`, in file then line order.
std::vector<BackInclude> findBackIncludes(const std::filesystem::path& root, const HouseMap& map);

// "game/hud/hud_overlays.cpp:3: includes game/wiring/save_wiring.h: room hud ..."
std::string describe(const BackInclude& found);

}  // namespace house
