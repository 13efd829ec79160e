// The in-game action monitor: the cockpit view's width, headlights, panels
// on the network worlds, the other players' service, the sea, the weather
// record, the height band, photos and the end of a replay.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/ini.h"
#include "engine/task_manager.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/recording_monitor_link.h"
#include "testkit/temp_dir.h"
#include "viewer/input_config.h"
#include "viewer/input_state.h"
#include "viewer/rear_mirror.h"
#include "viewer/tvcamera_monitor.h"
#include "viewer/viewer.h"

namespace {

// The monitor on its own clock, in a world room with a sea, at half past
// one in the afternoon of weather preset 3.
class RecordingMonitorLink : public testkit::RecordingMonitorLink {
public:
    RecordingMonitorLink() {
        ownClock = true;
        worldRoomOwner = true;
        seaTask = true;
        hour = 13.5f;
        dayPhase = 3.14159265f;
        preset = 3;
    }
};

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetInputConfigs();
        inputState = InputState();
        selectInputDevice(0);
        setMonitorLink(&link);
        lastCameraModule = nullptr;
        roomSwitchFrame = -1;
        storedXPyramid() = -1;
        viewer = std::make_unique<_Viewer>();
        theViewer = viewer.get();
    }
    void TearDown() override {
        theViewer = nullptr;
        viewer.reset();
        setMonitorLink(nullptr);
        storedXPyramid() = -1;
        lastCameraModule = nullptr;
        resetInputConfigs();
        inputState = InputState();
    }
    void hold(int action, uint8_t state = 1) {
        inputState.controls[currentInputConfig.primary[action]].down = state;
    }
    void run(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            monitor.run();
            ++link.frame;
            link.time += link.dt;
        }
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    RecordingMonitorLink link;
    std::unique_ptr<_Viewer> viewer;
    tvcameramonitor monitor;
};

TEST_F(MonitorTest, HoldingNearNarrowsTheViewToItsLimitInTwoSeconds) {
    hold(VVK_CAM_NEAR);
    run(60);
    EXPECT_NEAR(storedXPyramid(), 1.4, 1e-6);
    EXPECT_NEAR(readIniDouble("EFFECTS", "xpyramid", 0, ".\\truck.ini"), 1.4, 1e-6);
    run(60);
    EXPECT_NEAR(storedXPyramid(), 1.2, 1e-6);
    run(30);
    EXPECT_EQ(storedXPyramid(), 1.2);
    EXPECT_NEAR(readIniDouble("EFFECTS", "xpyramid", 0, ".\\truck.ini"), 1.2, 1e-6);
    // Far widens to 2.0 at most; outside the cockpit neither acts.
    hold(VVK_CAM_NEAR, 0);
    hold(VVK_CAM_FAR);
    run(300);
    EXPECT_EQ(storedXPyramid(), 2.0);
    viewer->outside_mode = 1;
    hold(VVK_CAM_FAR, 0);
    hold(VVK_CAM_NEAR);
    run(10);
    EXPECT_EQ(storedXPyramid(), 2.0);
}

