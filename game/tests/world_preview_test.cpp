// The world preview: in the sample world it draws the hills under the
// weather's sky on the GL device, headless; without height files it shows
// the sky alone and its frames still run; its keys steer the flight.
#include "game/world_preview.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "effects/weather_blend.h"
#include "engine/display_device.h"
#include "engine/name_table.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/gfx.h"
#include "platform/result_codes.h"
#include "platform/window_messages.h"
#include "render/engine_install.h"
#include "render/render_context.h"
#include "terrain/terrain.h"
#include "testkit/gl_driver.h"
#include "testkit/golden_picture.h"
#include "testkit/temp_dir.h"
#include "testkit/terrain_file_writer.h"
#include "testkit/weather_ini_writer.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// Takes one 8-bit channel out of a packed pixel: shift 16 gives red, 8 green and 0 blue, so
// 0x336699 with shift 8 gives 0x66, or 102.
int channel(uint32_t p, int shift) {
    return static_cast<int>((p >> shift) & 0xFF);
}

// The sample world's terrain and weather in a fresh working folder, or
// nothing but the folder.
class WorldFolder {
public:
    // The member dir is initialised before this body runs, so the folder is already the working
    // one when the files are written.
    explicit WorldFolder(bool withWorld) {
        if (withWorld) {
            testkit::writeTerrainFiles(dir.file("ENV"), testkit::terrainHills);
            dir.write("weather.ini", testkit::sampleWeatherText());
        }
        // Needed in both cases: even with no files written, the working folder has changed.
        platform::noteFileSystemChange();
    }
    // This body runs before dir is destroyed, so the names are dropped while the folder still
    // exists.
    ~WorldFolder() { NameTable::clear(); }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

class PreviewOnDevice : public ::testing::Test {
protected:
    // The order matters: the video driver is chosen before the window is made, the device is made
    // on that window, and the global device pointer and the render hooks are in place before the
    // base view asks for a device surface with a depth buffer.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        platform::WindowSpec spec;
        spec.width = kWidth;
        spec.height = kHeight;
        window = platform::Window::create(spec);
        ASSERT_NE(window, nullptr) << platform::lastError();
        testkit::keepGlDriverLoaded();
        device = platform::GfxDevice::create(*window, kWidth, kHeight, 16);
        ASSERT_NE(device, nullptr);
        // Kept so that TearDown can put the global pointer back for whatever test runs next.
        savedDevice = d3dDevice;
        d3dDevice = device.get();
        installRenderInEngine();
        base = std::make_unique<qvView>(kWidth, kHeight, 2, kSurfaceDevice | kSurfaceZBuffer);
    }
    // Undoes SetUp in reverse. The view goes while its device and the render hooks are still
    // there, and the global pointer is restored before the device is freed, so it is not left
    // pointing at a dead object.
    void TearDown() override {
        base.reset();
        uninstallRenderFromEngine();
        d3dDevice = savedDevice;
        device.reset();
        window.reset();
    }

    // A few frames of the preview; the last one's picture.
    std::vector<uint32_t> frames(WorldPreview& preview, int count) {
        // Each frame is drawn between beginScene and endScene; the target is read once, after the
        // last scene has ended.
        for (int k = 0; k < count; ++k) {
            EXPECT_EQ(device->beginScene(), platform::kResultOk);
            preview.execute();
            EXPECT_EQ(device->endScene(), platform::kResultOk);
        }
        return device->readTarget();
    }
    // Packs the fog colour in the layout that channel() reads. Each part is clamped to 0..1,
    // scaled by 255 and rounded, so (0.5, 0, 1) becomes 128, 0, 255, or 0x8000FF.
    static uint32_t skyOf(const WorldPreview& preview) {
        const WeatherColour& fog = preview.sky().fog;
        auto byte = [](float c) {
            return static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255));
        };
        return (byte(fog.r) << 16) | (byte(fog.g) << 8) | byte(fog.b);
    }

    // Members are destroyed from the last to the first, so the window outlives the device and the
    // device outlives the view.
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::GfxDevice> device;
    platform::GfxDevice* savedDevice = nullptr;
    std::unique_ptr<qvView> base;
};

// Allows a difference of 3 in each channel. The packed values can't be compared as numbers: 0x0100
// and 0x00FF differ by 1, yet their green parts differ by 1 and their blue parts by 255.
void expectNear(uint32_t got, uint32_t want, const char* what) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(channel(got, shift), channel(want, shift), 3)
            << what << ": got 0x" << std::hex << got << ", want 0x" << want;
}

