// The roadside kinds' clusters and their masks.
#include "testkit/roadside_clusters.h"

#include "testkit/overlay_writer.h"
#include "testkit/sample_canvas.h"
#include "testkit/session_world.h"

namespace testkit {

namespace {

// A map picture's size: a few kilobytes a kind, small beside the budget
// and never nothing.
constexpr int kRoadsideMaskSide = 32;

std::string roadsideMaskName(const std::string& node) {
    return node + "_look.msk";
}

// The kind's picture: a disc in a colour of its own, its name's letters
// picking the shade, on a transparent ground.
SampleCanvas roadsideLookPicture(const std::string& node) {
    unsigned hash = 0;
    for (char c : node) hash = hash * 31 + static_cast<unsigned char>(c);
    SampleCanvas c(kRoadsideMaskSide, kRoadsideMaskSide);
    c.disc(kRoadsideMaskSide / 2, kRoadsideMaskSide / 2, kRoadsideMaskSide / 2 - 2,
           rgb565(64 + static_cast<int>(hash % 160), 64 + static_cast<int>((hash / 160) % 160),
                  64 + static_cast<int>((hash / 25600) % 160)));
    c.frame(rgb565(255, 255, 255));
    return c;
}

}  // namespace

std::vector<MapEntry> roadsideClusterMasks(const std::vector<std::string>& nodes) {
    std::vector<MapEntry> masks;
    for (const std::string& node : nodes)
        masks.push_back(fileEntry(roadsideMaskName(node), roadsideLookPicture(node).mask()));
    return masks;
}

bool writeClustersWithRoadside(const std::string& folder, const std::string& module,
                               const std::vector<std::string>& empty, const std::vector<std::string>& nodes) {
    OverlayWriter overlays;
    for (const std::string& name : empty) overlays.cluster(name, {});
    for (const std::string& node : nodes) overlays.cluster(node + "_car_cl", {roadsideMaskName(node)});
    // "<name>.res" beside "<name>.ovl".
    for (const std::string& file : moduleResourceFiles(module))
        if (!overlays.write(folder + "/" + file.substr(0, file.size() - 3) + "ovl")) return false;
    return true;
}

}  // namespace testkit
