/*
 * Checks that the build adds the folders the README's Layout describes, in the same order.
 * `readHouseMap` turns the Layout's bullet lists and its "Above the libraries" paragraph into a
 * HouseMap, which is then handed to `checkBuildOrder`; that takes the folders from the root
 * CMakeLists.txt and the rooms from each library's own, and compares them. No state is kept
 * between calls. Mismatches are collected as messages and do not stop the check, so one run can
 * report several.
 */
#include "tools/include_order/house_map.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace house {
namespace {

bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        // Dropping a final \r lets files with Windows line ends pass the exact comparisons made
        // later, such as the one with "## Layout".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return true;
}

// The texts between backticks in `text`, in order.
std::vector<std::string> quotedNames(const std::string& text) {
    std::vector<std::string> names;
    size_t at = 0;
    while (true) {
        const size_t open = text.find('`', at);
        if (open == std::string::npos) break;
        // An opening backtick without a partner ends the search, and the names found so far stand.
        const size_t close = text.find('`', open + 1);
        if (close == std::string::npos) break;
        names.push_back(text.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return names;
}

// "game/app/" -> "game/app"; names that are not folders give "".
std::string folderName(const std::string& name) {
    if (name.size() < 2 || name.back() != '/') return "";
    return name.substr(0, name.size() - 1);
}

// The folders a bullet names before its colon: "- `a/` and `b/`: ..." gives a, b.
std::vector<std::string> bulletFolders(const std::string& line) {
    // The cut falls at a colon right after a backtick and keeps that backtick, since the last name
    // needs its closing mark: "- `a/`: uses `b/`" gives only a.
    const size_t colon = line.find("`:");
    const std::string head = line.substr(0, colon == std::string::npos ? line.size() : colon + 1);
    std::vector<std::string> folders;
    for (const std::string& name : quotedNames(head)) {
        const std::string folder = folderName(name);
        if (!folder.empty()) folders.push_back(folder);
    }
    return folders;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
}

// The words after `keyword` up to the next upper-case keyword or ")" in
// `text` (CMake arguments are words separated by white space).
std::vector<std::string> wordsAfter(const std::string& text, const std::string& keyword, bool& found) {
    std::istringstream in(text);
    std::string word;
    std::vector<std::string> words;
    found = false;
    while (in >> word) {
        if (!found) {
            found = word == keyword || word == "(" + keyword;
            continue;
        }
        // A last word such as "ui)" gives "ui" and ends the list; a bare ")" leaves an empty word,
        // which is dropped.
        const bool ends = word.find(')') != std::string::npos;
        if (ends) word = word.substr(0, word.find(')'));
        // `all_of` is true for an empty word, so emptiness is tested first. A folder name passes
        // as a word once it holds a small letter, a digit or a slash.
        const bool isKeyword = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || c == '_';
        });
        if (isKeyword) break;
        if (!word.empty()) words.push_back(word);
        if (ends) break;
    }
    return words;
}

std::string withoutComments(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        // Without a "#", `hash` is npos and the whole line is kept. Comments have to go before the
        // callers look for ")", as one inside a comment would end the list early.
        const size_t hash = line.find('#');
        text += line.substr(0, hash) + "\n";
    }
    return text;
}

}  // namespace

HouseMap readHouseMap(const std::filesystem::path& root, std::vector<std::string>& problems) {
    HouseMap map;
    std::vector<std::string> lines;
    if (!readLines(root / "README.md", lines)) {
        problems.push_back("README.md: cannot be read");
        return map;
    }
    const auto start = std::find(lines.begin(), lines.end(), "## Layout");
    if (start == lines.end()) {
        problems.push_back("README.md: has no \"## Layout\" section");
        return map;
    }
    // Adjacent bullets make one list. Any other line ends it, even a blank one or a bullet's
    // wrapped second line, and the next bullet then counts as the start of another list.
    int list = 0;  // 1: the libraries, 2: the rooms
    bool inList = false;
    int bullets = 0;
    // The section ends at the next heading of the same level; "### " does not match, as its third
    // character is no space.
    for (auto line = start + 1; line != lines.end() && line->rfind("## ", 0) != 0; ++line) {
        const bool bullet = line->rfind("- `", 0) == 0;
        if (bullet && !inList) ++list;
        inList = bullet;
        if (line->rfind("Above the libraries", 0) == 0) {
            // The paragraph runs on to the next empty line.
            for (auto para = line; para != lines.end() && !para->empty(); ++para)
                for (const std::string& name : quotedNames(*para))
                    if (!folderName(name).empty()) map.above.push_back(folderName(name));
        }
        if (!bullet) continue;
        const std::vector<std::string> folders = bulletFolders(*line);
        if (folders.empty()) {
            problems.push_back("README.md: a Layout bullet names no folder: " + *line);
            continue;
        }
        ++bullets;
        for (const std::string& folder : folders) {
            if (list == 1) {
                // Folders sharing a bullet share its number: `a/` and `b/` on the first both get
                // 1. Rooms are added to these entries later, so the libraries' list must come
                // first.
                map.libraries.push_back({folder, {}, bullets});
                continue;
            }
            // "game/app/menu" splits into the owner "game/app" and the room "menu". A folder
            // without a slash has the owner "", which equals no library's folder, and so is
            // reported.
            const size_t slash = folder.rfind('/');
            const std::string owner = slash == std::string::npos ? "" : folder.substr(0, slash);
            auto library = std::find_if(map.libraries.begin(), map.libraries.end(),
                                        [&](const Library& l) { return l.folder == owner; });
            if (list != 2 || library == map.libraries.end())
                problems.push_back("README.md: the room " + folder + " belongs to no listed library");
            else
                library->rooms.push_back(folder.substr(slash + 1));
        }
    }
    if (map.libraries.empty()) problems.push_back("README.md: the Layout lists no library");
    return map;
}

