// The pictures of an end-to-end run's stops: the presented frame written as
// a PNG file into the run's gallery folder, and an "index.html" listing
// them, so a reviewer sees every stop of a run at a glance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// 0x00RRGGBB rows, `width` by `height`, as a PNG file; false when it cannot
// be written.
bool writePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);

class StopGallery {
public:
    // An empty folder keeps no pictures.
    explicit StopGallery(std::string folder);
    // Writes the presented frame as "<nn>-<name>.png" and adds it to the
    // folder's "index.html"; the file's name, or empty when none was written.
    std::string save(const std::string& name);

private:
    void writeIndex() const;
    std::string folder_;
    std::vector<std::string> files_;
};

}  // namespace e2e
