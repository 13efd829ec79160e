// The start light: the deciding station's countdown frame by frame on the
// world's clock, a client showing what it receives, the light that only
// releases when the viewer does not wait for it, a second countdown, and the
// creation record the deciding station sends.
#include "vehicles/traffic/start_light.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/name_table.h"
#include "net/event_packet.h"
#include "render/group_nodes.h"
#include "testkit/recording_vehicle_game_link.h"
#include "testkit/world_object_message_writer.h"
#include "vehicles/tests/vehicle_world.h"

namespace {

constexpr double kFrame = 0.02;

class CountingLight : public _Traffic_Light {
public:
    using _Traffic_Light::_Traffic_Light;
    int loops = 0;
    int tones = 0;

protected:
    void loopAlarm() override { ++loops; }
    void playAlarmOnce() override { ++tones; }
};

class StartLight : public vehicletest::VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        scene.world.frameStep = kFrame;
        scene.world.totalTime = 50;
        for (qvCaseNode* n : {&red, &green}) n->setListCount(2);
        NameTable::define("RedSvetKey", &red);
        NameTable::define("GreenSvetKey", &green);
        truck = onModel(types.lorry);
        link.followed = truck;
        link.viewer = true;
        link.startFlag = true;
    }
    void TearDown() override {
        scene.world.taskManager().releaseAll();
        VehicleWorld::TearDown();
    }
    uint8_t drive() const { return truck->physicalModel()->cmd.driverMode; }
    // The frame: the clock moves on, then the due tasks run.
    void frame() {
        scene.world.totalTime += kFrame;
        scene.world.taskManager().tick();
    }
    double now() const { return scene.world.totalTime; }
    // 'R' red lit, 'G' green lit, '.' both dark.
    char shown() const {
        if (red.index == 1 && green.index == 0) return 'R';
        if (red.index == 0 && green.index == 1) return 'G';
        return red.index == 0 && green.index == 0 ? '.' : '?';
    }
    CountingLight* master() {
        auto* light = new CountingLight(&scene.world);
        scene.world.taskManager().add(light);
        light->ownRoom = 1;
        return light;
    }

    testkit::RecordingVehicleGameLink link;
    qvCaseNode red{"RedSvetKey"}, green{"GreenSvetKey"};
    _Vehicle* truck = nullptr;
};

// Whether t (seconds after the restart) lies in one of the three beeps,
// give or take a frame at the edges.
bool inBeep(double t) {
    for (double start : {2.0 + 2.0 / 3.0, 3.0 + 2.0 / 3.0, 4.0 + 2.0 / 3.0})
        if (t > start - 0.01 - kFrame && t < start + 1.0 / 3.0 + kFrame) return true;
    return false;
}

TEST_F(StartLight, DemoHoldsTheTruckUntilTheFirstFrameAfterFiveAndAHalfSeconds) {
    CountingLight* light = master();
    EXPECT_EQ(light->master, 1);
    EXPECT_EQ(drive(), 0);  // held from the start
    EXPECT_EQ(shown(), 'R');
    light->restart();
    const double T = now();

    int beepFrames[3] = {};
    int frames = 0;
    while (now() < T + 11) {
        const int loopsBefore = light->loops;
        frame();
        ++frames;
        const double t = now() - T;
        SCOPED_TRACE(t);
        if (light->loops > loopsBefore) {
            EXPECT_TRUE(inBeep(t));
            EXPECT_EQ(shown(), '.');
            ++beepFrames[t < 3.2 ? 0 : t < 4.2 ? 1 : 2];
        }
        if (t < 2.0 - 1e-6) {
            EXPECT_EQ(shown(), 'R');
        } else if (t < 5.5 + 1e-6) {
            EXPECT_EQ(shown(), '.');
            EXPECT_EQ(drive(), 0);
            EXPECT_EQ(link.greens, 0);
        } else {
            EXPECT_EQ(shown(), 'G');
            EXPECT_EQ(drive(), 2);
            EXPECT_EQ(link.greens, 1);
            EXPECT_EQ(light->tones, 1);
        }
        if (t > 10.5 + 2 * kFrame) {
            EXPECT_EQ(light->pendingActivations(), 0);
        }
    }
    for (int b : beepFrames) EXPECT_GE(b, 15);  // a third of a second at 50 frames a second
    EXPECT_EQ(light->state, kStartLightFinished);
    EXPECT_EQ(light->phase, kStartLightDone);
    EXPECT_EQ(shown(), 'G');
    EXPECT_GT(frames, 500);
}

