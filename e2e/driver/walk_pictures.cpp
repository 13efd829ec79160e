// The front-end walk's readings of a stop's picture; see walk_pictures.h.
#include "e2e/driver/walk_pictures.h"

#include <algorithm>
#include <map>

namespace e2e {

namespace {

// Calls `each` with every pixel of the box inside the picture.
template <typename Each>
void forEachPixel(const Picture& picture, const PixelBox& box, Each each) {
    // Clamping to the picture keeps `each` from a pixel outside it: on a picture 4 wide, a box
    // from -3 to 9 visits x 0 to 3, and an inverted box visits nothing.
    for (int y = std::max(0, box.top); y < std::min(picture.height, box.bottom); ++y)
        for (int x = std::max(0, box.left); x < std::min(picture.width, box.right); ++x) each(x, y);
}

// The map runs in ascending colour order and only a larger count replaces the leader, so a tie
// goes to the lowest colour value.
uint32_t mostFrequent(const std::map<uint32_t, int>& colours, int* count = nullptr) {
    uint32_t colour = 0;
    int most = 0;
    for (const auto& [c, n] : colours)
        if (n > most) most = n, colour = c;
    if (count) *count = most;
    return colour;
}

}  // namespace

uint32_t commonColour(const Picture& picture, const PixelBox& box) {
    std::map<uint32_t, int> colours;
    forEachPixel(picture, box, [&](int x, int y) { ++colours[picture.at(x, y)]; });
    return mostFrequent(colours);
}

int inkPixels(const Picture& picture, const PixelBox& box, uint32_t background) {
    int ink = 0;
    forEachPixel(picture, box, [&](int x, int y) {
        // The match is exact, so even a slightly different shade counts as ink.
        if (picture.at(x, y) != background) ++ink;
    });
    return ink;
}

double backgroundShare(const Picture& picture, const PixelBox& frame, const std::vector<PixelBox>& covered) {
    std::map<uint32_t, int> colours;
    int pixels = 0;
    forEachPixel(picture, frame, [&](int x, int y) {
        // A pixel under several overlapping boxes is still left out just once.
        const bool under = std::any_of(covered.begin(), covered.end(), [&](const PixelBox& c) {
            return x >= c.left && x < c.right && y >= c.top && y < c.bottom;
        });
        if (under) return;
        ++colours[picture.at(x, y)];
        ++pixels;
    });
    int most = 0;
    mostFrequent(colours, &most);
    // With 100 pixels in the frame, 40 covered and 45 of the rest alike, this gives 45 / 60 =
    // 0.75.
    return pixels ? static_cast<double>(most) / pixels : 0.0;
}

}  // namespace e2e
