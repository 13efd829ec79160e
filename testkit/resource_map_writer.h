// Builds resource maps for tests, benchmarks and the sample world, in the
// three forms the game reads: binary ("res", "rmp": NUL-terminated lines,
// every file entry followed by its 32-bit length and the file itself) and
// text ("pro": lines, every file entry naming a file beside the map).
// Written apart from the game's reader so that it is checked against an
// independent writer; files embedded come from the other writers here
// (pictures, masks, colour tables, sounds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct MapEntry {
    std::string line;           // the entry line: a name and its options ("sky.txr noload")
    bool hasFile = false;       // a file entry (embedded, or a file of its own)
    std::vector<uint8_t> file;  // its bytes
    // The length written before the embedded file, when not its real one.
    std::optional<int32_t> lengthOverride;
};

// A file entry: its line and its bytes; a line entry.
MapEntry fileEntry(const std::string& line, std::vector<uint8_t> bytes);
MapEntry lineEntry(const std::string& line);

struct MapSection {
    std::string keyword;
    std::vector<MapEntry> entries;
    int countOverride = -1;  // the count written; −1: the number of entries
};

class ResourceMapWriter {
public:
    // Appends a section and returns it for more entries.
    MapSection& section(const std::string& keyword, std::vector<MapEntry> entries = {});
    // Sections of plain lines.
    MapSection& lines(const std::string& keyword, const std::vector<std::string>& lines);
    // "name parameters" lines of MATERIALS.
    MapSection& materials(const std::vector<std::pair<std::string, std::string>>& materials);

    // The binary forms ("res" and "rmp" hold the same bytes).
    std::vector<uint8_t> binary() const;
    // The text form's map.
    std::string text() const;
    // Writes the text map to folder/mapName and every file entry to
    // folder/<its name> (backslashes in names as folders); false when a
    // file cannot be written.
    bool writeText(const std::string& folder, const std::string& mapName) const;
    bool writeBinary(const std::string& path) const;

    std::vector<MapSection> sections;
    // A blank line before every section (the reader skips them).
    bool blankLines = false;
};

}  // namespace testkit
