// The application: settings, start-up, frames with the view list and the
// deletion ring, input dispatch, pause, quit and the release chain.
#include "engine/sys_appl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/display_device.h"
#include "engine/main_wnd.h"
#include "engine/release_chain.h"
#include "engine/sound_device_hooks.h"
#include "engine/warning_log.h"
#include "platform/app.h"
#include "platform/profile.h"
#include "platform/window_messages.h"
#include "testkit/temp_dir.h"

namespace {

using namespace platform;

// Runs the application object on SDL's dummy video driver. Its constructor reads truck.ini from a
// temporary folder, so the file must be written first; InitInstance() then opens the window and
// calls start(). Each frame pumps the window messages into a shared input ring and calls OnIdle(),
// which hands them to the views, runs the views and deletes those queued for it. Views and sound
// hooks write to this one journal, so that order can be compared across them. The profile cache,
// the ring, the quit message and the hooks outlive an application, hence the resets between tests.
std::vector<std::string> journal;  // what views, hooks and the chain did, in order

class RecordingView : public qvView {
public:
    RecordingView(qvView* parent, const char* name, int l = 0, int t = 0, int r = 0, int b = 0)
        : qvView(parent, l, t, r, b, 0), name(name) {}
    // Shows when the application deletes a view: tests create views with new and leave the delete
    // to it.
    ~RecordingView() override { journal.push_back(std::string("delete ") + name); }
    void execute() override { ++executed; }
    int filterEvent(const InputEvent& e) override {
        events.push_back(e);
        return 1;
    }
    void close() override { journal.push_back(std::string("close ") + name); }
    std::string name;
    int executed = 0;
    std::vector<InputEvent> events;
};

class TestApp : public qvSysAppl {
public:
    TestApp() : qvSysAppl("truck.ini", nullptr) {}
    void start(int count, char** args) override {
        ++starts;
        startArgs = count;
        (void)args;
    }
    void keyWhilePaused(int key) override { pausedKeys.push_back(key); }
    void backgroundPass() override { ++backgroundPasses; }
    int starts = 0, startArgs = 0, backgroundPasses = 0;
    std::vector<int> pausedKeys;
};

// USB HID usage numbers.
constexpr int kScanA = 4, kScanF4 = 61, kScanPause = 72, kScanLeftAlt = 226;

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // The tests share one settings file name, so cached contents from an earlier one could
        // otherwise be served again.
        profileFlushCache();
        clearInputEvents();
        clearQuitMessage();
        journal.clear();
    }
    void TearDown() override {
        // Goes before the hooks are replaced, so that whatever it calls on its way out still finds
        // those the test installed.
        app.reset();
        installSoundDeviceHooks(SoundDeviceHooks{});
        clearQuitMessage();
    }
    // A windowed program without DirectDraw: frames in memory, no GL needed.
    void startApp(const std::string& extra = "") {
        // Extra text lands in the [ENV] section unless it opens one of its own. The cache is not
        // flushed here, so a test that starts twice has to do that itself.
        dir.write("truck.ini", "[ENV]\nfullscreen=off\nd3d=off\n" + extra);
        app = std::make_unique<TestApp>();
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_EQ(app->InitInstance(), 1);
        ASSERT_NE(app->baseView, nullptr);
        // Start-up moved the pointer to the middle; that move is not the test's.
        pumpMessages();
        clearInputEvents();
    }
    Window& window() { return *app->mainWindow->window(); }
    // Pumping comes first, so injected events are in the ring by the time OnIdle() hands them out.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pumpMessages();
            app->OnIdle(i);
        }
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    std::unique_ptr<TestApp> app;
};

TEST_F(AppFixture, MissingOrDamagedSettingsGiveTheDefaults) {
    for (const char* contents : {static_cast<const char*>(nullptr), "\x01\xff[ENV\n=\n\n\xfe garbage", ""}) {
        // The null case writes nothing and therefore has to come first, while the folder holds no
        // settings file.
        if (contents) dir.write("truck.ini", contents);
        profileFlushCache();
        TestApp a;
        EXPECT_EQ(a.width, 640);
        EXPECT_EQ(a.height, 480);
        EXPECT_EQ(a.bytesPerPixel, 2);
        EXPECT_EQ(a.displayFlags, 0x7E00u);  // full screen, 3-D, z-buffer
        EXPECT_EQ(a.soundFlag, 0);
        EXPECT_EQ(a.midiFlag, 0);
        EXPECT_EQ(a.language, 1);
        EXPECT_EQ(a.cursorSize, 7);
        EXPECT_EQ(a.appFlags, 0);
        // A null folder stands for the current one.
        EXPECT_STREQ(a.settingsPath(), ".\\truck.ini");
    }
}