TEST(MonitorRulesTest, HeadlightsWithAndWithoutCtrl) {
    struct Case {
        int from;
        bool beams, ctrl;
        int to;
    } const cases[] = {
        {0, true, true, 2},  {2, true, true, 1},  {1, true, true, 2},  {2, true, false, 0},
        {0, true, false, 1}, {1, true, false, 0}, {2, false, true, 2}, {1, false, false, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(nextHeadlightMode(c.from, c.beams, c.ctrl), c.to) << c.from;
}

TEST_F(MonitorTest, MapAndScoreOnANetworkGamesWorlds) {
    struct Case {
        int role, kind;
        int mapMode, score;
    } const cases[] = {{0, 0, 1, 1}, {1, 2, 0, 1}, {1, 1, 1, 0}, {2, 0, 1, 0}};
    for (const Case& c : cases) {
        link.role = c.role;
        link.worldKind = c.kind;
        link.mapMode = link.scorePanelOn = 0;
        hold(VVK_MAP);
        run();
        hold(VVK_MAP, 0);
        EXPECT_EQ(link.mapMode, c.mapMode) << c.role << " " << c.kind;
        hold(VVK_SCORE);
        run();
        hold(VVK_SCORE, 0);
        EXPECT_EQ(link.scorePanelOn, c.score) << c.role << " " << c.kind;
    }
    // The map cycles 0, 1, 2, 0; a replay opens nothing.
    link.role = 0;
    link.mapMode = 0;
    for (int want : {1, 2, 0}) {
        hold(VVK_MAP);
        run();
        EXPECT_EQ(link.mapMode, want);
    }
    link.recording = 2;
    run();
    EXPECT_EQ(link.mapMode, 0);
}

TEST_F(MonitorTest, OtherPlayersAreServedOnlyInTheSecondAfterEachMinute) {
    struct Case {
        double time;
        bool served;
    } const cases[] = {{59.99, false}, {60.0, true},  {60.5, true},
                       {60.99, true},  {61.0, false}, {120.2, true}};
    for (const Case& c : cases) {
        link.time = c.time;
        link.serviced = 0;
        monitor.run();
        EXPECT_EQ(link.serviced == 1, c.served) << c.time;
    }
}

TEST_F(MonitorTest, TheSeaFollowsTheCamerasModule) {
    const std::string tr = "tr", be = "be", bf = "bf", aa = "aa";
    struct Step {
        const std::string* module;
        std::vector<std::string> sea;
    } const steps[] = {
        {&tr, {"off1"}},           // the first decision: disabled, first time
        {&be, {"mat be", "on0"}},  // into the sea
        {&be, {}},                 // the same module: nothing
        {&bf, {"mat bf"}},         // sea to sea: materials only
        {&aa, {"off0"}},           // out of the sea
    };
    for (const Step& s : steps) {
        link.sea.clear();
        link.module = s.module;
        run();
        EXPECT_EQ(link.sea, s.sea) << *s.module;
    }
    EXPECT_EQ(seaTransition("", false, "be"), 3);
}

TEST_F(MonitorTest, WeatherRecordForRecordingsAndGuests) {
    run();
    EXPECT_EQ(link.sentId, 0);
    link.recording = 1;
    run();
    EXPECT_EQ(link.sentId, kWeatherRecordId);
    // 13.5, π over 2π and 3, each four bytes little-endian.
    ASSERT_EQ(link.sent.size(), 12u);
    EXPECT_EQ(std::vector<uint8_t>(link.sent.begin(), link.sent.begin() + 4),
              (std::vector<uint8_t>{0x00, 0x00, 0x58, 0x41}));
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(link.sent[4 + i]) << (8 * i);
    float phase;
    std::memcpy(&phase, &bits, 4);
    EXPECT_NEAR(phase, 0.5f, 1e-6);
    EXPECT_EQ(std::vector<uint8_t>(link.sent.begin() + 8, link.sent.end()),
              (std::vector<uint8_t>{3, 0, 0, 0}));
    link.recording = 0;
    link.role = 1;
    link.sentId = 0;
    run();
    EXPECT_EQ(link.sentId, kWeatherRecordId);
}

TEST(MonitorRulesTest, HeightBand) {
    struct Case {
        float z, factor;
    } const cases[] = {{0, 1}, {469.99f, 1}, {470, 1}, {472.5f, 0.5f}, {474, 0.2f}, {475, 0}, {900, 0}};
    for (const Case& c : cases) EXPECT_NEAR(heightFactor(c.z), c.factor, 1e-4) << c.z;
}

TEST(MonitorRulesTest, ReplayEnds) {
    struct Case {
        double speed;
        int frame, frames;
        bool ends, restart;
    } const cases[] = {
        {2.0, 100, 106, false, false},                                // c = f + 6
        {2.0, 101, 106, true, true},                                  // fewer than 6 frames left
        {-0.5, 5, 1000, false, false}, {-0.5, 4, 1000, true, false},  // backwards it stops at frame 4
        {0.0, 4, 5, false, false},                                    // paused
    };
    for (const Case& c : cases) {
        bool restart = true;
        EXPECT_EQ(replayEnds(c.speed, c.frame, c.frames, &restart), c.ends) << c.speed << " " << c.frame;
        EXPECT_EQ(restart, c.restart) << c.speed << " " << c.frame;
    }
}

TEST(MonitorPhotoTest, NumbersContinueAfterTheHighestPhoto) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("screenshots/ddphoto0003.bmp", "x");
    dir.write("screenshots/DDPHOTO0010.BMP", "x");
    dir.write("screenshots/ddphoto00x1.bmp", "x");  // not a number
    dir.write("screenshots/ddphoto99.bmp", "x");
    platform::noteFileSystemChange();
    EXPECT_EQ(nextPhotoNumber(".\\screenshots"), 11);
    RearMirror mirror;
    takePhoto(mirror);
    EXPECT_EQ(mirror.photoCount, 12);
    EXPECT_TRUE(platform::fileExists(".\\screenshots\\ddphoto0011.bmp"));
    // A name that cannot be opened for writing is skipped; the count moves on.
    platform::makeDirectory(".\\screenshots\\ddphoto0012.bmp");
    takePhoto(mirror);
    EXPECT_EQ(mirror.photoCount, 13);
    takePhoto(mirror);
    EXPECT_TRUE(platform::fileExists(".\\screenshots\\ddphoto0013.bmp"));
    EXPECT_EQ(nextPhotoNumber(".\\nowhere"), 0);
}

TEST_F(MonitorTest, HeightFactorAndTheSeaSoundFade) {
    link.seaSoundLevel = 1;
    run(10);
    EXPECT_NEAR(link.seaSoundLevel, std::pow(0.97, 10), 1e-5);
    EXPECT_EQ(link.height, -1);  // no vehicle: no height
}

}  // namespace

