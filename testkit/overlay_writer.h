// Builds ".ovl" overlay files for tests and the sample world: CLUSTER,
// OVERLAY and ROOM blocks of entry lines, each closed by "END".
#pragma once

#include <string>
#include <vector>

namespace testkit {

struct OverlayBlock {
    std::string header;                // "CLUSTER name", "OVERLAY", "ROOM name"
    std::vector<std::string> entries;  // one name per line
    bool closed = true;                // ends with "END"
};

class OverlayWriter {
public:
    OverlayBlock& cluster(const std::string& name, const std::vector<std::string>& entries);
    // An overlay without a name is a root overlay.
    OverlayBlock& overlay(const std::string& name, const std::vector<std::string>& clusters);
    OverlayBlock& room(const std::string& name, const std::vector<std::string>& entries);
    // A line outside every block (ignored by the reader).
    void comment(const std::string& line);

    std::string text() const;
    bool write(const std::string& path) const;

    std::vector<OverlayBlock> blocks;

private:
    OverlayBlock& block(const std::string& header, const std::vector<std::string>& entries);
};

}  // namespace testkit