TEST_F(AppFixture, SettingsTable) {
    // A missing key keeps its default, so fullscreen=off alone only clears 0x2400 from 0x7E00,
    // giving 0x5A00. An unknown word is not the same as a missing key: with "On" and "OFF" the
    // flags end at 0x4000, not at the default.
    struct Case {
        const char* ini;
        uint32_t flags;
        int cursor, language, appFlags;
    } cases[] = {
        {"[ENV]\nfullscreen=off\n", 0x5A00, 7, 1, 0},
        {"[ENV]\nfullscreen=on\nd3d=on\n", 0x7E00, 7, 1, 0},
        {"[ENV]\nfullscreen=off\nd3d=off\n[RENDER]\nzbuf=off\n", 0, 7, 1, 0},
        {"[ENV]\nxres=800\nlangv=eng\n[RENDER]\nstatistic=full\n", 0x7E00, 8, 0, 0x30000000},
        {"[ENV]\nxres=320\nlangv=ger\nbordin=on\n[RENDER]\nstatistic=on\n", 0x7E00, 3, 2, 0x20000002},
        {"[ENV]\nfullscreen=On\nd3d=OFF\n", 0x4000, 7, 1, 0},  // words compare exactly
    };
    // One unusable size brings back 640 by 480, and the cursor size follows the corrected width.
    // 2147483647 is the largest 32-bit int, so arithmetic on it before the range check could
    // overflow.
    for (const char* size :
         {"xres=0\n", "xres=-640\n", "yres=0\n", "xres=100000\nyres=100000\n", "xres=2147483647\n"}) {
        dir.write("truck.ini", std::string("[ENV]\n") + size);
        profileFlushCache();
        TestApp a;
        EXPECT_EQ(a.width, 640) << size;
        EXPECT_EQ(a.height, 480) << size;
        EXPECT_EQ(a.cursorSize, 7) << size;
    }
    for (const Case& c : cases) {
        dir.write("truck.ini", c.ini);
        profileFlushCache();
        TestApp a;
        EXPECT_EQ(a.displayFlags, c.flags) << c.ini;
        EXPECT_EQ(a.cursorSize, c.cursor) << c.ini;
        EXPECT_EQ(a.language, c.language) << c.ini;
        EXPECT_EQ(a.appFlags, c.appFlags) << c.ini;
    }
}

TEST(FolderOf, CutsAtTheLastSeparator) {
    EXPECT_STREQ(folderOf("C:\\game\\rovan.exe"), "C:\\game");
    // A drive's colon ends the folder too, but stays in it. A separator at the very start is also
    // kept, since cutting it would turn the root into an empty path.
    EXPECT_STREQ(folderOf("C:rovan.exe"), "C:");
    EXPECT_STREQ(folderOf("\\rovan.exe"), "\\");
    EXPECT_STREQ(folderOf("/opt/game/rovan"), "/opt/game");
    EXPECT_STREQ(folderOf("rovan"), ".");
    EXPECT_STREQ(folderOf(std::string(400, 'x').c_str()), ".");
}

TEST_F(AppFixture, SettingsFolderFromTheFirstArgument) {
    char program[] = "/opt/game/rovan";
    char data[] = "/data/world/save";
    char* withArg[] = {program, data};
    setProcessCommandLine(2, withArg);
    // "__argv1" is not taken as a folder name: it selects the folder of the first argument, so
    // "save" is cut off. Without an argument the program's own folder is used, and other text such
    // as "cfg" is used as it stands.
    EXPECT_STREQ(qvSysAppl("truck.ini", "__argv1").settingsPath(), "/data/world\\truck.ini");
    setProcessCommandLine(1, withArg);
    EXPECT_STREQ(qvSysAppl("truck.ini", "__argv1").settingsPath(), "/opt/game\\truck.ini");
    EXPECT_STREQ(qvSysAppl("truck.ini", "cfg").settingsPath(), "cfg\\truck.ini");
    // The command line is shared by the whole process and must not carry over into later tests.
    setProcessCommandLine(0, nullptr);
}

