// The land's picture checks.
#include "e2e/driver/land_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "testkit/sample_land_textures.h"

namespace e2e {

namespace {

// A sky pixel differs from the column's top by less than this in every
// channel (the sky dome's shading toward the horizon).
constexpr int kSkySlack = 28;

uint32_t rgb(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

bool skyLike(uint32_t pixel, uint32_t sky) {
    for (int shift : {16, 8, 0})
        if (std::abs(static_cast<int>(pixel >> shift & 255) - static_cast<int>(sky >> shift & 255)) >
            kSkySlack)
            return false;
    return true;
}

}  // namespace

ColourClass treeColours() {
    using namespace testkit;
    return {"the trees and bushes",
            {rgb(kCrownRed, kCrownGreen, kCrownBlue), rgb(kCrownDarkRed, kCrownDarkGreen, kCrownDarkBlue),
             rgb(kBushRed, kBushGreen, kBushBlue)}};
}

ColourClass seaColours() {
    using namespace testkit;
    return {"the sea", {rgb(kSeaRed, kSeaGreen, kSeaBlue), rgb(kSeaCrestRed, kSeaCrestGreen, kSeaCrestBlue)}};
}

ColourClass panoramaColours() {
    using namespace testkit;
    return {"the panorama's mountains",
            {rgb(kPanoramaNearRed, kPanoramaNearGreen, kPanoramaNearBlue),
             rgb(kPanoramaFarRed, kPanoramaFarGreen, kPanoramaFarBlue)}};
}

ColourClass litLampColours() {
    using namespace testkit;
    return {"a burning street lamp", {rgb(kLampLitRed, kLampLitGreen, kLampLitBlue)}};
}

bool litLampPixel(uint32_t pixel) {
    // Lit at least this much of the lamp's own colour: a dark pixel of the
    // same hue is not a glow.
    constexpr uint32_t kBrightRed = 200;
    return (pixel >> 16 & 255) >= kBrightRed && litLampColours().holds(pixel);
}

Horizon horizonOf(const Picture& picture, const Area& area, double tolerance) {
    Horizon h;
    if (picture.empty()) return h;
    const int x0 = static_cast<int>(area.left * picture.width),
              x1 = static_cast<int>(area.right * picture.width);
    const int y0 = static_cast<int>(area.top * picture.height),
              y1 = static_cast<int>(area.bottom * picture.height);
    std::vector<double> xs, ys;
    const ColourClass panorama = panoramaColours();
    for (int x = x0; x < x1; ++x) {
        const uint32_t sky = picture.at(x, y0);
        // The sky's own colour at the top, or something in front of it all
        // the way up: no horizon in this column.
        int y = y0 + 1;
        while (y < y1 && (skyLike(picture.at(x, y), sky) || panorama.holds(picture.at(x, y)))) ++y;
        if (y <= y0 + 1 || y >= y1) continue;
        xs.push_back(x);
        ys.push_back(y);
    }
    h.columns = static_cast<int>(xs.size());
    if (h.columns < 2) return h;
    // The straight line through them that fits best.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t k = 0; k < xs.size(); ++k)
        sx += xs[k], sy += ys[k], sxx += xs[k] * xs[k], sxy += xs[k] * ys[k];
    const double n = static_cast<double>(xs.size());
    const double d = n * sxx - sx * sx;
    const double slope = d != 0 ? (n * sxy - sx * sy) / d : 0;
    const double offset = (sy - slope * sx) / n;
    const double limit = tolerance * picture.height;
    for (size_t k = 0; k < xs.size(); ++k)
        if (std::fabs(ys[k] - (slope * xs[k] + offset)) > limit) ++h.bent;
    h.highest = *std::min_element(ys.begin(), ys.end()) / picture.height;
    h.lowest = *std::max_element(ys.begin(), ys.end()) / picture.height;
    return h;
}

}  // namespace e2e
