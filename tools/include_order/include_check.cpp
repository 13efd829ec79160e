/*
 * Reports each quoted include in a library's .cpp and .h files that runs against the order of the
 * house map. findBackIncludes takes the sorted files, pulls the quoted name out of each line,
 * resolves it to a path from the root and places both ends on the map with placeOf. againstTheMap
 * compares the two places and answers with a reason, or with an empty string when the include may
 * stand. Paths and raw lines decide everything: no preprocessor runs, so an include inside a
 * disabled #if counts too.
 */
#include "tools/include_order/include_check.h"

#include <algorithm>
#include <fstream>

namespace house {
namespace {

namespace fs = std::filesystem;

// Where a file stands on the map.
struct Place {
    int library = -1;         // index in the map; -1 outside every library
    int room = -1;            // index in its library's rooms; -1 the library's own floor
    bool aboveRooms = false;  // tests/, fuzz/ or a program folder of a library
    bool testCode = false;    // a library's tests/ or fuzz/
    std::string above;        // the folder above the libraries it lies in, if any
};

// The test for the slash keeps longer names out: base/a.h lies in base, basement/a.h does not. The
// bare folder does not match itself.
bool startsWithFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

Place placeOf(const std::string& path, const HouseMap& map) {
    Place place;
    size_t longest = 0;
    for (size_t i = 0; i < map.libraries.size(); ++i) {
        const std::string& folder = map.libraries[i].folder;
        if (startsWithFolder(path, folder) && folder.size() > longest) {
            place.library = static_cast<int>(i);
            longest = folder.size();
        }
    }
    if (place.library < 0) {
        for (const std::string& folder : map.above)
            if (startsWithFolder(path, folder)) place.above = folder;
        return place;
    }
    // The + 1 steps over the slash after the folder: app/top/f.h leaves top/f.h, whose first
    // folder picks the room. A file directly in the library's folder keeps room -1.
    const std::string rest = path.substr(longest + 1);
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return place;
    const std::string first = rest.substr(0, slash);
    place.testCode = first == "tests" || first == "fuzz";
    const std::vector<std::string>& rooms = map.libraries[place.library].rooms;
    const auto room = std::find(rooms.begin(), rooms.end(), first);
    // Without rooms, an ordinary subfolder counts as the library's floor; only tests/ and fuzz/
    // are then set above it.
    if (room != rooms.end())
        place.room = static_cast<int>(room - rooms.begin());
    else
        place.aboveRooms = place.testCode || !rooms.empty();
    return place;
}

// The place must lie inside a library, since its index is used unchecked.
std::string roomName(const Place& place, const HouseMap& map) {
    const Library& library = map.libraries[place.library];
    if (place.aboveRooms) return "a folder above the rooms of " + library.folder;
    if (place.room < 0) return "the floor of " + library.folder;
    return "room " + library.rooms[place.room] + " of " + library.folder;
}

// Why including `to` from `from` runs against the map; empty when it does not.
std::string againstTheMap(const Place& from, const Place& to, const HouseMap& map) {
    if (to.library < 0) {
        if (to.above.empty()) return "it lies outside the libraries of the map";
        if (from.testCode && to.above == "testkit") return "";
        return to.above + " stands above the libraries and only their tests may use testkit";
    }
    const Library& fromLibrary = map.libraries[from.library];
    // Must come before the general refusal below, which would otherwise stop a test in sim/low
    // from including sim/high of the same bullet.
    if (to.library > from.library && from.testCode && map.libraries[to.library].bullet == fromLibrary.bullet)
        return "";
    if (to.library > from.library)
        return "library " + map.libraries[from.library].folder + " sits below library " +
               map.libraries[to.library].folder;
    if (to.library < from.library) return "";
    if (to.testCode && !from.testCode) return "a library's own code never includes its tests";
    if (map.libraries[from.library].rooms.empty() || from.aboveRooms) return "";
    // Both ends now lie in one library. The floor's -1 is less than each room's index, so a room
    // may include the floor but the floor may not include a room.
    if (to.aboveRooms || to.room > from.room) return roomName(from, map) + " sits below " + roomName(to, map);
    return "";
}

// The quoted name of an `#include "..."` line, or "".
std::string includedName(const std::string& line) {
    size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') return "";
    at = line.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
    at = line.find_first_not_of(" \t", at + 7);
    // An include in angle brackets ends here and is never checked.
    if (at == std::string::npos || line[at] != '"') return "";
    const size_t close = line.find('"', at + 1);
    if (close == std::string::npos) return "";
    return line.substr(at + 1, close - at - 1);
}

// Headers are included from the root; a name without a folder, or one found
// only beside the including file, is that file's neighbour.
std::string resolve(const fs::path& root, const std::string& file, const std::string& name) {
    const fs::path folder = fs::path(file).parent_path();
    const bool fromRoot =
        name.find('/') != std::string::npos && (fs::exists(root / name) || !fs::exists(root / folder / name));
    // Normalizing folds ".." away before the path is placed: "../top/f.h" found beside
    // app/floor/e.cpp becomes app/top/f.h.
    return (fromRoot ? fs::path(name) : folder / name).lexically_normal().generic_string();
}

std::vector<std::string> sourceFiles(const fs::path& root, const HouseMap& map) {
    std::vector<std::string> files;
    for (const Library& library : map.libraries) {
        std::error_code error;
        // The error code ends the walk of a folder that cannot be opened instead of throwing.
        for (fs::recursive_directory_iterator it(root / library.folder, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path& path = it->path();
            if (!it->is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
            const std::string relative = path.lexically_relative(root).generic_string();
            // A nested library's files (engine/world inside engine) are its own.
            if (map.libraries[placeOf(relative, map).library].folder == library.folder)
                files.push_back(relative);
        }
    }
    // Directory iteration has no set order; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

std::vector<BackInclude> findBackIncludes(const fs::path& root, const HouseMap& map) {
    std::vector<BackInclude> found;
    for (const std::string& file : sourceFiles(root, map)) {
        const Place from = placeOf(file, map);
        std::ifstream in(root / file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string name = includedName(line);
            if (name.empty()) continue;
            const std::string included = resolve(root, file, name);
            const std::string why = againstTheMap(from, placeOf(included, map), map);
            if (!why.empty()) found.push_back({file, number, included, why});
        }
    }
    return found;
}

std::string describe(const BackInclude& found) {
    return found.file + ":" + std::to_string(found.line) + ": includes " + found.included + ": " + found.why;
}

}  // namespace house