TEST_F(AppFixture, FramesRunTheShownViewsAndDeleteThroughTheRing) {
    startApp();
    EXPECT_EQ(app->starts, 1);
    EXPECT_EQ(app->runningFlag, 1);
    EXPECT_EQ(presentationKind(), 0);
    auto* a = new RecordingView(app->baseView, "a");
    auto* b = new RecordingView(app->baseView, "b");
    auto* c = new RecordingView(app->baseView, "c");
    for (qvView* v : {static_cast<qvView*>(a), static_cast<qvView*>(b), static_cast<qvView*>(c)})
        app->addView(v);
    // A deactivated view stays in the list but is passed over when the frame runs, which is why b
    // is still the tail after a and c are gone.
    b->deactivate();
    frames(3);
    EXPECT_EQ(a->executed, 3);
    EXPECT_EQ(b->executed, 0);
    EXPECT_EQ(app->backgroundPasses, 3);
    // Queued views run to the end of their frame and go in queue order.
    app->deleteViewLater(c);
    app->deleteViewLater(a);
    EXPECT_TRUE(journal.empty());
    frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"delete c", "delete a"}));
    EXPECT_EQ(app->viewHead, app->baseView);
    EXPECT_EQ(app->viewTail, b);

    // A full ring (9 waiting) ignores the tenth request.
    std::vector<RecordingView*> many;
    for (int i = 0; i < 10; ++i) {
        many.push_back(new RecordingView(app->baseView, "m"));
        app->addView(many.back());
    }
    for (RecordingView* v : many) app->deleteViewLater(v);
    journal.clear();
    frames(1);
    EXPECT_EQ(journal.size(), 9u);
    // Nine requests were accepted and the tenth was dropped without any sign, so the last view
    // stays in the list, still runs, and has to be removed by hand.
    EXPECT_EQ(app->viewTail, many.back());
    EXPECT_EQ(many.back()->executed, 1);
    app->removeView(many.back());
    app->removeView(b);
    EXPECT_EQ(app->viewHead, app->baseView);
    EXPECT_EQ(app->viewTail, app->baseView);
}

TEST_F(AppFixture, TheDeletionRingDeletesEachViewOnce) {
    startApp();
    auto* a = new RecordingView(app->baseView, "a");
    auto* b = new RecordingView(app->baseView, "b");
    app->addView(a);
    app->addView(b);
    // Queued twice, then one of them removed at once before the frame ends.
    app->deleteViewLater(a);
    app->deleteViewLater(a);
    app->deleteViewLater(b);
    // Deletes b at once. Its waiting request has to go with it, or the end of the frame would
    // delete the same object a second time.
    app->removeView(b);
    EXPECT_EQ(journal, (std::vector<std::string>{"delete b"}));
    // The second frame would bring to light a leftover entry for a, which was queued twice.
    frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"delete b", "delete a"}));
    EXPECT_EQ(app->viewTail, app->baseView);
}

TEST_F(AppFixture, InputReachesTheActiveViewInOrder) {
    startApp();
    auto* panel = new RecordingView(app->baseView, "panel", 100, 100, 199, 149);
    auto* main = new RecordingView(app->baseView, "main");
    app->addView(main);
    app->addView(panel);
    // Keys follow the active view, so main is activated explicitly after panel was added.
    main->activate();
    EXPECT_EQ(app->activeView, main);
    window().injectKey(kScanA, true);
    window().injectText("a");
    window().injectKey(kScanA, false);
    window().injectMouseMove(120, 110);  // over the panel: it takes the pointer
    // (10, 10) lies outside the panel, so the press goes to main, and the cursor position ends
    // there as well.
    window().injectMouseButton(1, true, 10, 10);
    frames(1);
    ASSERT_EQ(main->events.size(), 4u);
    EXPECT_EQ(main->events[0].message, kWmKeyDown);
    EXPECT_EQ(main->events[0].key, kVkA);
    EXPECT_EQ(main->events[1].message, kWmChar);
    EXPECT_EQ(main->events[1].key, 'a');
    EXPECT_EQ(main->events[2].message, kWmKeyUp);
    EXPECT_EQ(main->events[3].message, kWmLButtonDown);
    EXPECT_EQ(main->events[3].x, 10);
    ASSERT_EQ(panel->events.size(), 1u);
    EXPECT_EQ(panel->events[0].message, kWmMouseMove);
    // 120 - 100 = 20 across and 110 - 100 = 10 down, from the panel's corner at (100, 100).
    EXPECT_EQ(panel->events[0].x, 20);  // in the panel's own coordinates
    EXPECT_EQ(panel->events[0].y, 10);
    EXPECT_EQ(app->cursorX, 10);
}

