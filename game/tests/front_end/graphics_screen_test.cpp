// The graphics page: the detail formulas, the probes and their cache, and
// the accept that refuses a size the adapter cannot show.
#include "game/front_end/graphics_screen.h"

#include <gtest/gtest.h>

#include "engine/display_device.h"
#include "engine/ini.h"
#include "game/app/truck_settings.h"
#include "game/front_end/popup_screen.h"
#include "game/tests/screen_fixture.h"
#include "platform/profile.h"

namespace {

// The fake display: which sizes its adapters show (by width), why the
// others fail, how much memory it has, and how often it was asked; how many
// adapters answer, and the sizes the screen shows without a 3-D device.
struct Display {
    std::vector<int> widths{640, 800, 1024};
    int adapters = 99;
    std::vector<int> screenWidths;
    int softwareProbes = 0;
    int softwareProbeAdapter = -1;
    int failReason = kReasonNoMode;
    uint32_t videoMemory = 32u << 20;
    int probes = 0;
    int mhz = 500;
    int noAccelerator = 0;
};
Display* display = nullptr;

GraphicsProbes fakeProbes() {
    GraphicsProbes p;
    p.testMode = [](int adapter, int width, int, int, uint32_t flags) {
        const bool device = (flags & kDisplayDirect3D) != 0;
        ++(device ? display->probes : display->softwareProbes);
        if (!device) display->softwareProbeAdapter = adapter;
        const std::vector<int>& shown = device ? display->widths : display->screenWidths;
        ModeProbe m;
        m.usable = (!device || adapter < display->adapters) &&
                   std::find(shown.begin(), shown.end(), width) != shown.end();
        m.reason = m.usable ? 0 : display->failReason;
        m.adapterName = "Fake adapter";
        m.textureMemory = 16u << 20;
        m.videoMemory = display->videoMemory;
        m.pixelFormat = 1;
        return m;
    };
    p.processorMhz = [] { return display->mhz; };
    p.noAccelerator = [] { ++display->noAccelerator; };
    return p;
}

TEST(DetailDetection, ProcessorFactorFromTheClock) {
    Display d;
    display = &d;
    installGraphicsProbes(fakeProbes());
    struct Case {
        int mhz;
        double factor;
    } cases[] = {{299, 0}, {300, 0}, {500, 0.5}, {700, 1}, {701, 1}};
    for (const Case& c : cases) {
        d.mhz = c.mhz;
        EXPECT_DOUBLE_EQ(measureCpuFactor(), c.factor) << c.mhz;
    }
    installGraphicsProbes({});
    display = nullptr;
}

TEST(DetailDetection, VideoDetailFromTheMemory) {
    EXPECT_EQ(videoDetailFor(4u << 20), 0);  // the formula gives -25.9
    EXPECT_EQ(videoDetailFor(8u << 20), 17);
    EXPECT_EQ(videoDetailFor(32u << 20), 100);  // 104.1, clamped
    EXPECT_EQ(videoDetailFor(0), 0);
    EXPECT_EQ(videoDetailFor(1000), 0);  // less than a megabyte
}

class GraphicsTest : public screens::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        display = &fake;
        installGraphicsProbes(fakeProbes());
        registerFrontEndPage(kPageGraphics, makeGraphicsScreen);
    }
    void TearDown() override {
        registerFrontEndPage(kPageGraphics, nullptr);
        installGraphicsProbes({});
        ScreenFixture::TearDown();
        display = nullptr;
    }
    void build() {
        menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        menu->execute();  // the popups
        page = static_cast<GraphicsScreen*>(menu->page(kPageGraphics));
        ASSERT_NE(page, nullptr);
    }
    int effect(const char* key) { return readIniInt("EFFECTS", key, -99, kTruckIni); }
    int drv(const char* key) { return readIniInt("DRV1", key, -99, kTruckIni); }

    Display fake;
    MainMenuScreen* menu = nullptr;
    GraphicsScreen* page = nullptr;
};

