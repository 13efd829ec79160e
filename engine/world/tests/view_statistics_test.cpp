// What a 3-D view's frame leaves for its statistics: the frame numbers its
// modules hand out, the render clocks it reads, the statistics lines it
// draws; and what `prepare` makes again before a frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sys_appl.h"
#include "engine/task_trace.h"
#include "engine/world/tests/world_fixture.h"
#include "render/display_format.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/picture_file.h"
#include "render/render_context.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/recording_texture_device.h"
#include "testkit/sample_font.h"

namespace {

class QuietApp : public qvSysAppl {
public:
    QuietApp() : qvSysAppl("truck.ini", nullptr) {}
};

// Views draw into renderer surfaces while the renderer is installed.
class ViewStatistics : public ::testing::Test, public WorldFixture {
protected:
    static void SetUpTestSuite() { installRenderInEngine(); }
    static void TearDownTestSuite() { uninstallRenderFromEngine(); }
};

// Two views drawing one module never share a frame number (rooms seen
// through portals are stamped with it), and a new rectangle keeps it.
TEST_F(ViewStatistics, ViewsOfOneModuleTakeTurnsAtItsFrameNumbers) {
    qvCamera camera;
    qvView3D first(&base, {0, 0, 0, 0}, &camera, nullptr);
    qvModule* module = first.createEmptyModule(0, 1, 0, 0, 0, 0, 0);
    camera.root = module->camera()->root;
    qvView3D second(&base, {0, 0, 32, 24}, &camera, nullptr);
    second.useModule(module);
    std::vector<uint32_t> numbers;
    for (int i = 0; i < 2; ++i) {
        first.render();
        numbers.push_back(first.renderContext()->frameNumber());
        second.render();
        numbers.push_back(second.renderContext()->frameNumber());
    }
    for (size_t i = 1; i < numbers.size(); ++i) EXPECT_GT(numbers[i], numbers[i - 1]) << i;
    const uint32_t last = first.renderContext()->frameNumber();
    first.setRect({0, 0, 16, 16});
    EXPECT_EQ(first.renderContext()->frameNumber(), last);
}

// A view whose scene pass runs the render clocks as the renderer would.
class ClockedView : public qvView3D {
public:
    using qvView3D::qvView3D;
    void drawScene() override {
        RenderStopwatches& clocks = renderStopwatches();
        clocks.tree += 4000;
        clocks.geometry += 2500;
        clocks.fill += 1000;
    }
};

TEST_F(ViewStatistics, AFrameReadsTheRenderClocksInMilliseconds) {
    qvCamera camera;
    ClockedView view(&base, {0, 0, 0, 0}, &camera, nullptr);
    renderStopwatches() = {7e6, 7e6, 7e6, 0};  // an earlier frame's totals
    view.render();
    EXPECT_DOUBLE_EQ(view.treeTime, 4.0);
    EXPECT_DOUBLE_EQ(view.geometryTime, 2.5);
    EXPECT_DOUBLE_EQ(view.fillTime, 1.0);
    // No camera: no frame, the clocks stay as they were.
    ClockedView idle(&base, {0, 0, 0, 0}, nullptr, nullptr);
    idle.render();
    EXPECT_DOUBLE_EQ(idle.treeTime, 0.0);
}

int paintedIn(Surface& s, int left, int right, int top, int bottom) {
    int painted = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) painted += *reinterpret_cast<uint16_t*>(s.at(x, y)) != 0;
    return painted;
}

