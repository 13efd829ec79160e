// The system view: its settings, the order of a frame's tasks, the game
// clock, restarts that wait for the module pump, the menu and the generator
// names it defines.
#include "engine/world/system_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/control_container.h"
#include "engine/game_clock.h"
#include "engine/name_table.h"
#include "engine/task_trace.h"
#include "engine/world/module_pump.h"
#include "engine/world/tests/world_fixture.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/palette.h"
#include "render/raster_sink.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "testkit/b3d_writer.h"
#include "testkit/raster_scene.h"
#include "testkit/sample_font.h"
#include "testkit/wait_for.h"
#include "testkit/walled_yard.h"

namespace {

// Each test writes a truck.ini into the fixture's directory, builds a system view over it and then
// checks fields, the order of recorded passes, pixels or the process's exit. Settings are read
// during construction, while restart or begin sets up the internal tasks, so fields that steer
// those tasks are changed between the two. Frames then run through execute, or through runFrame
// with a given step. Several tests touch state shared by the whole process, such as the global
// render flags, the virtual clock, the raster sink and the generator hook, and put it back before
// they end.
class SystemViewTest : public ::testing::Test, public RenderInstalled, public WorldFixture {
protected:
    // A system view over the settings text.
    std::unique_ptr<qvSystem> make(const std::string& settings) {
        // Every call overwrites the same file, so the text has to be on disk, and the change
        // announced, before the constructor is given the name.
        dir.write("truck.ini", settings);
        platform::noteFileSystemChange();
        return std::make_unique<qvSystem>(&surfaceBase, SurfaceRect{0, 0, 0, 0}, "truck.ini");
    }