TEST_F(GraphicsTest, TheFirstRunProbesEverySizeAndSetsTheDetails) {
    writeIni("[ENV]\nnumdev=1\n");
    build();
    EXPECT_EQ(fake.probes, 4);
    EXPECT_EQ(drv("vpas"), 0);
    EXPECT_EQ(drv("vpam"), 0);
    EXPECT_EQ(drv("vpal"), 0);
    EXPECT_EQ(drv("vpasl"), 1);
    EXPECT_EQ(drv("vmem"), 32 << 20);
    EXPECT_EQ(platform::profileGetString(kTruckIni, "DRV1", "name", ""), "Fake adapter");
    EXPECT_EQ(effect("eff"), 1023);
    EXPECT_EQ(effect("dtl"), 50);
    EXPECT_EQ(effect("grf"), 100);
    EXPECT_EQ(effect("trafs"), 50);
    EXPECT_EQ(effect("trafm"), 50);
    EXPECT_EQ(effect("video"), kVideo800);  // detailed enough for 800 by 600
    EXPECT_EQ(page->adapterName, "Fake adapter");
}

TEST_F(GraphicsTest, TheChosenSizeFollowsTheVideoDetail) {
    struct Case {
        uint32_t memory;
        std::vector<int> widths;
        int video;
    } cases[] = {
        {8u << 20, {640, 800, 1024}, kVideo640},
        {32u << 20, {640, 800}, kVideo640},
        {8u << 20, {800, 1024}, kVideo800},
        {8u << 20, {1024}, kVideo1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        writeIni("");
        fake.videoMemory = c.memory;
        fake.widths = c.widths;
        app = std::make_unique<screens::App>();
        build();
        EXPECT_EQ(effect("video"), c.video);
    }
}

TEST_F(GraphicsTest, CachedResultsSkipTheProbesAndKeepTheDetails) {
    writeIni(
        "[DRV1]\nname=Old adapter\nvpas=0\nvpam=0\nvpal=0\nvpasl=0\n[EFFECTS]\ndtl=12\ngrf=34\nvideo=306\n");
    build();
    EXPECT_EQ(fake.probes, 0);
    EXPECT_EQ(effect("dtl"), 12);
    EXPECT_EQ(effect("grf"), 34);
    EXPECT_EQ(effect("video"), 306);
    EXPECT_EQ(page->processorDetail, 12);
    EXPECT_EQ(page->adapterName, "Old adapter");
}

TEST_F(GraphicsTest, AllSizesCachedUnusableAreProbedAgain) {
    writeIni("[DRV1]\nvpas=1\nvpam=2\nvpal=1\nvpasl=1\n");
    build();
    EXPECT_EQ(fake.probes, 4);
    EXPECT_EQ(drv("vpam"), 0);
}

TEST_F(GraphicsTest, AnOddCachedValueLeavesThePageFlagsAlone) {
    writeIni("[DRV1]\nvpas=0\nvpam=7\nvpal=1\nvpasl=2\n");
    build();
    EXPECT_EQ(fake.probes, 0);
    EXPECT_EQ(page->usable[0], 1);
    EXPECT_EQ(page->usable[1], 0);  // as the page started
    EXPECT_EQ(page->reason[2], kReasonNoMode);
    EXPECT_EQ(page->reason[3], kReasonTextureMemory);
}

TEST_F(GraphicsTest, AnUnusableSizeVetoesLeavingThePage) {
    fake.widths = {640, 800};
    fake.failReason = kReasonTextureMemory;
    writeIni("");
    build();
    menu->onScreenCommand(kMenuGraphics);
    page->onScreenCommand(kGraphicsSizeFirst + 2);  // 1024 by 768
    EXPECT_EQ(displayChoice().videoCode, 0x132);
    menu->onScreenCommand(kMenuExit);
    EXPECT_EQ(menu->currentPage, page);
    PopupScreen* popup = menu->popup(kPopupMessage);
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->message(), 4);
    // Its OK falls back to 640 by 480 and reopens the page; then leaving works.
    popup->onScreenCommand(kCommandAccept);
    EXPECT_EQ(displayChoice().videoCode, 0x112);
    EXPECT_TRUE(page->isOpen());
    menu->switchScreen(nullptr);
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_EQ(effect("video"), 0x112);
    EXPECT_EQ(readIniInt("ENV", "numdev", -1, kTruckIni), 1);
}

TEST_F(GraphicsTest, NoUsableSizeEndsTheProgram) {
    fake.widths = {};
    writeIni("");
    build();
    EXPECT_EQ(fake.noAccelerator, 1);
}