TEST_F(AppFixture, PauseStopsTheViewsAndKeysGoToThePauseHandler) {
    startApp();
    auto* main = new RecordingView(app->baseView, "main");
    app->setMainView(main);
    window().injectKey(kScanPause, true);
    window().injectKey(kScanPause, false);
    frames(1);
    EXPECT_EQ(app->pauseFlag, 1);
    EXPECT_GT(app->pauseTime, 0);
    // Remembered instead of assumed: what matters is that the count stands still from here on, not
    // whether the frame that began the pause still ran the view.
    const int executed = main->executed;
    window().injectKey(kScanA, true);
    frames(2);
    EXPECT_EQ(main->executed, executed);
    // One entry after two frames: a key is taken out of the ring when it is handed over.
    EXPECT_EQ(app->pausedKeys, std::vector<int>{static_cast<int>(kVkA)});
    EXPECT_TRUE(main->events.empty());  // nothing reaches the views while paused
    window().injectKey(kScanPause, true);
    frames(1);  // the pause ends after this frame's views
    EXPECT_EQ(app->pauseFlag, 0);
    EXPECT_EQ(main->executed, executed);
    frames(1);
    EXPECT_EQ(main->executed, executed + 1);
}

TEST_F(AppFixture, JoystickPointerLeavesTheEventsWaiting) {
    startApp("mouse=joystick\n");
    auto* main = new RecordingView(app->baseView, "main");
    app->setMainView(main);
    window().injectKey(kScanA, true);
    frames(1);
    EXPECT_TRUE(main->events.empty());
    InputEvent e;
    // 0 means that an event was fetched, 1 that the ring was empty. The key is still here because
    // the frame did not read the ring.
    EXPECT_EQ(getInputEvent(&e), 0);
    EXPECT_EQ(e.key, kVkA);
}

TEST(InputRing, HoldsNinetyNine) {
    clearInputEvents();
    for (int i = 0; i < 99; ++i) {
        InputEvent e;
        e.key = static_cast<uint16_t>(i);
        EXPECT_EQ(putInputEvent(e), 0);
    }
    // The hundredth event is refused with 1 and overwrites nothing: the 99 before it come out
    // complete and in order.
    EXPECT_EQ(putInputEvent(InputEvent{}), 1);
    InputEvent e;
    for (int i = 0; i < 99; ++i) {
        ASSERT_EQ(getInputEvent(&e), 0);
        EXPECT_EQ(e.key, i);
    }
    EXPECT_EQ(getInputEvent(&e), 1);
}

TEST_F(AppFixture, ResizingTheWindowRequestsANewSizeForTheNextFrame) {
    startApp();
    auto* full = new RecordingView(app->baseView, "full");
    app->addView(full);
    struct Case {
        // The expected widths are the nearest multiples of four: 1023 goes up to 1024, 1021 down
        // to 1020, and 800 stays. The height is expected as injected.
        int w, h, expect;
    } cases[] = {{1023, 768, 1024}, {1021, 700, 1020}, {800, 600, 800}};
    for (const Case& c : cases) {
        window().injectResize(c.w, c.h);
        frames(1);
        EXPECT_EQ(app->width, c.expect);
        EXPECT_EQ(app->height, c.h);
        EXPECT_EQ(app->baseView->width(), c.expect);
        // This view was created with all-zero coordinates and takes its width from the base view,
        // also after a resize.
        EXPECT_EQ(full->width(), c.expect);
    }
}

TEST_F(AppFixture, StretchesOutsideTheUsableRangeFallBackToOne) {
    // Each axis is judged on its own: 17 falls back to 1 while 16 is kept, and 10000 * 2 is
    // refused while the default height of 480 * 2 passes. Zero and negative factors become 1
    // without a warning. 800 * 3000000 is 2400000000, more than a 32-bit int holds, so the check
    // cannot rest on a plain int product.
    struct Case {
        const char* ini;
        int x, y;
        bool warned;
    } cases[] = {
        {"xres=800\nyres=600\nxstretch=3000000\nystretch=3000000\n", 1, 1, true},
        {"xstretch=2000000000\nystretch=2000000000\n", 1, 1, true},
        {"xstretch=17\nystretch=16\n", 1, 16, true},
        {"xres=10000\nxstretch=2\nystretch=2\n", 1, 2, true},
        {"xstretch=2\nystretch=3\n", 2, 3, false},
        {"xstretch=-4\nystretch=0\n", 1, 1, false},
    };
    for (const Case& c : cases) {
        app.reset();
        // Otherwise a warning from an earlier case would be found again below.
        std::remove("warn.log");
        profileFlushCache();
        startApp(c.ini);
        EXPECT_EQ(displayStretchX(), c.x) << c.ini;
        EXPECT_EQ(displayStretchY(), c.y) << c.ini;
        EXPECT_EQ(dir.read("warn.log").find("stretch") != std::string::npos, c.warned) << c.ini;
        EXPECT_EQ(app->baseView->width(), app->width * c.x) << c.ini;
    }
}

