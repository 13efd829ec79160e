// The device's picture as the end-to-end runs look at it: read after a
// frame, saved as a PNG into the run's folder for a reviewer, and counted
// by colour within a region, as a person would judge what the screen shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The last frame the 3-D device drew; empty without a device.
ScreenPicture grabScreen();

// The picture as a PNG file (8-bit RGB); false when it cannot be written.
bool savePng(const ScreenPicture& picture, const std::string& path);

// A region of the picture in fractions of its width and height.
struct PictureRegion {
    double left = 0, top = 0, right = 1, bottom = 1;
};

using ColourTest = std::function<bool(uint8_t r, uint8_t g, uint8_t b)>;

// The pixels of the region that pass the test.
int countPixels(const ScreenPicture& picture, const ColourTest& test, const PictureRegion& region = {});

}  // namespace e2e
