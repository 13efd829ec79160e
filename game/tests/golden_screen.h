// What the golden-picture tests of the in-game screens share: the 16-bit
// 5-6-5 display without a 3-D device they draw for, and a part of a
// 16-bit surface as a golden test's picture.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/pixel_formats.h"
#include "render/display_format.h"
#include "render/surface.h"
#include "testkit/golden_picture.h"

namespace goldenscreen {

inline DisplayFormat sixteenBitDisplay() {
    DisplayFormat f;
    f.textureBytesPerPixel = 2;
    f.textureFormat = kTextureFormat565;
    f.displayBytesPerPixel = 2;
    f.displayIs565 = true;
    return f;
}

// The rectangle's 5-6-5 pixels widened to 8-bit channels.
inline testkit::Picture picture565(Surface& surface, int x0, int y0, int width, int height) {
    testkit::Picture shot{width, height, {}};
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x) {
            uint16_t v;
            std::memcpy(&v, surface.at(x, y), 2);
            const uint32_t r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
            shot.pixels.push_back((r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2));
        }
    return shot;
}

}  // namespace goldenscreen