    // The menu test works out its expected position from this 64 by 48 size.
    qvView surfaceBase{64, 48, 2, kSurfaceZBuffer};
};

// All bits of flagsSet must be on and all bits of flagsClear off; a bit in neither mask is not
// checked, so a row names just what its text should decide.
struct SettingsCase {
    const char* text;
    uint32_t flagsSet;
    uint32_t flagsClear;
    double fogStart, fogEnd;
    int fogColour;
    double separation, angle;
};

// A few rows show settings that depend on each other. "fog=on 100" gives an end of 300, while a
// second number is taken as it stands. "shadow=on" with "intenmap=off" leaves both bits clear, and
// "antialiasing=on" clears the depth buffer bit even beside "zbuf=on". Stereo settings fill the
// separation and the angle, turning 2 degrees into about 0.0349 radians, but do not set the stereo
// bit.
TEST_F(SystemViewTest, SettingsGiveTheirFieldsAndBits) {
    const SettingsCase cases[] = {
        {"", kRenderIntensity | kRenderAlphaMirror | kRenderZBuffer,
         kRenderFog | kRenderShadow | kRenderIntensityMap | kRenderNoMultiTexture, 300, 900, 8, 0, 0},
        {"[RENDER]\nfog=on 100\n", kRenderFog, 0, 100, 300, 8, 0, 0},
        {"[RENDER]\nfog=on 100 200 5\n", kRenderFog, 0, 100, 200, 5, 0, 0},
        {"[RENDER]\nfog=off 100\n", 0, kRenderFog, 300, 900, 8, 0, 0},
        {"[RENDER]\nfog=On 100\n", 0, kRenderFog, 300, 900, 8, 0, 0},  // case matters
        {"[RENDER]\nshadow=on\nintenmap=off\n", 0, kRenderShadow | kRenderIntensityMap, 300, 900, 8, 0, 0},
        {"[RENDER]\nshadow=on\nintenmap=on\n", kRenderShadow | kRenderIntensityMap, 0, 300, 900, 8, 0, 0},
        {"[RENDER]\nantialiasing=on\nzbuf=on\n", kRenderAntialiasing, kRenderZBuffer, 300, 900, 8, 0, 0},
        {"[RENDER]\nmultitex=off\nnewkeying=on\nponly=on\nintensity=off\nalphamir=off\n",
         kRenderNoMultiTexture | kRenderNewKeying | kRenderPointsOnly, kRenderIntensity | kRenderAlphaMirror,
         300, 900, 8, 0, 0},
        {"[ENV]\nstereo=on 3 2\n", 0, kRenderStereo, 300, 900, 8, 3, 2 * 0.017453292222222222},
        {"[ENV]\nstereo=on\n", 0, kRenderStereo, 300, 900, 8, 2, 0},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        auto view = make(c.text);
        // Comparing with the whole mask demands every bit; a test for nonzero would pass with just
        // one of them.
        EXPECT_EQ(view->renderFlags & c.flagsSet, c.flagsSet);
        EXPECT_EQ(view->renderFlags & c.flagsClear, 0u);
        // Construction also publishes the flags globally, so each new view replaces what the
        // previous row left there.
        EXPECT_EQ(globalRenderFlags, view->renderFlags);
        EXPECT_DOUBLE_EQ(view->viewParams().fogStart, c.fogStart);
        EXPECT_DOUBLE_EQ(view->viewParams().fogEnd, c.fogEnd);
        EXPECT_EQ(view->viewParams().fogColour, c.fogColour);
        EXPECT_DOUBLE_EQ(view->stereoSeparation, c.separation);
        EXPECT_DOUBLE_EQ(view->stereoAngle, c.angle);
    }
}

TEST_F(SystemViewTest, NumbersAndFoldersOfTheSettings) {
    auto view = make(
        "[ENV]\ndebugtime=40\n[RENDER]\nskyshift=7\nambient=0.5\ndetail=60\ndcoeff=2\nfarplane=5000\n"
        "nearplane=0.5\nskyzb=10\nskyfun=0.25\nxpyramid=1.2\nypyramid=0.9\n[INSTALL]\nhome=c:\\game\nbase=d:"
        "\\data\n");
    EXPECT_EQ(view->fixedStep, 40);
    const qvViewParams& p = view->viewParams();
    EXPECT_EQ(p.skyShift, 7);
    EXPECT_DOUBLE_EQ(p.ambient, 0.5);
    EXPECT_EQ(p.detail, 60);
    EXPECT_DOUBLE_EQ(p.distanceCoefficient, 2);
    EXPECT_DOUBLE_EQ(p.farPlane, 5000);
    EXPECT_DOUBLE_EQ(p.nearPlane, 0.5);
    EXPECT_DOUBLE_EQ(p.skyBase, 10);
    EXPECT_DOUBLE_EQ(p.skyFactor, 0.25);
    EXPECT_DOUBLE_EQ(view->xPyramid, 1.2);
    EXPECT_DOUBLE_EQ(view->yPyramid, 0.9);
    // The home folder gains a closing backslash, and the file paths below are built on base, not
    // on home.
    EXPECT_STREQ(view->homeFolder(), "c:\\game\\");
    EXPECT_STREQ(view->homePath("a.b3d"), "d:\\data\\a.b3d");
    EXPECT_STREQ(view->homeFolderPath("ENV\\", "x.way"), "d:\\data\\ENV\\x.way");
    // The folder ".\" adds nothing to the path, so the file lands directly under the base folder.
    EXPECT_STREQ(view->homeFolderPath(".\\", "x.way"), "d:\\data\\x.way");

    auto plain = make("");
    // Without a base folder the names stay relative.
    EXPECT_STREQ(plain->homePath("a.b3d"), "a.b3d");
    EXPECT_STREQ(plain->homeFolderPath("ENV\\", "x.way"), "ENV\\x.way");
    // A value longer than the settings buffer is cut.
    auto longHome = make("[INSTALL]\nhome=" + std::string(80, 'h') + "\n");
    // Of the 80 letters 59 are kept, and the closing backslash makes 60 characters.
    EXPECT_EQ(std::string(longHome->homeFolder()), std::string(59, 'h') + "\\");
}

// EXPECT_EXIT runs its block in a child process, so the messages must be loaded inside the block
// and the exit leaves the test itself running. The message text is looked up in the log
// afterwards.
TEST_F(SystemViewTest, UninstalledOrUnsetGamesEndWithTheirMessages) {
    dir.write("mess.txt", "\"Internal error\"\n\"The game is not installed.\"\n\"Run the setup first.\"\n");
    EXPECT_EXIT(
        {
            loadMessages();
            make("[INSTALL]\nhome=__noinst\n");
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("The game is not installed."), std::string::npos) << log();
    EXPECT_EXIT(
        {
            loadMessages();
            make("[INSTALL]\nsetup=off\n");
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
    // This looks for a different message from the first check, so a log entry left by the first
    // exit cannot satisfy it.
    EXPECT_NE(log().find("Run the setup first."), std::string::npos) << log();
}

// Records the internal passes and the game's tasks in the order they run.
std::vector<std::string> runs;

// The clock and the end pass still call the base class, so the frame step and total time stay
// real; the other passes are replaced by their record and neither move the camera nor draw. The
// digit added to a name is the eye being drawn, 0 when stereo is off.
class RecordingSystem : public qvSystem {
public:
    using qvSystem::qvSystem;
    void advanceClock() override {
        runs.push_back("clock");
        qvSystem::advanceClock();
    }
    void moveCamera() override { runs.push_back("move"); }
    void updateCamera() override { runs.push_back("camera" + std::to_string(stereoEye)); }
    void drawScene() override { runs.push_back("scene" + std::to_string(stereoEye)); }
    void drawForeground() override { runs.push_back("fore" + std::to_string(stereoEye)); }
    void saveCameraKey() override {
        runs.push_back("end");
        qvSystem::saveCameraKey();
    }
};

// Running once would use up the activation, so the task arms itself again with a delay of 1 and is
// due in the next frame.
class GameTask : public Task {
public:
    explicit GameTask(int priority) : Task(priority, "game") {}
    void run() override {
        runs.push_back("game" + std::to_string(priority()));
        activate(1);
    }
};

// Higher priorities run first, and the chosen numbers fall into the gaps between the internal
// tasks: 500 before the clock, 35 before the camera update, 25 before the scene, 15 before the
// foreground, 5 before the end pass and -5 after it. In stereo the camera, scene and foreground
// passes each run for eye 1 and then eye 0 before the next game task gets its turn.
TEST_F(SystemViewTest, GameTasksRunBetweenTheInternalOnesInPriorityOrder) {
    dir.write("truck.ini", "");
    platform::noteFileSystemChange();
    for (bool stereo : {false, true}) {
        SCOPED_TRACE(stereo);
        RecordingSystem view(&surfaceBase, {0, 0, 0, 0}, "truck.ini");
        if (stereo) view.renderFlags |= kRenderStereo;
        // The constructor published the flags before the stereo bit was added, so the global copy
        // has to be brought level by hand.
        globalRenderFlags = view.renderFlags;
        view.restart();
        // The tasks go in after the restart; one added before it no longer runs, as the test of
        // frames outside the application shows.
        for (int p : {500, 35, 25, 15, 5, -5}) {
            auto* t = new GameTask(p);
            view.tasks().add(t);
            // A delay of 0 makes the task due in the very next frame.
            t->activate(0);
        }
        runs.clear();
        view.execute();
        const std::vector<std::string> mono = {"game500", "clock",  "move",  "game35", "camera0", "game25",
                                               "scene0",  "game15", "fore0", "game5",  "end",     "game-5"};
        const std::vector<std::string> two = {"game500", "clock",  "move",   "game35", "camera1",
                                              "camera0", "game25", "scene1", "scene0", "game15",
                                              "fore1",   "fore0",  "game5",  "end",    "game-5"};
        EXPECT_EQ(runs, stereo ? two : mono);
        runs.clear();
        view.execute();  // every task re-arms itself
        EXPECT_EQ(runs, stereo ? two : mono);
    }
    // Keeps the stereo bit of the last round from reaching later tests.
    globalRenderFlags = 0;
}

TEST_F(SystemViewTest, RenderQuerySevenAnswersTheSimpleMode) {
    auto view = make("");
    EXPECT_EQ(view->renderQuery(qvSystem::kRenderQuerySimpleMode), 0);
    view->simpleRenderMode = 1;
    EXPECT_EQ(view->renderQuery(qvSystem::kRenderQuerySimpleMode), 1);
    // Another query number still answers 0 although the simple mode is on.
    EXPECT_EQ(view->renderQuery(3), 0);
}

TEST_F(SystemViewTest, WithoutTheCameraTaskNothingMovesTheCamera) {
    dir.write("truck.ini", "");
    platform::noteFileSystemChange();
    RecordingSystem view(&surfaceBase, {0, 0, 0, 0}, "truck.ini");
    // Has to be cleared before restart, which creates the internal tasks. Just the "move" pass
    // disappears; the camera update stays in the frame.
    view.cameraTaskOn = 0;
    view.restart();
    runs.clear();
    view.execute();
    EXPECT_EQ(runs, (std::vector<std::string>{"clock", "camera0", "scene0", "fore0", "end"}));
}

// Time stands still here unless a test lets it pass, so measured steps are exact and do not depend
// on the machine. The destructor returns to the real clock for the tests that follow.
class ClockTest : public SystemViewTest {
protected:
    ClockTest() { platform::setVirtualClock(true); }
    ~ClockTest() override { platform::setVirtualClock(false); }
    // The virtual clock counts nanoseconds: 0.02 seconds advance it by 20,000,000.
    static void pass(double seconds) { platform::advanceVirtualClock(static_cast<uint64_t>(seconds * 1e9)); }
};

TEST_F(ClockTest, FixedStepsMeasuredStepsAndSuspendedTime) {
    auto fixed = make("[ENV]\ndebugtime=40\n");
    fixed->restart();
    // Each frame takes 0.7 seconds of clock time but counts as the fixed 40 ms, so five frames
    // give 5 × 0.04 = 0.2 seconds.
    for (int i = 0; i < 5; ++i) {
        pass(0.7);
        fixed->execute();
    }
    EXPECT_NEAR(fixed->totalTime, 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(fixed->frameStep, 0.04);

    auto measured = make("");
    measured->restart();
    pass(0.02);
    measured->execute();
    EXPECT_NEAR(measured->frameStep, 0.02, 1e-6);
    pass(0.5);  // a slow frame counts as 0.05
    measured->execute();
    EXPECT_NEAR(measured->frameStep, 0.05, 1e-9);
    const double before = measured->totalTime;
    // Suspending and resuming must enclose the ten seconds; otherwise they would enter the next
    // step, which would then be cut to 0.05 instead of measuring 0.03.
    measured->suspendClock();
    pass(10);  // ten seconds of work that is not game time
    measured->resumeClock();
    pass(0.03);
    measured->execute();
    EXPECT_NEAR(measured->frameStep, 0.03, 1e-6);
    EXPECT_NEAR(measured->totalTime, before + 0.03, 1e-6);

    // A step below 0 counts 0 for the frame but stays in the total.
    measured->lastClockReading = gameTime() * 0.001 + 1;
    const double total = measured->totalTime;
    // The last reading was set one second ahead of the game clock, so this frame measures a step
    // of about -1.
    measured->execute();
    EXPECT_EQ(measured->frameStep, 0);
    EXPECT_NEAR(measured->totalTime, total - 1, 1e-6);
}

// A frame run outside the application: the clock takes exactly the step
// given (not the measured one), through the clock task once the internal
// tasks exist; before that the frame draws the foreground itself.
TEST_F(ClockTest, AFrameOutsideTheApplicationTakesTheGivenStep) {
    dir.write("truck.ini", "[ENV]\ndebugtime=40\n");
    platform::noteFileSystemChange();
    RecordingSystem view(&surfaceBase, {0, 0, 0, 0}, "truck.ini");
    auto* t = new GameTask(5);
    view.tasks().add(t);
    t->activate(0);
    runs.clear();
    // There are no internal tasks before the first restart, so the record holds no clock, camera
    // or scene pass. The given 0.1339 also wins over the 0.04 fixed by the settings.
    view.runFrame(0.1339);
    EXPECT_EQ(runs, (std::vector<std::string>{"game5", "fore0"}));
    EXPECT_DOUBLE_EQ(view.frameStep, 0.1339);
    EXPECT_DOUBLE_EQ(view.totalTime, 0.1339);

    view.restart();
    runs.clear();
    // Makes the measured time differ from both the given step and the fixed one, so that a wrong
    // source would show.
    pass(3);
    view.runFrame(0.25);
    EXPECT_EQ(runs, (std::vector<std::string>{"clock", "move", "camera0", "scene0", "fore0", "end"}));
    EXPECT_DOUBLE_EQ(view.frameStep, 0.25);
    // The restart set the total back to zero; otherwise it would be 0.1339 + 0.25 = 0.3839.
    EXPECT_DOUBLE_EQ(view.totalTime, 0.25);
    // The application's frames measure (here: take the fixed step) again.
    view.execute();
    EXPECT_DOUBLE_EQ(view.frameStep, 0.04);
}

// A frame in software: each polygon filled runs the fill clock within the
// geometry clock of its mesh within the scene's tree clock, and the frame
// reads the three in milliseconds.
TEST_F(ClockTest, AFrameReadsTheRenderClocksTheRasteriserRan) {
    calibrateTsc();
    ASSERT_TRUE(testkit::writeWalledYard(dir.path()));
    auto view = make("[ENV]\ndebugtime=40\n");
    view->loadModuleHere("yd.b3d");
    view->begin();
    // Static, so that the lambda can count without a capture; it is set to zero separately because
    // a static keeps its value if the test is repeated.
    static int polygons;
    polygons = 0;
    // Virtual time passes nowhere else in the frame, one millisecond per polygon. All three nested
    // clocks are running at that moment, so each should read as many milliseconds as there were
    // polygons.
    const RasterSink previous = setRasterSink([](const RasterPolygon&) {
        ++polygons;
        pass(0.001);
    });
    renderStopwatches() = {7e6, 7e6, 7e6, 7e6};  // an earlier frame's totals
    view->execute();
    // Put back before the first assertion that can leave the test, so a failure does not leave
    // this sink installed.
    setRasterSink(previous);
    ASSERT_GT(polygons, 0);
    EXPECT_NEAR(view->fillTime, polygons, 1e-3);
    EXPECT_NEAR(view->geometryTime, polygons, 1e-3);
    EXPECT_NEAR(view->treeTime, polygons, 1e-3);
    EXPECT_EQ(renderStopwatches().collision, 0);
}

// A restart asked for during a load stays pending while frames go on being counted. It is carried
// out by the first frame that finds the pump idle, and that sets the frame counter back to 0.
TEST_F(SystemViewTest, RestartWaitsForAnIdlePump) {
    ASSERT_TRUE(testkit::writeStreamingPair(dir.path()));
    auto view = make("");
    view->loadModuleHere("aa.b3d");
    view->begin();
    ASSERT_NE(view->modulePump(), nullptr);  // the camera stands in no room
    ModulePump& pump = *view->modulePump();
    pump.request(4095, "ab");
    view->menuCommand(qvSystem::kCommandRestart);
    view->execute();
    view->execute();
    EXPECT_EQ(view->restartRequest, 1);
    EXPECT_GT(view->tasks().frameCounter(), 1);
    // A finished background load does not yet make the pump idle; the same request has to be made
    // once more to take the result.
    ASSERT_TRUE(testkit::waitFor([&] { return pump.done(); }));
    pump.request(4095, "ab");  // completes the load
    EXPECT_FALSE(pump.busy());
    view->execute();
    EXPECT_EQ(view->restartRequest, 0);
    EXPECT_EQ(view->tasks().frameCounter(), 0);
}

TEST_F(SystemViewTest, MenuStandsCentredAThirdDownAndItsCommandsHideIt) {
    auto view = make("");
    // The fatal exit happens in the child process, so this view is still without a menu and can be
    // used again once the font exists.
    EXPECT_EXIT(view->createMenu(), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(log().find("menu.sft(fon) is absent."), std::string::npos) << log();

    writeMenuFont();
    view->createMenu();
    PanelView* menu = view->menuView();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->flags & kViewShown);
    auto* column = static_cast<ControlContainer*>(menu->container->firstChild());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->name, "MENU");
    ASSERT_EQ(column->childCount(), 2);
    EXPECT_EQ(column->childAtIndex(0)->name, "RESTART");
    EXPECT_EQ(column->childAtIndex(1)->name, "QUIT");
    const int w = column->right - column->left, h = column->bottom - column->top;
    // The free width is halved, and a third of the free height goes above the column: one 18 high
    // would start at (48 - 18) / 3 = 10.
    EXPECT_EQ(column->left, (64 - w) / 2);
    EXPECT_EQ(column->top, (48 - h) / 3);

    view->onKey({0x100, 0, 0, 27});  // Escape shows the menu
    EXPECT_TRUE(menu->flags & kViewShown);
    EXPECT_EQ(view->menuCommand(qvSystem::kCommandQuit), 1);
    EXPECT_FALSE(menu->flags & kViewShown);
    EXPECT_TRUE(view->quitRequested());
    // An unknown command answers 0, where a handled one answers 1.
    EXPECT_EQ(view->menuCommand(99), 0);
}

// The box reaches past x 130, so this test needs a larger surface than the fixture's. Its width
// follows the text: with "PAUSE" 40 pixels wide, the frame's edges are checked at x 130 and 180,
// and x 129 and 182 must stay empty.
TEST_F(SystemViewTest, PauseBoxIsDrawnInItsRectangle) {
    writeMenuFont();
    qvView big(320, 240, 2, kSurfaceZBuffer);
    dir.write("truck.ini", "");
    platform::noteFileSystemChange();
    qvSystem view(&big, {0, 0, 0, 0}, "truck.ini");
    view.drawPauseBox();  // nothing without the menu font
    view.createMenu();
    auto* s = dynamic_cast<Surface*>(big.surface());
    ASSERT_NE(s, nullptr);
    std::unique_ptr<Palette> palette = testkit::rasterPalette(2, false);
    s->setPalette(palette.get());
    // Clearing after the first drawPauseBox call means the pixel checks see the second call alone.
    s->clear(0, true);
    view.drawPauseBox();
    auto pixel = [&](int px, int py) {
        // The row offset is added before the cast, so px counts 16-bit pixels and not bytes.
        return reinterpret_cast<const uint16_t*>(s->buffer(0) + py * s->pitch())[px];
    };
    const int w = view.menuFont()->textWidth("PAUSE"), h = view.menuFont()->glyphHeight();
    EXPECT_EQ(pixel(129, 95), 0);       // left of the box
    EXPECT_EQ(pixel(w + 142, 95), 0);   // right of it
    EXPECT_EQ(pixel(135, h + 102), 0);  // below it
    EXPECT_NE(pixel(130, 95), 0);       // its frame's left edge
    EXPECT_NE(pixel(w + 140, 95), 0);   // its right edge
    // The palette is declared after the surface's view and so is destroyed first; the surface must
    // let go of it before that.
    s->setPalette(nullptr);
}

// Defines a stand-in generator; counts its calls.
int generatorCalls = 0;
// Never called here; the test compares its address alone.
int standIn(int, RenderContext*, qvNode*) {
    return 7;
}
void defineStandIn() {
    ++generatorCalls;
    NameTable::define("$$TreeGenerator1", reinterpret_cast<void*>(&standIn));
}

TEST_F(SystemViewTest, InternalTasksDefineTheGeneratorsAndLinkThem) {
    auto view = make("");
    void* linked = nullptr;
    NameTable::addLink("$$TreeGenerator1", &linked);
    installSceneGeneratorHook(defineStandIn);
    view->restart();
    installSceneGeneratorHook(nullptr);
    EXPECT_EQ(generatorCalls, 1);
    EXPECT_EQ(linked, reinterpret_cast<void*>(&standIn));
    int internal = 0;
    for (qvObject* t = view->tasks().firstTask(); t; t = t->next())
        if (std::string(static_cast<Task*>(t)->name()) == "taskinternal") ++internal;
    // Six matches the passes recorded in a frame without stereo: clock, move, camera, scene,
    // foreground and end.
    EXPECT_EQ(internal, 6);
}

TEST_F(SystemViewTest, AnUnresolvedNameAfterALoadIsFatal) {
    testkit::B3dWriter scene;
    testkit::B3dNode room = testkit::b3d::room("room_zz");
    // No room of this name is defined, so the link stays open when the load ends.
    room.add(testkit::b3d::portal("p", "nowhere_room", {1, 1, 0}, {1, -1, 1}));
    scene.add(std::move(room));
    ASSERT_TRUE(scene.write(dir.file("zz.b3d")));
    auto view = make("");
    EXPECT_EXIT(view->loadModuleHere("zz.b3d"), ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
