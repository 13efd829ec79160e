// The game application in a minimal game folder, headless: its start-up
// (the room, the start-up resources, the fatal texts), the typed codes while
// paused, the pause picture and Alt+F4.
#include "game/wiring/game_app.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_options.h"
#include "game/app/game_state.h"
#include "game/app/still_picture.h"
#include "game/links/monitor_link.h"
#include "game/world/game_world.h"
#include "net/network_gate.h"
#include "physics/physics_clock.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "platform/result_codes.h"
#include "platform/virtual_joystick.h"
#include "render/engine_install.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/game_folder.h"
#include "testkit/recording_force_device.h"
#include "testkit/temp_dir.h"
#include "viewer/ffb_effects.h"
#include "viewer/joystick.h"
#include "game/app/force_slots.h"

namespace {

using namespace platform;

// USB HID usage numbers.
constexpr int kScanA = 4, kScanF4 = 61, kScanPause = 72, kScanLeftAlt = 226;
int scanOf(char letter) {
    return kScanA + (letter - 'A');
}

class GameAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        installRenderInEngine();
        setWarningLogName("warn.log");
        resetGameState();
        profileFlushCache();
        clearInputEvents();
        clearQuitMessage();
    }
    void TearDown() override {
        app.reset();
        NameTable::clear();
        clearQuitMessage();
        resetGameState();
    }
    void writeFolder(const testkit::GameFolderOptions& options = {}) {
        ASSERT_TRUE(testkit::writeGameFolder(dir.path(), options));
        noteFileSystemChange();
        profileFlushCache();
    }
    void startApp(const testkit::GameFolderOptions& options = {}) {
        writeFolder(options);
        app = std::make_unique<GameApp>();
        ASSERT_EQ(app->InitInstance(), 1);
        pumpMessages();
        clearInputEvents();
    }
    Window& window() { return *app->mainWindow->window(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pumpMessages();
            app->OnIdle(i);
        }
    }
    void key(int scan) {
        window().injectKey(scan, true);
        window().injectKey(scan, false);
    }
    void typeLetters(const std::string& letters) {
        for (char c : letters) key(scanOf(c));
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<GameApp> app;
};

TEST_F(GameAppTest, StartUpBuildsTheRoomAndReadsTheStartupResources) {
    startApp();
    GameWorld* world = app->world();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(gameWorld(), world);
    EXPECT_EQ(app->mainView, world);
    EXPECT_EQ(app->roomRect(), (SurfaceRect{0, 90, app->width, 390}));
    EXPECT_EQ(app->appFlags & 0xB, 0xB);
    EXPECT_EQ(world->flags & kViewShown, 0);  // no game yet
    ASSERT_NE(app->startupResources(), nullptr);
    EXPECT_GT(app->startupResources()->paletteCount(), 0);
    EXPECT_NE(app->menuPicture(), nullptr);
    EXPECT_EQ(truckSettings().techListPath, ".\\trucks.tch");
    // The physics reads the room's clock and a one-degree sine table.
    world->frameStep = 0.04;
    EXPECT_FLOAT_EQ(physicsDt(), 0.04f);
    for (int degree : {0, 90, 359}) {
        // Half a degree in, so that the table's index is the degree itself.
        const float angle = (degree + 0.5f) / 57.29578f;
        EXPECT_NEAR(tableSin(angle), std::sin(degree * 3.1415926f * 2.0f / 360.0f), 1e-6) << degree;
    }
}

// Ten frames, a pause, "QXATL" typed, Alt+F4: the map switch is on and the
// program ends with code 0.
TEST_F(GameAppTest, TypedCodeWhilePausedThenAltF4) {
    startApp();
    frames(10);
    typeLetters("QXATL");  // not paused: nothing
    frames(1);
    EXPECT_EQ(cheatSwitches().mapCheat, 0);
    key(kScanPause);
    frames(1);
    ASSERT_EQ(app->pauseFlag, 1);
    typeLetters("QXATL");
    frames(1);
    EXPECT_EQ(cheatSwitches().mapCheat, 1);
    window().injectKey(kScanLeftAlt, true, true);
    window().injectKey(kScanF4, true, true);
    frames(1);
    EXPECT_EQ(app->quitFlag, 1);
}

