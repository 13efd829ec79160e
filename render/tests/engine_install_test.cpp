// The renderer installed into the engine: a frame of the application draws
// the statistics through the menu font into the renderer's base surface.
#include "render/engine_install.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/sys_appl.h"
#include "engine/view.h"
#include "platform/app.h"
#include "platform/profile.h"
#include "render/surface.h"
#include "testkit/sample_font.h"
#include "testkit/temp_dir.h"

namespace {

class QuietApp : public qvSysAppl {
public:
    QuietApp() : qvSysAppl("truck.ini", nullptr) {}
    void start(int, char**) override {}
};

TEST(EngineInstall, FrameDrawsStatisticsWithTheMenuFont) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::profileFlushCache();
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("truck.ini",
              "[ENV]\nfullscreen=off\nd3d=off\nxres=320\nyres=200\ncres=2\n[RENDER]\nstatistic=on\n");
    const auto font = testkit::sampleMenuFont();
    dir.write("menu.fon", font.data(), font.size());
    installRenderInEngine();
    {
        QuietApp app;
        ASSERT_EQ(app.InitInstance(), 1);
        ASSERT_NE(app.baseView, nullptr);
        auto* surface = dynamic_cast<Surface*>(app.baseView->surface());
        ASSERT_NE(surface, nullptr);
        ASSERT_EQ(surface->bytesPerPixel(), 2);
        for (int i = 0; i < 2; ++i) {
            platform::pumpMessages();
            app.OnIdle(i);
        }
        // Basic colour 7 (blue) is the frame-rate line, its glyphs' bottom
        // row 10 rows above the bars at the foot of the screen.
        const int y = app.baseView->height() - 20 - 10;
        int blue = 0;
        for (int row = y - 5; row <= y; ++row)
            for (int x = 50; x < 100; ++x)
                blue += *reinterpret_cast<uint16_t*>(surface->at(x, row)) == 0x001F;
        EXPECT_GT(blue, 10);
        // Left of the text nothing was drawn.
        for (int row = y - 5; row <= y; ++row)
            EXPECT_EQ(*reinterpret_cast<uint16_t*>(surface->at(40, row)), 0);
    }
    uninstallRenderFromEngine();
}

}  // namespace
