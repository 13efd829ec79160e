// The room view's defaults: the last frame read back from the display's 3-D
// device, and nothing to read without a display.
#include "effects/weather_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/display_device.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "testkit/gl_driver.h"
#include "testkit/recording_weather_view.h"

namespace {

// A room view that reads the display as every view does.
class DisplayView : public testkit::RecordingWeatherView {
public:
    bool blendAlphaOperations() override { return WeatherView::blendAlphaOperations(); }
    bool readLastFrame(FramePixels& frame) override { return WeatherView::readLastFrame(frame); }
};

TEST(WeatherViewTest, TheLastFrameComesFromTheDevicesTarget) {
    DisplayView view;
    FramePixels frame;
    EXPECT_FALSE(view.readLastFrame(frame));  // no display at all

    std::unique_ptr<platform::Window> window = testkit::offscreenGlWindow(16, 8);
    if (!window || !window->hasOpenGl()) GTEST_SKIP() << "no GL context here";
    auto device = platform::GfxDevice::create(*window, 16, 8, 0);
    ASSERT_NE(device, nullptr);
    platform::GfxDevice* saved = d3dDevice;
    d3dDevice = device.get();
    device->fillRect({0, 0, 16, 8}, 0xFF102030);
    device->fillRect({3, 2, 4, 3}, 0xFFF0E0D0);
    ASSERT_TRUE(view.readLastFrame(frame));
    EXPECT_EQ(frame.width, 16);
    EXPECT_EQ(frame.height, 8);
    EXPECT_EQ(frame.pixels[0], 0x102030u);
    EXPECT_EQ(frame.pixels[2 * 16 + 3], 0xF0E0D0u);
    d3dDevice = saved;
}

TEST(WeatherViewTest, RoadReflectionsNeedBothTextureOperations) {
    DisplayView view;
    const int factor = texOpBlendFactorAlpha, current = texOpBlendCurrentAlpha;
    for (int f : {0, 1}) {
        for (int c : {0, 1}) {
            texOpBlendFactorAlpha = f;
            texOpBlendCurrentAlpha = c;
            EXPECT_EQ(view.blendAlphaOperations(), f && c);
        }
    }
    texOpBlendFactorAlpha = factor;
    texOpBlendCurrentAlpha = current;
}

}  // namespace