TEST_F(GameAppTest, PauseHoldsAStillPictureAndAPlainPauseReleasesIt) {
    startApp();
    frames(2);
    key(kScanPause);
    frames(2);
    ASSERT_TRUE(hasStillPicture());
    EXPECT_NE(stillPictureState().pauseMark, nullptr);
    EXPECT_EQ(app->world()->gameFlags & (kWorldDraws | kWorldOverlays), 0);
    key(kScanPause);
    frames(2);
    EXPECT_FALSE(hasStillPicture());
    EXPECT_EQ(app->world()->gameFlags & (kWorldDraws | kWorldOverlays), kWorldDraws | kWorldOverlays);

    // A panel's picture held before the pause stays after it.
    captureStillPicture();
    key(kScanPause);
    frames(2);
    key(kScanPause);
    frames(2);
    EXPECT_TRUE(hasStillPicture());
    releaseStillPicture();
}

TEST_F(GameAppTest, APanelClosesOnPauseOnlyOverAHeldPicture) {
    startApp();
    EXPECT_EQ(closePanelsOnPause(), 0);  // nothing open
    panelSwitches().state = 1;
    EXPECT_EQ(closePanelsOnPause(), 0);  // open, but no picture held
    captureStillPicture();
    EXPECT_EQ(closePanelsOnPause(), 1);
    EXPECT_EQ(panelSwitches().state, 0);
    EXPECT_FALSE(hasStillPicture());
    EXPECT_EQ(app->world()->gameFlags & kWorldDraws, kWorldDraws);
}

// A panel closed by something other than its own key (the road map's key,
// the status screen's, the state panel's time-out) gives up the picture it
// held: the world draws again, its board and panels with it.
TEST_F(GameAppTest, APanelClosedOtherwiseThanByItsKeyLetsTheWorldDrawAgain) {
    startApp();
    GameWorld* world = app->world();
    app->setActiveView(world);
    const struct {
        const char* closer;
        void (*close)(GameMonitorLink&);
    } cases[] = {
        {"the state panel's time-out", [](GameMonitorLink& l) { l.statePanelOn = 0; }},
        {"the road map's key",
         [](GameMonitorLink& l) {
             l.mapMode = 1;
             l.scorePanelOn = l.statePanelOn = l.helpPanelOn = 0;
         }},
    };
    for (const auto& c : cases) {
        GameMonitorLink link;
        link.frameStarts();
        link.openingPanel();
        link.showStatePanel();
        link.frameEnds();
        ASSERT_TRUE(hasStillPicture()) << c.closer;
        ASSERT_EQ(world->gameFlags & kWorldDraws, 0) << c.closer;
        link.frameStarts();
        c.close(link);
        link.frameEnds();
        EXPECT_FALSE(hasStillPicture()) << c.closer;
        EXPECT_EQ(world->gameFlags & (kWorldDraws | kWorldOverlays), kWorldDraws | kWorldOverlays)
            << c.closer;
        gameOptions().mapMode = 0;
    }
    // A screen over the world keeps the picture it shows.
    GameMonitorLink link;
    link.frameStarts();
    link.openingPanel();
    link.showStatePanel();
    link.frameEnds();
    app->setActiveView(nullptr);
    link.frameStarts();
    link.statePanelOn = 0;
    link.frameEnds();
    EXPECT_TRUE(hasStillPicture());
    releaseStillPicture();
}

// The option counts only as the first argument.
TEST_F(GameAppTest, TheInformationOptionLaterHasNoEffect) {
    char program[] = "rovan";
    char first[] = "-x";
    char later[] = "/QOR";
    char* argv[] = {program, first, later, nullptr};
    setProcessCommandLine(3, argv);
    startApp();
    EXPECT_NE(app->world(), nullptr);
    setProcessCommandLine(1, argv);
}

TEST_F(GameAppTest, StillPictureCopiesTheScreenAndGoesAfterAModeChange) {
    startApp();
    auto* screen = dynamic_cast<Surface*>(app->baseView->surface());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->hasPixels());
    ASSERT_EQ(screen->bytesPerPixel(), 2);
    *reinterpret_cast<uint16_t*>(screen->at(3, 2)) = 0x1234;
    captureStillPicture();
    ASSERT_TRUE(hasStillPicture());
    const Texture& picture = *stillPictureState().picture;
    EXPECT_EQ(picture.width(), screen->width());
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(picture.pixels())[2 * picture.width() + 3], 0x1234);
    // The screen changes size: the picture no longer fits and is dropped.
    stillPictureState().picture = std::make_unique<Texture>(screen->width() / 2, screen->height(), 2);
    drawStillPicture();
    EXPECT_FALSE(hasStillPicture());
}