TEST_F(GraphicsTest, ANextAdapterThatDoesNotAnswerLowersTheMaximum) {
    writeIni("");
    build();
    const int video = effect("video"), dtl = effect("dtl"), grf = effect("grf");
    const int chosen = displayChoice().videoCode;
    fake.widths = {};
    fake.mhz = 900;
    page->onScreenCommand(kGraphicsNextAdapter);
    EXPECT_EQ(page->adapterIndex, 0);
    EXPECT_EQ(page->maxAdapterIndex, 0);
    EXPECT_EQ(effect("maxdrv"), 0);
    // An adapter that is not there changes nothing of the chosen size and
    // details: the page stays as it was, on the adapter that answers.
    EXPECT_EQ(displayChoice().videoCode, chosen);
    EXPECT_EQ(effect("video"), video);
    EXPECT_EQ(effect("dtl"), dtl);
    EXPECT_EQ(effect("grf"), grf);
    EXPECT_EQ(page->usable[0], 1);
}

// Past the last adapter that answers, the arrows reach the software
// device: its sizes are the screen's, the details stay, and accepting it
// sets the game to draw in software; back on a real adapter, with it.
TEST_F(GraphicsTest, TheSoftwareDeviceFollowsTheLastAdapter) {
    fake.adapters = 1;
    fake.screenWidths = {640, 800};
    writeIni("[EFFECTS]\nmaxdrv=3\n");
    build();
    const int dtl = effect("dtl"), grf = effect("grf");
    menu->onScreenCommand(kMenuGraphics);
    page->onScreenCommand(kGraphicsNextAdapter);
    EXPECT_TRUE(page->softwareChosen());
    EXPECT_EQ(page->adapterIndex, 1);
    EXPECT_EQ(page->maxAdapterIndex, 1);
    EXPECT_EQ(page->adapterName, "SOFTWARE");
    EXPECT_EQ(fake.softwareProbes, 4);
    // Probed through the adapter that answers: the engine's device stays
    // one that is there.
    EXPECT_EQ(fake.softwareProbeAdapter, 0);
    EXPECT_EQ(wantedDeviceIndex, 0);
    EXPECT_EQ(page->usable[0], 1);
    EXPECT_EQ(page->usable[1], 1);
    EXPECT_EQ(page->usable[2], 0);
    EXPECT_EQ(effect("dtl"), dtl);
    EXPECT_EQ(effect("grf"), grf);
    page->onScreenCommand(kGraphicsSizeFirst);  // 640 by 480
    menu->switchScreen(nullptr);
    EXPECT_EQ(menu->currentPage, nullptr);
    EXPECT_EQ(platform::profileGetString(kTruckIni, "ENV", "d3d", ""), "off");
    // The engine still opens the window of the adapter that answers.
    EXPECT_EQ(readIniInt("ENV", "numdev", -1, kTruckIni), 1);
    EXPECT_EQ(effect("video"), 0x112);

    menu->onScreenCommand(kMenuGraphics);
    page->onScreenCommand(kGraphicsPreviousAdapter);
    EXPECT_FALSE(page->softwareChosen());
    EXPECT_EQ(page->adapterName, "Fake adapter");
    menu->switchScreen(nullptr);
    EXPECT_EQ(platform::profileGetString(kTruckIni, "ENV", "d3d", ""), "on");
    EXPECT_EQ(readIniInt("ENV", "numdev", -1, kTruckIni), 1);
}

// A game set to draw in software opens the page on the software device,
// the last of the arrows, without probing a 3-D device; a size the screen
// does not show is refused as ever.
TEST_F(GraphicsTest, AGameDrawingInSoftwareShowsTheSoftwareDevice) {
    fake.screenWidths = {640};
    writeIni("[ENV]\nnumdev=1\nd3d=off\n[EFFECTS]\nmaxdrv=3\nvideo=290\n");
    build();
    EXPECT_TRUE(page->softwareChosen());
    EXPECT_EQ(page->adapterIndex, 1);
    EXPECT_EQ(page->adapterName, "SOFTWARE");
    EXPECT_EQ(page->maxAdapterIndex, 1);
    EXPECT_EQ(fake.probes, 0);
    EXPECT_EQ(fake.noAccelerator, 0);
    menu->onScreenCommand(kMenuGraphics);
    page->onScreenCommand(kGraphicsSizeFirst + 1);  // 800 by 600
    menu->switchScreen(nullptr);
    EXPECT_EQ(menu->currentPage, page);
    EXPECT_TRUE(menu->popup(kPopupMessage)->isOpen());
    EXPECT_EQ(menu->popup(kPopupMessage)->message(), 2);
}

}  // namespace