std::vector<std::string> readBuildFolders(const std::filesystem::path& root,
                                          std::vector<std::string>& problems) {
    std::vector<std::string> lines;
    if (!readLines(root / "CMakeLists.txt", lines)) {
        problems.push_back("CMakeLists.txt: cannot be read");
        return {};
    }
    const std::string text = withoutComments(lines);
    const size_t set = text.find("set(ROVAN_FOLDERS");
    if (set == std::string::npos) {
        problems.push_back("CMakeLists.txt: sets no ROVAN_FOLDERS");
        return {};
    }
    bool found = false;
    // Skipping the four characters of "set(" makes ROVAN_FOLDERS a word of its own; the length
    // runs up to and including the first ")".
    return wordsAfter(text.substr(set + 4, text.find(')', set) - set - 3), "ROVAN_FOLDERS", found);
}

std::vector<std::string> readBuildRooms(const std::filesystem::path& root, const std::string& folder,
                                        std::vector<std::string>& problems) {
    std::vector<std::string> lines;
    // A library without this file, or without a rovan_library call, counts as having no rooms;
    // `checkBuildOrder` then reports it if the README gives it some.
    if (!readLines(root / folder / "CMakeLists.txt", lines)) return {};
    const std::string text = withoutComments(lines);
    const size_t call = text.find("rovan_library(");
    if (call == std::string::npos) return {};
    const size_t end = text.find(')', call);
    bool found = false;
    std::vector<std::string> rooms = wordsAfter(text.substr(call, end - call + 1), "ROOMS", found);
    // ROOMS may be left out but not left empty; `found` tells the two apart.
    if (found && rooms.empty()) problems.push_back(folder + "/CMakeLists.txt: an empty ROOMS list");
    return rooms;
}

std::vector<std::string> checkBuildOrder(const std::filesystem::path& root, const HouseMap& map) {
    std::vector<std::string> problems;
    const std::vector<std::string> built = readBuildFolders(root, problems);
    std::vector<std::string> libraries;
    for (const Library& library : map.libraries) libraries.push_back(library.folder);

    std::vector<std::string> builtLibraries;
    std::string aboveSeen;
    bool toldAbove = false;
    for (const std::string& folder : built) {
        const bool isLibrary = std::find(libraries.begin(), libraries.end(), folder) != libraries.end();
        const bool isAbove = std::find(map.above.begin(), map.above.end(), folder) != map.above.end();
        if (isLibrary) {
            builtLibraries.push_back(folder);
            // The first library out of place says it; the ones after it follow.
            if (!aboveSeen.empty() && !toldAbove) {
                problems.push_back("CMakeLists.txt: ROVAN_FOLDERS adds the library " + folder + " after " +
                                   aboveSeen + ", which stands above the libraries");
                toldAbove = true;
            }
        } else if (isAbove) {
            if (aboveSeen.empty()) aboveSeen = folder;
        } else {
            problems.push_back("CMakeLists.txt: ROVAN_FOLDERS adds " + folder +
                               ", which the README's Layout does not name");
        }
    }
    // Whole lists are compared, so a missing or repeated library shows up here too. After any
    // earlier message this is skipped, and a wrong order may surface only once that one is
    // settled.
    if (problems.empty() && builtLibraries != libraries)
        problems.push_back("CMakeLists.txt: ROVAN_FOLDERS orders the libraries " + joined(builtLibraries) +
                           "; the README's Layout orders them " + joined(libraries));

    for (const Library& library : map.libraries) {
        // This runs whatever the folder check found. Order counts here as well: "a b" differs from
        // "b a".
        const std::vector<std::string> rooms = readBuildRooms(root, library.folder, problems);
        if (rooms != library.rooms)
            problems.push_back(library.folder + "/CMakeLists.txt: builds the rooms \"" + joined(rooms) +
                               "\"; the README's Layout names \"" + joined(library.rooms) + "\"");
    }
    return problems;
}

}  // namespace house
