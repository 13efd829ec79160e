// The sample world's crossing warnings; see sample_road_signs.h.
#include "testkit/sample_road_signs.h"

#include <cmath>
#include <map>

#include "testkit/sample_land.h"
#include "testkit/sample_land_textures.h"

namespace testkit {

std::vector<SampleRoadSign> sampleCrossingWarnings() {
    const RoadNetworkBuilder& net = sampleRoads();
    std::map<int, int> roadsAt;
    for (const RoadNetworkBuilder::Road& road : net.roads()) {
        ++roadsAt[road.from];
        ++roadsAt[road.to];
    }
    std::vector<SampleRoadSign> signs;
    for (const RoadNetworkBuilder::Road& road : net.roads()) {
        for (const auto& [crossing, other] : {std::pair{road.from, road.to}, std::pair{road.to, road.from}}) {
            if (roadsAt[crossing] < 3) continue;
            const RoadPoint& c = net.nodes()[static_cast<size_t>(crossing)].position;
            const RoadPoint& o = net.nodes()[static_cast<size_t>(other)].position;
            const double length = std::hypot(o.x - c.x, o.y - c.y);
            if (length < kCrossingWarningShortestRoad) continue;
            // The way out of the crossing along the road; the traffic toward
            // it comes the other way and has its right on this way's left.
            const double dx = (o.x - c.x) / length, dy = (o.y - c.y) / length;
            const double x = c.x + dx * kCrossingWarningAhead - dy * kCrossingWarningAside;
            const double y = c.y + dy * kCrossingWarningAhead + dx * kCrossingWarningAside;
            signs.push_back({net.nodes()[static_cast<size_t>(crossing)].name, x, y, dx, dy});
        }
    }
    return signs;
}

SampleCanvas crossingSignPicture() {
    constexpr int kSide = 128, kFrame = 4, kLetterScale = 3;
    const uint16_t ink = rgb565(16, 16, 16);
    SampleCanvas c(kSide, kSide, rgb565(kCrossingSignRed, kCrossingSignGreen, kCrossingSignBlue));
    for (int k = 0; k < kFrame; ++k) c.frame(k, k, kSide - 2 * k, kSide - 2 * k, ink);
    c.centredText(30, "CROSSING", ink, kLetterScale);
    c.centredText(78, "AHEAD", ink, kLetterScale);
    return c;
}

void addSampleCrossingWarnings(LandMesh& mesh) {
    // The board's lower edge over a driver's eye, so that the cab's roof
    // line and the traffic before it leave it in view.
    constexpr float kLift = 2.2f, kPostInset = 0.4f;
    for (const SampleRoadSign& s : sampleCrossingWarnings()) {
        const Vec3 facing{static_cast<float>(s.facingX), static_cast<float>(s.facingY), 0};
        mesh.signOnPosts(s.x, s.y, facing, kCrossingWarningWidth, kCrossingWarningHeight, kLift,
                         kLandSignCrossing, kLandMetal, sampleLandHeight(s.x, s.y), kPostInset);
    }
}

}  // namespace testkit
