// How well a text stands out from what is behind it, read from a picture:
// the contrast ratio of relative luminances, (L1 + 0.05) / (L2 + 0.05),
// which a person reads easily from 4.5:1 up.
#pragma once

#include <cstdint>

#include "testkit/golden_picture.h"

namespace testkit {

// The least ratio a text needs to be read with ease.
constexpr double kReadableContrast = 4.5;

// The relative luminance (0 black to 1 white) of a 0x00RRGGBB colour.
double relativeLuminance(uint32_t rgb);
// The ratio of the lighter colour's to the darker's, from 1 to 21.
double contrastRatio(uint32_t a, uint32_t b);

// A box of the picture, edges included, as the text trace gives it.
struct TextBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct TextContrast {
    int textPixels = 0;  // the box's pixels in the text's colour
    // The median, over the text's pixels beside something else, of the
    // lowest ratio to any of their eight neighbours not in the text's
    // colour (the local background); 1 when the text's colour fills the
    // box, so that nothing tells the letters apart.
    double ratio = 0;
    uint32_t background = 0;  // the most frequent local background colour
};

// The text drawn in `textColour` within the box. Pixels count as the text's
// within a display's rounding of its colour (16-bit pixels keep 5 or 6 bits
// a channel). No text pixels (the text covered by a later drawing) gives
// `textPixels` 0 and ratio 0.
TextContrast textContrast(const Picture& picture, const TextBox& box, uint32_t textColour);

}  // namespace testkit
