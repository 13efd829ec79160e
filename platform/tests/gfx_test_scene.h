// What the GL device's drawing tests share: the two vertex layouts they feed
// the device, the camera they look through, a move, and a small offscreen
// window with a device on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/app.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "testkit/gl_driver.h"

namespace platform::gfx_test {

struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u, v;
};
static_assert(sizeof(ScreenVertex) == 32);

struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(LitVertex) == 32);

// A camera at the origin looking along +z (x right, y up) with a 90° view:
// on a 64-pixel target a point (x, y, z) lands on pixel (32 + 32·x/z,
// 32 − 32·y/z), pixel centres on integer coordinates.
inline GfxMatrix perspective(float nearZ, float farZ) {
    GfxMatrix p;
    p.m[2][2] = farZ / (farZ - nearZ);
    p.m[2][3] = 1;
    p.m[3][2] = -nearZ * farZ / (farZ - nearZ);
    p.m[3][3] = 0;
    return p;
}

inline GfxMatrix translation(float x, float y, float z) {
    GfxMatrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// An offscreen window of size × size pixels and a device on it with its
// scene begun. A failure is the test's fatal failure (check
// HasFatalFailure() after the call).
inline void openTarget(int size, std::unique_ptr<Window>& window, std::unique_ptr<GfxDevice>& device) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    WindowSpec spec;
    spec.width = size;
    spec.height = size;
    window = Window::create(spec);
    testkit::keepGlDriverLoaded();
    ASSERT_NE(window, nullptr) << lastError();
    device = GfxDevice::create(*window, size, size, 16);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->beginScene(), kResultOk);
}

}  // namespace platform::gfx_test