TEST_F(ViewStatistics, FullStatisticsDrawTheFrameBarsAndCounters) {
    setDisplayFormatSource(memoryFormat);
    const auto fontFile = testkit::sampleMenuFont();
    dir.write("menu.fon", fontFile.data(), fontFile.size());
    std::unique_ptr<Font> font = loadFont("menu.fon");
    setDisplayFormatSource(nullptr);
    ASSERT_NE(font, nullptr) << pictureError();
    QuietApp app;
    app.menuFont = font.release();  // the application frees its menu font
    app.statisticsScale = 2;
    qvView screen(320, 240, 2, 0);
    auto* s = dynamic_cast<Surface*>(screen.surface());
    ASSERT_NE(s, nullptr);
    s->clear(0);
    qvView3D view(&base, {0, 0, 0, 0}, nullptr, nullptr);
    view.totalTime = 30;
    view.prepareTime = 5;
    view.endSceneTime = 5;
    view.treeTime = 12;
    view.geometryTime = 8;
    view.fillTime = 3;

    // Without "full" statistics nothing is drawn.
    EXPECT_EQ(view.drawStatistics(&screen, 200), 200);
    EXPECT_EQ(paintedIn(*s, 0, 319, 0, 239), 0);
    app.appFlags |= kAppStatisticsFull;
    EXPECT_EQ(view.drawStatistics(nullptr, 200), 200);
    EXPECT_EQ(view.drawStatistics(&screen, 200), 100);

    // The total as three rows from x 100 to 100 + 2 × 30.
    for (int row = 198; row <= 200; ++row) {
        EXPECT_EQ(paintedIn(*s, 100, 160, row, row), 61) << row;
        EXPECT_EQ(paintedIn(*s, 161, 319, row, row), 0) << row;
    }
    // P = 10, E = 2 × (30 − 5 − 5) = 40, T = 60: 100..110, 115..145 and
    // 150..170.
    for (int row = 196; row <= 197; ++row) {
        EXPECT_EQ(paintedIn(*s, 100, 110, row, row), 11) << row;
        EXPECT_EQ(paintedIn(*s, 111, 114, row, row), 0) << row;
        EXPECT_EQ(paintedIn(*s, 115, 145, row, row), 31) << row;
        EXPECT_EQ(paintedIn(*s, 146, 149, row, row), 0) << row;
        EXPECT_EQ(paintedIn(*s, 150, 170, row, row), 21) << row;
        EXPECT_EQ(paintedIn(*s, 171, 319, row, row), 0) << row;
    }
    // Tree less geometry (4 ms), geometry less fill (5 ms), fill (3 ms).
    const struct { int y, length; } clocks[] = {{190, 8}, {180, 10}, {170, 6}};
    for (const auto& c : clocks) {
        EXPECT_EQ(paintedIn(*s, 100, 100 + c.length, c.y, c.y), c.length + 1) << c.y;
        EXPECT_EQ(paintedIn(*s, 101 + c.length, 319, c.y - 2, c.y), 0) << c.y;
    }
    // The labels left of the bars and the counter lines below them.
    for (int y : {200, 190, 180, 170}) EXPECT_GT(paintedIn(*s, 50, 99, y - 8, y), 0) << y;
    for (int y : {160, 150, 140, 130, 120}) EXPECT_GT(paintedIn(*s, 50, 319, y - 8, y), 0) << y;
    EXPECT_EQ(paintedIn(*s, 0, 49, 0, 239), 0);
}

// Makes every surface asked for and records the modes.
// The modes of the surfaces made.
struct RecordingDevice : testkit::RecordingTextureDevice {
    std::vector<int> modes() const {
        std::vector<int> out;
        for (const auto& m : made) out.push_back(m.second);
        return out;
    }
};

TEST_F(ViewStatistics, PrepareMakesTheBackdropSurfaceOfARunningApplication) {
    RecordingDevice device;
    setTextureDevice(&device);
    {
        QuietApp app;
        qvView3D view(&base, {0, 0, 0, 0}, nullptr, nullptr);
        view.prepare();  // no module: nothing to make
        qvModule* module = view.createEmptyModule(0, 0, 0, 1, 0, 0, 0);
        auto backdrop = std::make_unique<Texture>(4, 4, 2);
        Texture* sky = backdrop.get();
        module->backdrops().set(0, std::move(backdrop));
        struct Case {
            uint32_t displayFlags;
            int running;
            bool made;
        } cases[] = {{kSurfaceBlitTextures, 0, false}, {0, 1, false}, {kSurfaceBlitTextures, 1, true}};
        for (const Case& c : cases) {
            device.made.clear();
            sky->releaseSurface();
            app.displayFlags = c.displayFlags;
            app.runningFlag = c.running;
            view.prepare();
            EXPECT_EQ(device.modes(), c.made ? std::vector<int>{0} : std::vector<int>{}) << c.displayFlags;
        }
        sky->releaseSurface();
    }
    setTextureDevice(nullptr);
}

}  // namespace
