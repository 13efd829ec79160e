// The system view on the GL device, headless: in the walled yard it draws
// the wall ahead above the floor, and after walking up to the wall the wall
// fills the picture; at a corner the light tells the two walls apart. With 3-D off the same yard is drawn in
// software by the rasteriser, exactly as its golden picture, covering what GL covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/world/system_view.h"
#include "engine/world/tests/world_fixture.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "platform/window_messages.h"
#include "render/display_format.h"
#include "render/engine_install.h"
#include "render/surface.h"
#include "testkit/gl_driver.h"
#include "testkit/golden_picture.h"
#include "testkit/picture_coverage.h"
#include "testkit/raster_scene.h"
#include "testkit/walled_yard.h"

namespace {

// This file, found while the working folder is still the build's: the
// tests run in folders of their own, and its golden pictures lie beside it.
const std::string kThisSource = testkit::sourcePath(__FILE__).string();

constexpr int kWidth = 160;
constexpr int kHeight = 120;

class SystemViewOnDevice : public ::testing::Test, public WorldFixture {
protected:
    void SetUp() override {
        window = testkit::offscreenGlWindow(kWidth, kHeight);
        ASSERT_NE(window, nullptr) << platform::lastError();
        device = platform::GfxDevice::create(*window, kWidth, kHeight, 16);
        ASSERT_NE(device, nullptr);
        savedDevice = d3dDevice;
        d3dDevice = device.get();
        installRenderInEngine();
        setDisplayFormatSource(testkit::glDeviceFormat);
        screen = std::make_unique<qvView>(kWidth, kHeight, 2, kSurfaceDevice | kSurfaceZBuffer);
    }
    void TearDown() override {
        view.reset();
        screen.reset();
        setDisplayFormatSource(nullptr);
        uninstallRenderFromEngine();
        d3dDevice = savedDevice;
        device.reset();
        window.reset();
    }

    // A system view on `on` in the yard, begun with the settings given.
    void beginInYard(qvView* on, const std::string& settings) {
        dir.write("truck.ini", settings);
        platform::noteFileSystemChange();
        view = std::make_unique<qvSystem>(on, SurfaceRect{0, 0, 0, 0}, "truck.ini");
        view->loadModuleHere("yd.b3d");
        view->begin();
    }

    std::vector<uint32_t> frames(int count) {
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(device->beginScene(), platform::kResultOk);
            view->execute();
            EXPECT_EQ(device->endScene(), platform::kResultOk);
        }
        return device->readTarget();
    }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::GfxDevice> device;
    platform::GfxDevice* savedDevice = nullptr;
    std::unique_ptr<qvView> screen;
    std::unique_ptr<qvSystem> view;
};

TEST_F(SystemViewOnDevice, DrawsTheYardAndWalksUpToItsWall) {
    ASSERT_TRUE(testkit::writeWalledYard(dir.path()));
    beginInYard(screen.get(), "[ENV]\ndebugtime=40\n");
    std::vector<uint32_t> picture = frames(2);
    if (const char* keep = std::getenv("ROVAN_SYSTEM_VIEW_PICTURE"))
        testkit::writePpm(keep, testkit::Picture{kWidth, kHeight, picture});
    auto at = [&](int x, int y) { return picture[static_cast<size_t>(y) * kWidth + x] & 0xFFFFFF; };
    const uint32_t wall = at(kWidth / 2, kHeight / 2);
    const uint32_t floor = at(kWidth / 2, kHeight - 2);
    EXPECT_NE(wall, 0u);
    EXPECT_NE(floor, 0u);
    EXPECT_NE(wall, floor);

    view->onKey({static_cast<uint16_t>(platform::kWmLButtonDown), 0, 0, 0});
    picture = frames(200);
    if (const char* keep = std::getenv("ROVAN_SYSTEM_VIEW_PICTURE"))
        testkit::writePpm(std::string(keep) + ".near.ppm", testkit::Picture{kWidth, kHeight, picture});
    EXPECT_GT(view->y, 15);
    EXPECT_EQ(at(kWidth / 2, kHeight / 2), wall);
    EXPECT_EQ(at(kWidth / 2, kHeight / 4), wall);  // the wall now reaches higher up the picture
}

// Turned to a corner, the two walls at a right angle to each other are
// painted alike but lit apart by the yard's sun.
TEST_F(SystemViewOnDevice, TheLightShadesTwoWallsAtACornerApart) {
    ASSERT_TRUE(testkit::writeWalledYard(dir.path()));
    beginInYard(screen.get(), "[ENV]\ndebugtime=40\n");
    view->yaw = std::atan(1.0);
    const std::vector<uint32_t> picture = frames(2);
    if (const char* keep = std::getenv("ROVAN_SYSTEM_VIEW_PICTURE"))
        testkit::writePpm(std::string(keep) + ".corner.ppm", testkit::Picture{kWidth, kHeight, picture});
    auto brightness = [&](int x, int y) {
        const uint32_t p = picture[static_cast<size_t>(y) * kWidth + x];
        return static_cast<int>((p >> 16 & 255) + (p >> 8 & 255) + (p & 255));
    };
    const int left = brightness(kWidth / 4, kHeight / 2), right = brightness(3 * kWidth / 4, kHeight / 2);
    EXPECT_GT(std::abs(left - right), 30) << "left " << left << ", right " << right;
    EXPECT_GT(std::min(left, right), 0);
}

TEST_F(SystemViewOnDevice, WithoutTheDeviceTheRasteriserDrawsTheSameYard) {
    ASSERT_TRUE(testkit::writeWalledYard(dir.path()));
    beginInYard(screen.get(), "[ENV]\ndebugtime=40\n");
    const testkit::Picture onDevice{kWidth, kHeight, frames(2)};
    view.reset();

    // 3-D off: no device, pictures for a 16-bit display, a screen in memory.
    d3dDevice = nullptr;
    setDisplayFormatSource(memoryFormat);
    qvView memoryScreen(kWidth, kHeight, 2, kSurfaceZBuffer);
    beginInYard(&memoryScreen, "[ENV]\nd3d=off\ndebugtime=40\n");
    for (int k = 0; k < 2; ++k) view->execute();
    auto* surface = dynamic_cast<Surface*>(memoryScreen.surface());
    ASSERT_NE(surface, nullptr);
    const testkit::Picture inSoftware = testkit::surfacePicture(*surface);
    view.reset();
    d3dDevice = device.get();
    if (const char* keep = std::getenv("ROVAN_SYSTEM_VIEW_PICTURE")) {
        testkit::writePpm(keep, onDevice);
        testkit::writePpm(std::string(keep) + ".software.ppm", inSoftware);
    }

    const testkit::GoldenResult golden =
        testkit::compareWithGolden(kThisSource, "yard_software", inSoftware, testkit::kGoldenExact);
    EXPECT_TRUE(golden.matches) << golden.message;
    // Sky, walls and floor lie in the same pixels but along their edges.
    const testkit::CoverageComparison coverage = testkit::compareCoverage(onDevice, inSoftware);
    EXPECT_GT(coverage.compared, kWidth * kHeight * 9 / 10);
    EXPECT_LE(coverage.differing, kWidth * kHeight / 200)
        << coverage.differing << " of " << coverage.compared;
}

}  // namespace
