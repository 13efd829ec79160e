// The house map: the libraries lowest first and the rooms of the libraries
// that keep their sources in rooms, as the README's Layout writes them, and
// the orders the build lists them in. A library may include its own headers
// and those of the libraries before it; a room its own and those of the
// rooms before it. The map is read from the README so that the written map
// and the checked one cannot part.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace house {

struct Library {
    std::string folder;              // "engine/world", without the trailing slash
    std::vector<std::string> rooms;  // "app", "saves", ... lowest first; empty without rooms
    // Folders named in one bullet build one library (ai/world and ai/rules):
    // the same number. Their tests test that whole library.
    int bullet = 0;
};

struct HouseMap {
    std::vector<Library> libraries;  // lowest first
    std::vector<std::string> above;  // folders above the libraries ("testkit", "bench", ...)
};

// Reads the Layout section of <root>/README.md: its first list names the
// libraries (a bullet "- `ai/world/` and `ai/rules/`: ..." names two, the
// first lower), the list after it the rooms ("- `game/app/`: ..."), and the
// paragraph starting "Above the libraries" the folders above them. Each
// problem found is appended to `problems`.
HouseMap readHouseMap(const std::filesystem::path& root, std::vector<std::string>& problems);

// The folders of ROVAN_FOLDERS in <root>/CMakeLists.txt, in their order.
std::vector<std::string> readBuildFolders(const std::filesystem::path& root,
                                          std::vector<std::string>& problems);

// The ROOMS list of the rovan_library call in <root>/<folder>/CMakeLists.txt
// (empty when it has none).
std::vector<std::string> readBuildRooms(const std::filesystem::path& root, const std::string& folder,
                                        std::vector<std::string>& problems);

// The build adds the libraries in the map's order, each library after the
// ones it may use, and the folders above the libraries after all of them;
// each library builds the rooms the map names, in its order.
std::vector<std::string> checkBuildOrder(const std::filesystem::path& root, const HouseMap& map);

}  // namespace house
