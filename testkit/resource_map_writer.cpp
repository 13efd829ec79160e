// Resource maps in their three forms.
#include "testkit/resource_map_writer.h"

#include <filesystem>
#include <fstream>

#include "platform/byte_writer.h"
#include "platform/fs.h"

namespace testkit {

namespace {

// Writes one file, making its parent folders first. The error code from making them is ignored,
// because a missing folder shows up as a failed open, and a failed stream stays failed through the
// write and the close. Folders that already exist are no error.
bool writeBytes(const std::string& path, const void* data, size_t size) {
    std::filesystem::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the state is tested, so a failure while flushing the buffer also gives false.
    out.close();
    platform::noteFileSystemChange();
    return static_cast<bool>(out);
}

// Takes the file name off an entry line: "sky.txr noload" gives "sky.txr". Leading spaces and tabs
// are skipped, and a blank line gives an empty string.
std::string firstWord(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    const size_t end = line.find_first_of(" \t", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The count is worked out when the map is written, so entries added to a section after it was
// appended are counted. An override of 0 or more replaces only the number; the entries are still
// written in full.
std::string keywordLine(const MapSection& s) {
    const int count = s.countOverride >= 0 ? s.countOverride : static_cast<int>(s.entries.size());
    return s.keyword + " " + std::to_string(count);
}

}  // namespace

MapEntry fileEntry(const std::string& line, std::vector<uint8_t> bytes) {
    MapEntry e;
    e.line = line;
    e.hasFile = true;
    e.file = std::move(bytes);
    return e;
}

MapEntry lineEntry(const std::string& line) {
    MapEntry e;
    e.line = line;
    return e;
}

// The reference points into the vector, so it holds only until the next section is appended;
// finish one section before starting another.
MapSection& ResourceMapWriter::section(const std::string& keyword, std::vector<MapEntry> entries) {
    sections.push_back(MapSection{keyword, std::move(entries), -1});
    return sections.back();
}

MapSection& ResourceMapWriter::lines(const std::string& keyword, const std::vector<std::string>& lines) {
    MapSection& s = section(keyword);
    for (const std::string& l : lines) s.entries.push_back(lineEntry(l));
    return s;
}

MapSection& ResourceMapWriter::materials(const std::vector<std::pair<std::string, std::string>>& materials) {
    MapSection& s = section("MATERIALS");
    for (const auto& [name, parameters] : materials) s.entries.push_back(lineEntry(name + " " + parameters));
    return s;
}

// Keep this in step with writeBinary, which produces the same bytes by its own loop.
std::vector<uint8_t> ResourceMapWriter::binary() const {
    platform::ByteWriter out;
    for (const MapSection& s : sections) {
        if (blankLines) out.u8(0);
        out.text(keywordLine(s));
        out.u8(0);
        for (const MapEntry& e : s.entries) {
            out.text(e.line);
            out.u8(0);
            if (!e.hasFile) continue;
            // An override changes the stated length only; the file's real bytes follow whatever it
            // says.
            out.i32(e.lengthOverride.value_or(static_cast<int32_t>(e.file.size())));
            out.bytes(e.file.data(), e.file.size());
        }
    }
    return out.take();
}

std::string ResourceMapWriter::text() const {
    std::string out;
    for (const MapSection& s : sections) {
        if (blankLines) out += "\n";
        out += keywordLine(s) + "\n";
        for (const MapEntry& e : s.entries) out += e.line + "\n";
    }
    return out;
}

bool ResourceMapWriter::writeText(const std::string& folder, const std::string& mapName) const {
    // The text map holds no lengths, so a length override has no effect in this form.
    const std::string map = text();
    bool ok = writeBytes(folder + "/" + mapName, map.data(), map.size());
    for (const MapSection& s : sections) {
        for (const MapEntry& e : s.entries) {
            if (!e.hasFile) continue;
            const std::string name = platform::toNativeSeparators(firstWord(e.line));
            // The write stands before "&& ok" so that the remaining files are still written after
            // one has failed.
            ok = writeBytes(folder + "/" + name, e.file.data(), e.file.size()) && ok;
        }
    }
    return ok;
}

bool ResourceMapWriter::writeBinary(const std::string& path) const {
    // The same bytes as `binary`, streamed: a set of pictures and sounds
    // runs to megabytes, and is not copied whole on the way.
    std::filesystem::path p(path);
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    auto line = [&](const std::string& text) {
        // One byte more than the text's size takes in the NUL that ends c_str().
        out.write(text.c_str(), static_cast<std::streamsize>(text.size() + 1));
    };
    for (const MapSection& s : sections) {
        if (blankLines) out.put(0);
        line(keywordLine(s));
        for (const MapEntry& e : s.entries) {
            line(e.line);
            if (!e.hasFile) continue;
            const uint32_t length =
                static_cast<uint32_t>(e.lengthOverride.value_or(static_cast<int32_t>(e.file.size())));
            // Lowest byte first by shifting, whatever the machine's own byte order: 300 becomes 2C
            // 01 00 00. An override of -1 becomes four FF bytes, since the cast to unsigned keeps
            // its bits.
            const char le[4] = {static_cast<char>(length), static_cast<char>(length >> 8),
                                static_cast<char>(length >> 16), static_cast<char>(length >> 24)};
            out.write(le, 4);
            out.write(reinterpret_cast<const char*>(e.file.data()),
                      static_cast<std::streamsize>(e.file.size()));
        }
    }
    out.close();
    platform::noteFileSystemChange();
    return static_cast<bool>(out);
}

}  // namespace testkit
