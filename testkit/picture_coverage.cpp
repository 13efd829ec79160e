// Coverage of two back ends' pictures compared away from edges.
#include "testkit/picture_coverage.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace testkit {

namespace {

// Shift 16 is red, 8 green and 0 blue: 0x204060 at shift 8 gives 0x40, or 64. The int result lets
// callers subtract channels and get a negative number.
int coverageChannel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// Whether every pixel around (x, y) is of the kind of (x, y).
bool inside(const std::vector<PixelKind>& kinds, int width, int height, int x, int y) {
    const PixelKind kind = kinds[static_cast<size_t>(y) * width + x];
    // The square of neighbours is cut at the picture's borders, so a corner pixel is checked
    // against three neighbours and the border alone never rules a pixel out.
    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, height - 1); ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, width - 1); ++nx)
            if (kinds[static_cast<size_t>(ny) * width + nx] != kind) return false;
    return true;
}

// Whether no neighbour of (x, y) differs from it by more than `step` in a
// channel.
bool smooth(const Picture& p, int x, int y, int step) {
    // Widening y before the multiplication keeps the index from overflowing an int in a large
    // picture.
    const uint32_t centre = p.pixels[static_cast<size_t>(y) * p.width + x];
    for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, p.height - 1); ++ny)
        for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, p.width - 1); ++nx) {
            const uint32_t n = p.pixels[static_cast<size_t>(ny) * p.width + nx];
            for (int shift : {16, 8, 0})
                if (std::abs(coverageChannel(n, shift) - coverageChannel(centre, shift)) > step) return false;
        }
    return true;
}

// Also checks the pixel counts against width times height, since the loops index by those and
// would otherwise read past a short buffer.
bool sameSize(const Picture& first, const Picture& second) {
    const size_t size = static_cast<size_t>(first.width) * static_cast<size_t>(first.height);
    return first.width == second.width && first.height == second.height && first.pixels.size() == size &&
           second.pixels.size() == size;
}

}  // namespace

ColourComparison compareColours(const Picture& first, const Picture& second, int tolerance, int edgeStep) {
    ColourComparison result;
    if (!sameSize(first, second)) return result;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            // A pixel must be smooth in both pictures: an edge drawn slightly apart by the two
            // would otherwise count as a colour difference.
            if (!smooth(first, x, y, edgeStep) || !smooth(second, x, y, edgeStep)) continue;
            ++result.compared;
            const size_t i = static_cast<size_t>(y) * first.width + x;
            int worst = 0;
            for (int shift : {16, 8, 0})
                worst = std::max(
                    worst, std::abs(coverageChannel(first.pixels[i], shift) - coverageChannel(second.pixels[i], shift)));
            // The measure is the worst single channel, not a sum: (100, 50, 20) against (104, 50,
            // 13) gives 7. It enters `largest` even when within the tolerance, and counts as
            // differing only above it.
            result.largest = std::max(result.largest, worst);
            if (worst > tolerance) ++result.differing;
        }
    return result;
}

PixelKind pixelKind(uint32_t pixel) {
    const int r = coverageChannel(pixel, 16), g = coverageChannel(pixel, 8), b = coverageChannel(pixel, 0);
    const int strongest = std::max({r, g, b});
    // Darkness is tested before hue, as the order of channels means little in a nearly black
    // pixel. (20, 10, 5) is Dark, (100, 95, 90) has a spread of 10 and is Grey, and (100, 90, 80)
    // has 20 and is RedGreenBlue.
    if (strongest < 24) return PixelKind::Dark;
    if (strongest - std::min({r, g, b}) < 12) return PixelKind::Grey;
    // Ties go to red, then green, so (90, 90, 10) is RedGreenBlue and equal channels always give
    // the same kind.
    if (r >= g && r >= b) return g >= b ? PixelKind::RedGreenBlue : PixelKind::RedBlueGreen;
    if (g >= b) return r >= b ? PixelKind::GreenRedBlue : PixelKind::GreenBlueRed;
    return r >= g ? PixelKind::BlueRedGreen : PixelKind::BlueGreenRed;
}

CoverageComparison compareCoverage(const Picture& first, const Picture& second) {
    CoverageComparison result;
    const size_t size = static_cast<size_t>(first.width) * static_cast<size_t>(first.height);
    if (first.width != second.width || first.height != second.height || first.pixels.size() != size ||
        second.pixels.size() != size)
        return result;
    // Both pictures are classified whole before comparing, because the test for edges reads the
    // kinds of pixels on later rows.
    std::vector<PixelKind> a(size), b(size);
    for (size_t i = 0; i < size; ++i) {
        a[i] = pixelKind(first.pixels[i]);
        b[i] = pixelKind(second.pixels[i]);
    }
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            // Each picture is tested only against itself, so a shape missing from one still shows
            // up. A straight upright edge moved by one or two pixels counts nothing, since the
            // columns that differ touch an edge in one picture or the other; moved by three, its
            // middle column counts.
            if (!inside(a, first.width, first.height, x, y) || !inside(b, first.width, first.height, x, y))
                continue;
            ++result.compared;
            const size_t i = static_cast<size_t>(y) * first.width + x;
            if (a[i] != b[i]) ++result.differing;
        }
    return result;
}

}  // namespace testkit
