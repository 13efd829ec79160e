// What the front-end walk reads in a stop's picture: the colour a page's
// background shows most, the pixels of another colour (text, bars, lines)
// in a box, and how much of a page's free area its background covers.
#pragma once

#include <cstdint>
#include <vector>

#include "e2e/driver/screen_picture.h"

namespace e2e {

// A box of the picture in pixels; right and bottom are outside it. Parts
// outside the picture are left out.
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The most frequent colour in the box (0 for an empty box).
uint32_t commonColour(const Picture& picture, const PixelBox& box);

// The pixels of the box that are not `background`.
int inkPixels(const Picture& picture, const PixelBox& box, uint32_t background);

// The share of the most frequent colour among the pixels of `frame` that
// lie under none of `covered` (0 when there are none): a page's background
// picture is one colour there but for its title, a 3-D scene is many.
double backgroundShare(const Picture& picture, const PixelBox& frame, const std::vector<PixelBox>& covered);

}  // namespace e2e