TEST_F(AppFixture, AltF4QuitsAndTheChainReleasesSoundThenVideo) {
    SoundDeviceHooks hooks;
    // A null result counts as success: soundFlag is still 1 after start-up.
    hooks.open = []() -> const char* {
        journal.push_back("open");
        return nullptr;
    };
    hooks.setMasterVolume = [](float v) {
        journal.push_back(v == 0.0f ? "volume 0" : "volume");
        return 1.0f;
    };
    hooks.shutdown = []() { journal.push_back("shutdown"); };
    hooks.close = []() {
        // Records whether DirectDraw or the display window still exists at this moment, which
        // proves that sound is closed before video.
        journal.push_back(ddraw7 || displayWindow() ? "close (video still there)" : "close");
    };
    installSoundDeviceHooks(hooks);
    startApp("sound=on\n");
    EXPECT_EQ(app->soundFlag, 1);
    auto* main = new RecordingView(app->baseView, "main");
    app->setMainView(main);
    window().injectKey(kScanLeftAlt, true, true);
    window().injectKey(kScanF4, true, true);
    frames(1);
    EXPECT_EQ(app->quitFlag, 1);
    EXPECT_TRUE(window().destroyed());
    EXPECT_TRUE(quitPosted());
    // The views go first, each closed before it is deleted; then the chain mutes, shuts down and
    // closes the sound. Every entry appears once, so no step is run twice.
    EXPECT_EQ(journal, (std::vector<std::string>{"open", "close main", "delete main", "volume 0", "shutdown",
                                                 "close (video still there)"}));
    EXPECT_EQ(releaseStepCount(), 0);
    EXPECT_EQ(app->baseView, nullptr);
}

TEST_F(AppFixture, SoundThatCannotOpenIsSwitchedOff) {
    startApp("sound=on\n");  // no sound layer installed
    // A failed sound start does not stop the program: startApp() has already checked that
    // InitInstance() returned 1, and a frame still runs.
    EXPECT_EQ(app->soundFlag, 0);
    frames(1);
}

TEST_F(AppFixture, AltF4WorksWhilePausedAndTheLoopEnds) {
    dir.write("truck.ini", "[ENV]\nfullscreen=off\nd3d=off\n");
    // run() returns when the loop ends, so the keys that end it have to be injected from within,
    // before the first frame. No Alt key is pressed here: the third argument is enough for F4 to
    // count as Alt+F4.
    struct QuitOnStart : TestApp {
        void start(int, char**) override {
            Window* w = mainWindow->window();
            w->injectKey(kScanPause, true);
            w->injectKey(kScanF4, true, true);
        }
    };
    QuitOnStart a;
    EXPECT_EQ(a.run(), 0);
    // Quitting does not lift the pause; both flags are set at the end.
    EXPECT_EQ(a.pauseFlag, 1);
    EXPECT_EQ(a.quitFlag, 1);
}

TEST_F(AppFixture, ClosingTheWindowEndsTheProgram) {
    startApp();
    window().injectClose();
    // No frame follows: the close message alone destroys the window, sets the flags and posts the
    // quit.
    pumpMessages();
    EXPECT_TRUE(window().destroyed());
    EXPECT_EQ(app->quitFlag, 1);
    EXPECT_EQ(app->runningFlag, 0);
    EXPECT_TRUE(quitPosted());
}

TEST(AppDeathTest, NoModeAtAllIsFatal) {
    // The dummy driver has no 3-D device: the configured mode and the
    // full-screen 3-D fallback both fail. The folder belongs to this
    // process: the ended one never removes it.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    // Runs in a child process. No settings file is written, so the defaults ask for full screen
    // with 3-D, and the driver is set here because this test does not use the fixture.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            TestApp a;
            a.InitInstance();
        },
        ::testing::ExitedWithCode(kFatalExitCode), "");
}

}  // namespace
