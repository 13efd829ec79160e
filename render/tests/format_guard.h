// Sets the display format the picture code sees for the length of a test.
#pragma once

#include "render/display_format.h"

namespace {

DisplayFormat& testFormat() {
    static DisplayFormat format;
    return format;
}

class FormatGuard {
public:
    explicit FormatGuard(int textureBytes, bool texture555 = true, bool direct3D = false) {
        DisplayFormat& f = testFormat();
        f = DisplayFormat{};
        f.textureBytesPerPixel = textureBytes;
        f.textureFormat = texture555 ? kTextureFormat555 : kTextureFormat565;
        f.displayBytesPerPixel = textureBytes;
        f.displayIs565 = !texture555;
        f.direct3D = direct3D;
        setDisplayFormatSource([] { return testFormat(); });
    }
    ~FormatGuard() { setDisplayFormatSource(nullptr); }
};

}  // namespace
