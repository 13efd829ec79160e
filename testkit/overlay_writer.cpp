// Overlay files.
#include "testkit/overlay_writer.h"

#include <fstream>

#include "platform/fs.h"

namespace testkit {

// The reference points into `blocks`, so adding another block may move the storage and leave it
// dangling. Finish changing one block before adding the next.
OverlayBlock& OverlayWriter::block(const std::string& header, const std::vector<std::string>& entries) {
    blocks.push_back(OverlayBlock{header, entries, true});
    return blocks.back();
}

OverlayBlock& OverlayWriter::cluster(const std::string& name, const std::vector<std::string>& entries) {
    return block("CLUSTER " + name, entries);
}

OverlayBlock& OverlayWriter::overlay(const std::string& name, const std::vector<std::string>& clusters) {
    // The root form has no space after the keyword.
    return block(name.empty() ? "OVERLAY" : "OVERLAY " + name, clusters);
}

OverlayBlock& OverlayWriter::room(const std::string& name, const std::vector<std::string>& entries) {
    return block("ROOM " + name, entries);
}

void OverlayWriter::comment(const std::string& line) {
    // A block of no header and no end: its one line stands alone.
    blocks.push_back(OverlayBlock{line, {}, false});
}

// A cluster "a" with the entry "x" becomes "CLUSTER a", "  x" and "END", a line each. Blocks come
// out in the order they were added.
std::string OverlayWriter::text() const {
    std::string out;
    for (const OverlayBlock& b : blocks) {
        out += b.header + "\n";
        for (const std::string& e : b.entries) out += "  " + e + "\n";
        if (b.closed) out += "END\n";
    }
    return out;
}

bool OverlayWriter::write(const std::string& path) const {
    // Binary mode keeps the line ends as the single "\n" of the text.
    const std::string t = text();
    std::ofstream out(path, std::ios::binary);
    out.write(t.data(), static_cast<std::streamsize>(t.size()));
    // Closing before the final test lets an error in flushing the last bytes reach the result.
    out.close();
    platform::noteFileSystemChange();
    return static_cast<bool>(out);
}

}  // namespace testkit