// With a force-feedback wheel the six driving effects are made when it is
// acquired and go before it is released; a menu over the game pauses them.
TEST_F(GameAppTest, ForceFeedbackSlotsFollowTheWheel) {
    std::shared_ptr<testkit::RecordingForceDevice> forces;
    testkit::installRecordingForces("FF", &forces);
    {
        platform::VirtualJoystick wheel("FF Wheel", platform::kSubtypeWheel, 3, 8, 1);
        startApp();
        EXPECT_EQ(joystickActive, 1);
        ASSERT_TRUE(forces);
        // Start-up leaves the keyboard selected; the wheel is chosen later.
        set_cur_joystick(0, 0.0f);
        ASSERT_FALSE(platform::failed(AcquireJoystick(1)));
        for (FfbEffect* slot : forceSlots) EXPECT_NE(slot, nullptr);
        EXPECT_EQ(forces->liveEffects(), kForceSlots);
        forces->clearCalls();
        notifyMenuOverGame(0);
        notifyMenuOverGame(1);
        ASSERT_EQ(forces->calls().size(), 2u);
        EXPECT_EQ(forces->calls()[0].op, testkit::RecordingForceDevice::Op::Pause);
        EXPECT_EQ(forces->calls()[1].op, testkit::RecordingForceDevice::Op::Resume);
        AcquireJoystick(0);
        for (FfbEffect* slot : forceSlots) EXPECT_EQ(slot, nullptr);
        EXPECT_EQ(forces->liveEffects(), 0);
        app.reset();
    }
    platform::setForceDeviceOpener({});
    setAcquireCallbacks(nullptr, nullptr);
    joystickActive = 0;
}

TEST_F(GameAppTest, WithoutAJoystickNothingIsPolledAndTheSlotsStayEmpty) {
    startApp();
    EXPECT_EQ(joystickActive, 0);
    frames(3);
    for (FfbEffect* slot : forceSlots) EXPECT_EQ(slot, nullptr);
}

std::vector<std::string> calls;
int recording = 0;
bool network = false;
bool movieAsked = false;
bool viewer = false;

GameHooks stepHooks() {
    GameHooks h;
    h.takeMovieRequest = [] { return std::exchange(movieAsked, false); };
    h.playMovie = [](const char* name, int mode) {
        calls.push_back(std::string("movie ") + name + " " + std::to_string(mode));
    };
    h.quitToMainMenu = [] { calls.push_back("main menu"); };
    h.recordMode = [] { return recording; };
    h.networkGame = [] { return network; };
    h.forgetViewer = [] { calls.push_back("forget viewer"); };
    h.reopenRecording = [] { calls.push_back("reopen"); };
    h.viewerExists = [] { return viewer; };
    h.applyDrivingControls = [] { calls.push_back("drive"); };
    return h;
}

TEST_F(GameAppTest, TheStepDoesWhatTheFramesEventsAskedFor) {
    startApp();
    installGameHooks(stepHooks());
    calls.clear();
    recording = 0;
    network = false;
    movieAsked = true;
    app->world()->quitToMainMenuRequest = 1;
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"movie \\trirr.bne 2", "main menu"}));
    EXPECT_EQ(app->world()->quitToMainMenuRequest, 0);

    // A recorded game: the request stays, and the recording is reopened in
    // every frame until the world itself restarts (it is not shown here).
    calls.clear();
    recording = 1;
    app->world()->restartRequest = 1;
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"forget viewer", "reopen", "forget viewer", "reopen"}));
    EXPECT_EQ(app->world()->restartRequest, 1);

    // A network game restarts the world at once.
    calls.clear();
    recording = 0;
    network = true;
    frames(1);
    EXPECT_EQ(app->world()->restartRequest, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"forget viewer"});
}

// A guest stopped long enough for its host to let it go, or whose host went,
// has no link left: it plays on alone, and the step has the player told so
// once, not in every frame.
TEST_F(GameAppTest, OnlyAGuestWhoseLinkIsGoneIsToldSoAndOnlyOnce) {
    startApp();
    GameHooks h = stepHooks();
    h.tellLinkLost = [] { calls.push_back("link lost"); };
    installGameHooks(h);
    recording = 0;
    network = true;
    // The process's gate holds no session here: every station's link is
    // down, so only the place and the network switch decide.
    ASSERT_FALSE(app->gate().connected());
    const struct {
        int networkOn, state;
        bool told;
    } cases[] = {{1, NetStation::kAccepted, true},
                 {1, NetStation::kHosting, false},
                 {1, NetStation::kNotPlaced, false},
                 {0, NetStation::kAccepted, false}};
    for (const auto& c : cases) {
        calls.clear();
        app->networkOn_ = c.networkOn;
        app->state = c.state;
        frames(3);
        EXPECT_EQ(calls == std::vector<std::string>{"link lost"}, c.told) << c.networkOn << " " << c.state;
        // The next loss is told again.
        app->networkOn_ = 0;
        frames(1);
    }
    app->state = NetStation::kNotPlaced;
}