TEST_F(PreviewOnDevice, DrawsTheHillsUnderTheWeathersSky) {
    WorldFolder world(true);
    WorldPreview preview(base.get());
    ASSERT_NE(preview.terrain(), nullptr);
    const std::vector<uint32_t> picture = frames(preview, 3);
    // Optional: when the variable is set, its value is the path the picture is written to for
    // looking at; the checks run either way.
    if (const char* keep = std::getenv("ROVAN_PREVIEW_PICTURE"))
        testkit::writePpm(keep, testkit::Picture{kWidth, kHeight, picture});
    auto at = [&](int x, int y) { return picture[static_cast<size_t>(y) * kWidth + x]; };

    // The sky at the top is the weather's fog colour for the hour.
    const uint32_t sky = skyOf(preview);
    expectNear(at(kWidth / 2, 2), sky, "sky");
    // The ground fills the bottom in its lit grass colour, fogged a little.
    int ground = 0, green = 0;
    // Samples every eighth column, 20 in all, three rows above the bottom edge. A pixel counts as
    // ground when its three channel differences from the sky add up to more than 12, beyond the 9
    // that expectNear could let through in total.
    for (int x = 0; x < kWidth; x += 8) {
        const uint32_t p = at(x, kHeight - 3);
        const int r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
        if (std::abs(r - channel(sky, 16)) + std::abs(g - channel(sky, 8)) + std::abs(b - channel(sky, 0)) >
            12)
            ++ground;
        if (g > r && g > b) ++green;
    }
    // All 20 samples must differ from the sky, but only more than 10 need green as their strongest
    // channel, which leaves room for fog and light to tint the rest.
    EXPECT_EQ(ground, kWidth / 8);
    EXPECT_GT(green, kWidth / 16);
}

TEST_F(PreviewOnDevice, WithoutHeightFilesShowsTheSkyAlone) {
    WorldFolder world(false);
    WorldPreview preview(base.get());
    EXPECT_EQ(preview.terrain(), nullptr);
    const std::vector<uint32_t> picture = frames(preview, 3);
    const uint32_t sky = skyOf(preview);
    // Nine points, corners and centre included, must show the fog colour, so nothing else is drawn
    // there.
    for (int y : {0, kHeight / 2, kHeight - 1})
        for (int x : {0, kWidth / 2, kWidth - 1})
            expectNear(picture[static_cast<size_t>(y) * kWidth + x], sky, "sky");
}

TEST(WorldPreview, TheSkyFollowsTheHourThroughThePresets) {
    WorldFolder world(true);
    // No preview is built in this test, so the presets are loaded and the blend reset by hand
    // before the sky is asked for.
    readWeatherIni(kWeatherIniFile);
    resetWeatherBlend();
    const PreviewSky noon = previewSkyAt(14), night = previewSkyAt(2);
    auto sum = [](const WeatherColour& c) { return c.r + c.g + c.b; };
    EXPECT_GT(noon.towardsSun.z, 0.5f);
    EXPECT_LT(night.towardsSun.z, 0);
    EXPECT_GT(sum(noon.sun), 1.0f);
    EXPECT_LT(sum(night.sun), sum(noon.sun) / 2);
    EXPECT_GT(sum(night.moon), 0.1f);
    EXPECT_GT(sum(noon.fog), sum(night.fog));
    EXPECT_GT(noon.fogEnd, night.fogEnd);
    // The far plane must not come before the end of the fog, or the ground would be cut off while
    // still visible.
    EXPECT_GE(noon.farPlane, noon.fogEnd);
    // Hours past the day or before it wrap; a bad hour gives the start's sky.
    EXPECT_EQ(sum(previewSkyAt(38).fog), sum(noon.fog));
    EXPECT_EQ(sum(previewSkyAt(-10).fog), sum(noon.fog));
    EXPECT_EQ(sum(previewSkyAt(std::nan("")).fog), sum(previewSkyAt(WorldPreview::kStartHour).fog));
}

TEST(WorldPreview, KeysSteerTheFlightAndOthersPassOn) {
    WorldFolder world(false);
    // Made without the device and depth buffer flags, so the preview has no render context to draw
    // with.
    qvView base(64, 48, 2, 0);
    WorldPreview preview(&base);
    // Returns what filterEvent answers: 1 when the preview takes the event, 0 when it passes it
    // on.
    auto key = [&](uint32_t message, uint32_t key) {
        InputEvent e;
        e.message = static_cast<uint16_t>(message);
        e.key = static_cast<uint16_t>(key);
        return preview.filterEvent(e);
    };
    for (uint32_t k : {platform::kVkLeft, platform::kVkRight, platform::kVkUp, platform::kVkDown}) {
        EXPECT_EQ(key(platform::kWmKeyDown, k), 1);
        EXPECT_EQ(key(platform::kWmKeyUp, k), 1);
    }
    EXPECT_EQ(key(platform::kWmKeyDown, 'A'), 0);
    // The key field holds the left arrow's code here, but the message is no key message, so the
    // event must still pass.
    EXPECT_EQ(key(platform::kWmMouseMove, platform::kVkLeft), 0);
    // Frames with no renderer's surface still run the clock and the flight.
    for (int k = 0; k < 3; ++k) preview.execute();
    EXPECT_EQ(preview.context(), nullptr);
    EXPECT_TRUE(std::isfinite(preview.flight().position().z));
}

}  // namespace
