// A fixture shared by the tests that draw through the GL device, headless:
// a hidden window on SDL's offscreen driver with a device of the given size
// and a 16-bit depth buffer, installed as the engine's 3-D device, and the
// device abilities the scene code reads, restored afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/display_device.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "testkit/gl_driver.h"

template <int Width, int Height>
class GlTarget : public ::testing::Test {
protected:
    static constexpr int kWidth = Width;
    static constexpr int kHeight = Height;

    void SetUp() override {
        window = testkit::offscreenGlWindow(Width, Height);
        ASSERT_NE(window, nullptr) << platform::lastError();
        device = platform::GfxDevice::create(*window, Width, Height, 16);
        ASSERT_NE(device, nullptr);
        savedDevice = d3dDevice;
        d3dDevice = device.get();
        savedFlags = globalRenderFlags;
        savedCaps[0] = multiTexture;
        savedCaps[1] = texOpBlendCurrentAlpha;
        savedCaps[2] = trilinearFilter;
        multiTexture = texOpBlendCurrentAlpha = trilinearFilter = 1;
    }
    void TearDown() override {
        forgetRememberedMaterial();
        d3dDevice = savedDevice;
        globalRenderFlags = savedFlags;
        multiTexture = savedCaps[0];
        texOpBlendCurrentAlpha = savedCaps[1];
        trilinearFilter = savedCaps[2];
        releaseTextures();
        device.reset();
        window.reset();
    }
    // Device textures a test made go before the device does.
    virtual void releaseTextures() {}

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::GfxDevice> device;
    platform::GfxDevice* savedDevice = nullptr;
    uint32_t savedFlags = 0;
    int savedCaps[3] = {};
};