TEST_F(GameAppTest, DrivingNeedsTheViewerAndTheWorldsOverlayFlag) {
    startApp();
    installGameHooks(stepHooks());
    const struct {
        bool viewer;
        int flags;
        bool drives;
    } cases[] = {{false, kWorldDraws | kWorldOverlays, false},
                 {true, kWorldDraws | kWorldOverlays, true},
                 {true, kWorldDraws, false}};
    for (const auto& c : cases) {
        calls.clear();
        viewer = c.viewer;
        app->world()->gameFlags = c.flags;
        app->backgroundPass();
        EXPECT_EQ(!calls.empty(), c.drives) << c.viewer << " " << c.flags;
    }
    viewer = false;
}

TEST_F(GameAppTest, TheFirstFramesOfAWorldWithAViewerAreBlack) {
    startApp();
    installGameHooks(stepHooks());
    auto* screen = dynamic_cast<Surface*>(app->baseView->surface());
    ASSERT_NE(screen, nullptr);
    for (bool withViewer : {false, true}) {
        viewer = withViewer;
        screen->fillRect({0, 0, app->width, app->height}, 200);
        const uint16_t before = *reinterpret_cast<uint16_t*>(screen->at(5, 5));
        app->drawOverlay();
        const uint16_t after = *reinterpret_cast<uint16_t*>(screen->at(5, 5));
        EXPECT_EQ(after != before, withViewer) << withViewer;
    }
    viewer = false;
}

// The head-up display's message strip lies along the bottom of the screen,
// where the frame statistics write their lines: those stay readable over it.
TEST_F(GameAppTest, FrameStatisticsStandOverTheHeadUpDisplay) {
    startApp();
    ASSERT_NE(app->menuFont, nullptr);
    GameHooks hooks = stepHooks();
    hooks.drawOverlays = [] {
        qvView* base = application()->baseView;
        base->surface()->fillRect(
            {0, base->surface()->height() - 60, base->surface()->width(), base->surface()->height()}, 200);
    };
    installGameHooks(hooks);
    auto* screen = dynamic_cast<Surface*>(app->baseView->surface());
    ASSERT_NE(screen, nullptr);
    const auto pixel = [&](int x, int y) { return *reinterpret_cast<uint16_t*>(screen->at(x, y)); };
    screen->fillRect({0, 0, app->width, app->height}, 200);
    const uint16_t strip = pixel(5, app->height - 5);
    app->appFlags |= kAppStatistics;
    app->drawOverlay();
    // The bar of the frame's length starts at x 100 on the line 20 above
    // the bottom.
    EXPECT_NE(pixel(100, app->height - 20), strip);
    EXPECT_EQ(pixel(5, app->height - 5), strip);  // the strip itself is drawn
    app->appFlags &= ~kAppStatistics;
}

using GameAppDeathTest = GameAppTest;

// (Without truck.ini the engine's own default mode, full-screen 3-D, cannot
// start headless; the settings tests cover that text.)
TEST_F(GameAppDeathTest, StartUpFaultsEndWithTheirTexts) {
    testkit::GameFolderOptions noTechList, noLoadRes;
    noTechList.car = "kmph=on\n";
    noLoadRes.writeLoadRes = false;
    const struct {
        const char* argument;
        testkit::GameFolderOptions options;
        const char* text;
    } cases[] = {
        {"/qor", {}, "it is a INFO MESSAGE not error"},
        {nullptr, noTechList, "There is NO appointed tch_file in INI_FILE"},
        {nullptr, noLoadRes, "LOAD.RES not found"},
    };
    for (const auto& c : cases) {
        std::remove("truck.ini");
        std::remove("load.res");
        std::remove("warn.log");
        writeFolder(c.options);
        char program[] = "rovan";
        char argument[] = "/qor";
        char* argv[] = {program, c.argument ? argument : nullptr, nullptr};
        EXPECT_EXIT(
            {
                setProcessCommandLine(c.argument ? 2 : 1, argv);
                GameApp a;
                a.InitInstance();
            },
            ::testing::ExitedWithCode(kFatalExitCode), "");
        EXPECT_NE(dir.read("warn.log").find(c.text), std::string::npos) << c.text << "\n"
                                                                        << dir.read("warn.log");
    }
    char program[] = "rovan";
    char* argv[] = {program, nullptr};
    setProcessCommandLine(1, argv);
}

}  // namespace