namespace {

TEST_F(MonitorTest, WeatherTwoFramesAfterARoomSwitch) {
    const std::string db = "db", da = "da", tr = "tr";
    struct Case {
        const std::string* module;
        std::vector<std::string> weather;
        int mountains;
    } const cases[] = {
        {&db, {"0/1", "5/0"}, 1},
        {&da, {"0/1", "7/0"}, 0},
        {&tr, {"0/1"}, 0},
    };
    for (const Case& c : cases) {
        link.module = c.module;
        link.weather.clear();
        link.mountains = -1;
        roomSwitchFrame = link.frame;
        run(2);  // the switch's frame and the next: nothing yet
        EXPECT_TRUE(link.weather.empty()) << *c.module;
        run();
        EXPECT_EQ(link.weather, c.weather) << *c.module;
        EXPECT_EQ(link.mountains, c.mountains) << *c.module;
        EXPECT_EQ(roomSwitchFrame, -1);
    }
    // A loader that does not finish is waited for 30 s, with a warning.
    link.busy = link.stuck = true;
    roomSwitchFrame = link.frame - 2;
    run();
    EXPECT_EQ(link.waited, 30.0);
    EXPECT_NE(dir.read("warn.log").find("did not finish in 30 s"), std::string::npos);
    EXPECT_EQ(roomSwitchFrame, -1);
}

}  // namespace

namespace {

// The world's events set the service mark while the truck stands at a
// station; the first frame without it closes the station's screen and the
// state panel.
TEST_F(MonitorTest, TheServiceScreenClosesTheFrameAfterTheMarkGoes) {
    link.serviceShown = true;
    link.statePanelOn = 1;
    link.atServiceMark = 1;
    run();
    EXPECT_EQ(link.atServiceMark, 0);
    EXPECT_EQ(link.serviceClosed, 0);
    EXPECT_EQ(link.statePanelOn, 1);
    link.atServiceMark = 1;  // still at the station
    run();
    EXPECT_EQ(link.serviceClosed, 0);
    run();
    EXPECT_EQ(link.serviceClosed, 1);
    EXPECT_EQ(link.statePanelOn, 0);
    run();  // closed already: nothing more
    EXPECT_EQ(link.serviceClosed, 1);
}

// The sea's sound plays at its level times the daylight's share while the
// level is above 0.01, and fades by 0.97 a frame whether it plays or not.
TEST_F(MonitorTest, TheSeaSoundFollowsItsLevelAndTheDaylight) {
    struct Case {
        float level, light;
        bool hasSound;
        std::vector<float> played;
    } const cases[] = {
        {1.0f, 1.0f, true, {0.9f}}, {1.0f, 0.0f, true, {0.4f}}, {0.5f, 0.5f, true, {0.325f}},
        {0.01f, 1.0f, true, {}},    {1.0f, 1.0f, false, {}},
    };
    for (const Case& c : cases) {
        link.seaSoundLevel = c.level;
        link.light = c.light;
        link.seaSound = c.hasSound;
        link.seaVolumes.clear();
        run();
        ASSERT_EQ(link.seaVolumes.size(), c.played.size()) << c.level << " " << c.light;
        for (size_t i = 0; i < c.played.size(); ++i) EXPECT_NEAR(link.seaVolumes[i], c.played[i], 1e-6f);
        EXPECT_NEAR(link.seaSoundLevel, c.level * 0.97f, 1e-7f);
    }
}

}  // namespace

namespace {

// The width held on a key changes every frame; the settings file on the
// disk gets it when the settings are flushed.
TEST_F(MonitorTest, TheWidthReachesTheSettingsFileWhenTheSettingsAreFlushed) {
    dir.write("truck.ini", "[EFFECTS]\nxpyramid=1.6\n");
    platform::noteFileSystemChange();
    hold(VVK_CAM_NEAR);
    run(120);
    EXPECT_NEAR(readIniDouble("EFFECTS", "xpyramid", 0, ".\\truck.ini"), 1.2, 1e-6);
    EXPECT_EQ(dir.read("truck.ini"), "[EFFECTS]\nxpyramid=1.6\n");
    EXPECT_TRUE(platform::profileFlushWrites());
    EXPECT_EQ(dir.read("truck.ini"), "[EFFECTS]\nxpyramid=1.2\n");
}

}  // namespace
