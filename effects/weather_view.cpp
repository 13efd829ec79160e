// The room view's defaults that read the display device.
#include "effects/weather_view.h"

#include "engine/display_device.h"

bool WeatherView::blendAlphaOperations() {
    return texOpBlendFactorAlpha != 0 && texOpBlendCurrentAlpha != 0;
}

// Both paths fill frame_, and frame.pixels points into that member, which is why the next call
// replaces the pixels handed out before.
bool WeatherView::readLastFrame(FramePixels& frame) {
    if (d3dDevice) {
        frame_ = d3dDevice->readTarget();
        frame.width = d3dDevice->width();
        frame.height = d3dDevice->height();
    } else {
        const uint8_t* buffer = lockedBackBuffer();
        if (!buffer || displayBytesPerPixel() != 2) return false;
        const int width = displayWidth(), height = displayHeight(), pitch = backBufferPitch();
        const bool is565 = displayIs565() != 0;
        frame_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            // The pitch counts bytes, not pixels, and may exceed the row's width, so the row is
            // found on the byte pointer before the cast.
            const auto* row = reinterpret_cast<const uint16_t*>(buffer + static_cast<ptrdiff_t>(y) * pitch);
            for (int x = 0; x < width; ++x) {
                // Each channel's bits at the top of its byte.
                const uint32_t p = row[x];
                // A 5-6-5 pixel of 0xffff becomes 0xf8fcf8, as the low bits stay zero; in 5-5-5
                // the mask by 31 drops the unused top bit.
                const uint32_t r = is565 ? (p >> 11) << 3 : ((p >> 10) & 31) << 3;
                const uint32_t g = is565 ? ((p >> 5) & 63) << 2 : ((p >> 5) & 31) << 3;
                const uint32_t b = (p & 31) << 3;
                frame_[static_cast<size_t>(y) * width + x] = (r << 16) | (g << 8) | b;
            }
        }
        frame.width = width;
        frame.height = height;
    }
    frame.pixels = frame_.data();
    return frame.width > 0 && frame.height > 0 &&
           frame_.size() >= static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
}