TEST_F(StartLight, ARestartAfterTheFinishCountsDownAgain) {
    CountingLight* light = master();
    light->restart();
    for (double end = now() + 11; now() < end;) frame();
    ASSERT_EQ(light->state, kStartLightFinished);
    truck->physicalModel()->cmd.driverMode = 0;

    light->restart();
    const double T = now();
    frame();
    frame();  // the restart's run is due a frame later
    EXPECT_EQ(shown(), 'R');
    while (now() < T + 5.4) frame();
    EXPECT_EQ(shown(), '.');
    EXPECT_EQ(link.greens, 1);
    while (now() < T + 5.6) frame();
    EXPECT_EQ(shown(), 'G');
    EXPECT_EQ(link.greens, 2);
    EXPECT_EQ(drive(), 2);
}

TEST_F(StartLight, AClientShowsWhatItReceives) {
    link.role = 2;
    auto* light = new CountingLight(&scene.world, 7010);
    scene.world.taskManager().add(light);
    light->ownRoom = 1;
    EXPECT_EQ(light->master, 0);
    ASSERT_NE(scene.world.replicas.find(7010), nullptr);
    light->restart();

    struct Step {
        int32_t received;
        char shown;
        int loops, tones, greens;
    };
    // Two frames a step: a beep keeps the alarm going in both.
    const Step steps[] = {
        {1, 'R', 0, 0, 0}, {0, '.', 0, 0, 0}, {2, '.', 2, 0, 0},
        {2, '.', 4, 0, 0}, {7, '.', 4, 0, 0},  // no such state: dark, silent
        {3, 'G', 4, 1, 1}, {3, 'G', 4, 1, 1}, {-1, 'G', 4, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.received);
        light->state = s.received;
        frame();
        frame();  // the clock alone changes nothing on a client
        EXPECT_EQ(light->state, s.received);
        EXPECT_EQ(shown(), s.shown);
        EXPECT_EQ(light->loops, s.loops);
        EXPECT_EQ(light->tones, s.tones);
        EXPECT_EQ(link.greens, s.greens);
        EXPECT_EQ(light->phase, kStartLightWaiting);
    }
    EXPECT_EQ(light->pendingActivations(), 0);  // finished: the task stopped
}

TEST_F(StartLight, WithoutTheViewersFlagTheFirstRunReleasesAndStops) {
    link.startFlag = false;
    CountingLight* light = master();
    EXPECT_EQ(drive(), 2);
    truck->physicalModel()->cmd.driverMode = 0;
    light->restart();
    frame();
    frame();
    EXPECT_EQ(drive(), 2);
    EXPECT_EQ(link.greens, 1);
    EXPECT_EQ(shown(), 'R');
    EXPECT_EQ(light->pendingActivations(), 0);
    frame();
    EXPECT_EQ(link.greens, 1);

    // Without a viewer nothing happens at all.
    link.viewer = false;
    light->restart();
    frame();
    frame();
    EXPECT_EQ(link.greens, 1);
    EXPECT_EQ(light->pendingActivations(), 0);
}

TEST_F(StartLight, TheDecidingStationSendsTheCreationRecord) {
    ASSERT_TRUE(scene.world.history.openForRecording("light.tr"));
    CountingLight* light = master();
    scene.world.history.closeHistory();
    EXPECT_GE(light->netId, qvNetWorld::kFirstId);

    std::ifstream in("light.tr", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<uint8_t> expected = testkit::startLightMessage(light->netId);
    bool found = false;
    for (size_t at = 0; at + expected.size() <= file.size() && !found; ++at)
        found = std::equal(expected.begin(), expected.end(), file.begin() + static_cast<long>(at));
    EXPECT_TRUE(found);
    uint8_t bytes[250];
    encodeStartLightRecord(light->netId, bytes);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes));
}

}  // namespace
