// Lane keeping by key taps: the truck on the fixture road's long straight
// track at 60 km/h, steered only by taps of the arrow keys (each at most
// 0.3 s long, then released) by a driver who sees what the screen shows of
// the road: how far the truck stands from its lane's middle and how it
// points along the road, each only as finely as a picture tells them. The
// keys reach the viewer as the window's timed key events; at 15 and at 60
// frames a second the truck keeps within its lane's width for 60 s. The
// sample world's own lorry, driven on Ctrl with ↑ and no steering key,
// keeps its heading, and on ↑ alone climbs past 90 km/h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "physics/car_tech.h"
#include "physics/car_v.h"
#include "physics/tech_file.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "testkit/fixture_road.h"
#include "testkit/sim_world.h"
#include "testkit/tech_file_writer.h"
#include "viewer/tests/viewer_world_fixture.h"

namespace {

using testkit::FixtureRoad;

constexpr ControlCode kLeft = 0x25, kRight = 0x27, kUp = 0x26, kCtrl = 0x11;
constexpr float kLaneWidth = 3.5f;
// The track runs toward +y; traffic keeps right, so the lane's middle lies
// half a lane east of the track's centre line.
constexpr float kLaneMiddle = FixtureRoad::track.x + kLaneWidth / 2;
constexpr double kSpeed = 60.0 / 3.6;
constexpr double kHeld = 60.0;
constexpr double kSpeedUpLimit = 90.0;
// The game's default steering sensitivity (the wheel page's 50 %).
constexpr float kDefaultSensitivity = 0.5f;
// How the driver looks and taps.
constexpr double kGlance = 0.4;
constexpr double kOffsetSeen = 0.2;     // metres
constexpr double kHeadingSeen = 0.005;  // radians
constexpr double kHeadingPerMetre = 0.03;
constexpr double kLongestTap = 0.3;
constexpr double kTapPerRadian = 6.0;
constexpr double kShortestTap = 0.03;

double seen(double value, double step) {
    return std::round(value / step) * step;
}

// The viewer's world on the virtual clock, the key events timed on it.
class TimedKeysTest : public viewertest::ViewerWorldTest {
protected:
    void SetUp() override {
        ViewerWorldTest::SetUp();
        platform::setVirtualClock(true);
    }
    void TearDown() override {
        platform::setVirtualClock(false);
        ViewerWorldTest::TearDown();
    }
    // The clock on to `ms` after the run's start, then the key event.
    void keyAt(ControlCode code, bool down, uint64_t ms) {
        clockTo(ms);
        key(code, down);
    }
    void clockTo(uint64_t ms) {
        if (ms > clockMs_) platform::advanceVirtualClock((ms - clockMs_) * 1'000'000);
        clockMs_ = std::max(clockMs_, ms);
    }
    uint64_t clockMs_ = 0;
};

class LaneKeepingTest : public TimedKeysTest, public testing::WithParamInterface<int> {};

TEST_P(LaneKeepingTest, KeyTapsKeepTheTruckInItsLaneAtSixtyKmH) {
    const int fps = GetParam();
    const double step = 1.0 / fps;
    // Set off a little to the right of the lane's middle, pointing a little
    // right of the road's way: the driver must steer back and settle.
    _Vehicle* v = onModel(types.lorry,
                          multiplyMatrix(rotationZ(-0.03f), translationMatrix(kLaneMiddle + 0.8f, 0, 1.2f)));
    drive(v);
    viewer->attach_vehicle(v);
    _Car_V& m = *v->physicalModel();
    m.cmd.steerSpeed = kDefaultSensitivity;
    m.cmd.engineRequest = 1;
    frames(v, 1.0, step);

    double time = 0, atSpeed = -1, nextGlance = 0, worst = 0;
    int taps = 0;
    ControlCode tapKey = 0;
    uint64_t tapEnd = 0;
    bool accelerating = false;
    while (atSpeed < 0 || time - atSpeed < kHeld) {
        // The frame at its time, then the keys of the span up to the next.
        clockTo(static_cast<uint64_t>(std::llround(time * 1000)));
        frames(v, step, step);
        time += step;
        const uint64_t nextMs = static_cast<uint64_t>(std::llround(time * 1000));
        const qvMatrix& M = v->getM();
        const double offset = M.row[3].x - kLaneMiddle;  // east of the middle
        worst = std::max(worst, std::fabs(offset));
        ASSERT_LE(std::fabs(offset), kLaneWidth / 2)
            << "out of the lane at " << time << " s, y " << M.row[3].y << ", " << fps << " frames a second";
        const double speed = length(v->V);
        if (atSpeed < 0 && speed > 0.95 * kSpeed) atSpeed = time;
        ASSERT_TRUE(atSpeed >= 0 || time < kSpeedUpLimit) << "never reached 60 km/h";

        const bool wantGas = speed < kSpeed;
        if (wantGas != accelerating) key(kUp, accelerating = wantGas);
        if (tapKey != 0) {
            if (tapEnd < nextMs) {
                keyAt(tapKey, false, tapEnd);
                tapKey = 0;
            }
            continue;
        }
        if (time < nextGlance) continue;
        nextGlance = time + kGlance;
        // Positive to the left (west) of the road's way.
        const double heading = seen(std::atan2(-M.row[1].x, M.row[1].y), kHeadingSeen);
        const double wanted = std::clamp(kHeadingPerMetre * seen(offset, kOffsetSeen), -0.05, 0.05);
        const double turn = wanted - heading;
        const double tap = std::min(kLongestTap, std::fabs(turn) * kTapPerRadian);
        if (tap < kShortestTap) continue;
        tapKey = turn > 0 ? kLeft : kRight;
        ++taps;
        const uint64_t startMs = nextMs - static_cast<uint64_t>(step * 500);  // within the span
        keyAt(tapKey, true, startMs);
        tapEnd = startMs + static_cast<uint64_t>(tap * 1000);
        if (tapEnd < nextMs) {
            keyAt(tapKey, false, tapEnd);
            tapKey = 0;
        }
    }
    EXPECT_GT(taps, 0);
    std::printf("%d frames a second: %d taps, at most %.2f m from the lane's middle\n", fps, taps, worst);
}

INSTANTIATE_TEST_SUITE_P(FramesASecond, LaneKeepingTest, testing::Values(15, 60));

class TapTurnTest : public TimedKeysTest {
protected:
    // The truck on the straight at 60 km/h and 60 frames a second, coasting:
    // how far (degrees, to the left) a tap of the left key `tap` seconds
    // long turns its heading once the wheels are back, with or without the
    // strong accelerator held through the tap and after it.
    double turnOfATap(double tap, bool strong) {
        constexpr double kStep = 1.0 / 60;
        _Vehicle* v = onModel(types.lorry, translationMatrix(kLaneMiddle, 0, 1.2f));
        drive(v);
        viewer->attach_vehicle(v);
        _Car_V& m = *v->physicalModel();
        m.cmd.steerSpeed = kDefaultSensitivity;
        m.cmd.engineRequest = 1;
        double time = 0;
        auto run = [&](double seconds) {
            for (int f = static_cast<int>(std::lround(seconds / kStep)); f > 0; --f) {
                clockTo(static_cast<uint64_t>(std::llround(time * 1000)));
                frames(v, kStep, kStep);
                time += kStep;
            }
        };
        run(1.0);
        key(kUp, true);
        while (length(v->V) < kSpeed && time < kSpeedUpLimit) run(kStep);
        key(kUp, false);
        if (strong) key(kCtrl, true);
        run(0.5);
        const auto heading = [&] {
            const qvMatrix& M = v->getM();
            return std::atan2(-M.row[1].x, M.row[1].y);
        };
        const double before = heading();
        const uint64_t pressed = static_cast<uint64_t>(std::llround(time * 1000)) + 7;
        keyAt(kLeft, true, pressed);
        run(tap);
        keyAt(kLeft, false, pressed + static_cast<uint64_t>(std::llround(tap * 1000)));
        run(3.0);
        if (strong) key(kCtrl, false);
        const double turned = (heading() - before) * 180 / M_PI;
        viewer->detach_vehicle();
        return turned;
    }
};

// The lorry type of the shipped sample world (its tech section as the sample
// world writes it) on the fixture lorry's body, in place of the fixture
// lorry's own data for the test's length.
class SampleLorryTest : public TimedKeysTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        TimedKeysTest::SetUp();
        fixtureLorry_ = vehicleTech[types.lorry];
        testkit::TechListWriter list;
        testkit::addSimWorldTech(list);
        {
            std::ofstream out("sample.tch", std::ios::binary);
            out << list.text();
        }
        platform::profileFlushCache();
        _Car_V_STR rec = fixtureLorry_;
        std::snprintf(rec.sectionName, sizeof rec.sectionName, "%s", testkit::kSimWorldLorryTech);
        readCarTechRecord(rec, ".\\sample.tch");
        // The body's nodes stay the fixture lorry's, where its wheels are.
        std::memcpy(rec.prefix, fixtureLorry_.prefix, sizeof rec.prefix);
        std::memcpy(rec.prefixCab, fixtureLorry_.prefixCab, sizeof rec.prefixCab);
        std::memcpy(rec.prefixCopy, fixtureLorry_.prefixCopy, sizeof rec.prefixCopy);
        std::copy(std::begin(fixtureLorry_.wheelPoints), std::end(fixtureLorry_.wheelPoints),
                  rec.wheelPoints);
        std::copy(std::begin(fixtureLorry_.extraWheelPoints), std::end(fixtureLorry_.extraWheelPoints),
                  rec.extraWheelPoints);
        rec.wheelCount = fixtureLorry_.wheelCount;
        rec.nodeLoaderValue = fixtureLorry_.nodeLoaderValue;
        vehicleTech[types.lorry] = rec;
    }
    void TearDown() override {
        vehicleTech[types.lorry] = fixtureLorry_;
        TimedKeysTest::TearDown();
    }
    _Car_V_STR fixtureLorry_;

    // The sample lorry in the lane's middle, driven and watched, its engine
    // asked to start, with the frames of `step_` seconds counted in `time_`
    // from 0; after the call a second of frames has run.
    _Vehicle* startInTheLane() {
        step_ = 1.0 / GetParam();
        time_ = 0;
        _Vehicle* v = onModel(types.lorry, translationMatrix(kLaneMiddle, 0, 1.2f));
        drive(v);
        viewer->attach_vehicle(v);
        v->physicalModel()->cmd.engineRequest = 1;
        while (time_ < 1.0) frame(v);
        return v;
    }
    void frame(_Vehicle* v) {
        clockTo(static_cast<uint64_t>(std::llround(time_ * 1000)));
        frames(v, step_, step_);
        time_ += step_;
    }
    double step_ = 0, time_ = 0;
};

TEST_P(SampleLorryTest, WithCtrlHeldAndNoSteeringKeyTheTruckKeepsItsHeading) {
    // Ctrl held throughout, ↑ pressed below 70 km/h and let go above 78: the
    // truck runs between 60 and 80 km/h on the straight for 30 s with no
    // steering key, and its heading stays within a degree. Every frame's
    // control fields are kept, to be shown when it does not.
    _Vehicle* v = startInTheLane();
    _Car_V& m = *v->physicalModel();
    m.cmd.steerSpeed = kDefaultSensitivity;
    double& time = time_;
    const auto frame = [&] { SampleLorryTest::frame(v); };
    key(kCtrl, true);
    key(kUp, true);
    bool up = true;
    while (length(v->V) < 60 / 3.6 && time < kSpeedUpLimit) frame();
    ASSERT_LT(time, kSpeedUpLimit) << "never reached 60 km/h";
    const auto heading = [&] {
        const qvMatrix& M = v->getM();
        return std::atan2(-M.row[1].x, M.row[1].y) * 180 / M_PI;
    };
    const double start = time, before = heading();
    std::string log;
    double worst = 0, lowest = 1e9, highest = 0;
    while (time - start < 30) {
        frame();
        const double kmh = length(v->V) * 3.6;
        lowest = std::min(lowest, kmh);
        highest = std::max(highest, kmh);
        if (up != (kmh < (up ? 78 : 70))) key(kUp, up = !up);
        const double turned = heading() - before;
        worst = std::max(worst, std::fabs(turned));
        char line[256];
        std::snprintf(line, sizeof line,
                      "%6.2f s %5.1f km/h heading %+7.3f yaw %+8.5f steer %+8.5f keys %d%d shares %.2f %.2f "
                      "assist %d throttle %.2f gear %d spin %d%d%d%d%d%d\n",
                      time - start, kmh, turned, m.W.z, m.cmd.steer, m.cmd.steerLeftKey, m.cmd.steerRightKey,
                      m.cmd.leftKeyShare, m.cmd.rightKeyShare, m.cmd.assistOverride, m.cmd.throttle, m.T.gear,
                      m.wheelSpin[0], m.wheelSpin[1], m.wheelSpin[2], m.wheelSpin[3], m.wheelSpin[4],
                      m.wheelSpin[5]);
        log += line;
    }
    key(kUp, false);
    key(kCtrl, false);
    viewer->detach_vehicle();
    std::printf("30 s with Ctrl at %d frames a second, %.0f to %.0f km/h: heading within %.3f deg\n",
                GetParam(), lowest, highest, worst);
    EXPECT_GT(lowest, 55.0);
    EXPECT_LT(highest, 85.0);
    EXPECT_LT(worst, 1.0) << log;
}

TEST_P(SampleLorryTest, TheAcceleratorAloneTakesTheLorryPastNinetyKmHOnTheFlat) {
    // ↑ alone (no Ctrl) from a standstill: the automatic box climbs through
    // its gears and the lorry passes 50 km/h and 90 km/h well within half a
    // minute on the flat; it does not stop in the fifties.
    _Vehicle* v = startInTheLane();
    const double& time = time_;
    const auto frame = [&] { SampleLorryTest::frame(v); };
    key(kUp, true);
    double at50 = -1, at90 = -1;
    while (time < 31.0 && at90 < 0) {
        frame();
        const double kmh = length(v->V) * 3.6;
        if (at50 < 0 && kmh > 50) at50 = time - 1.0;
        if (at90 < 0 && kmh > 90) at90 = time - 1.0;
    }
    key(kUp, false);
    viewer->detach_vehicle();
    std::printf("up alone at %d frames a second: 50 km/h after %.1f s, 90 km/h after %.1f s\n", GetParam(),
                at50, at90);
    EXPECT_GE(at50, 0.0) << "never reached 50 km/h";
    EXPECT_GE(at90, 0.0) << "never reached 90 km/h in 30 s";
}

INSTANTIATE_TEST_SUITE_P(FramesASecond, SampleLorryTest, testing::Values(10, 60));

TEST_F(TapTurnTest, AShortTapAtSixtyKmHTurnsTheTruckAFewDegrees) {
    // A person holds a lane on ↑ alone with the default sensitivity: a tap
    // of 0.1 to 0.2 s moves the heading by a degree or a few, a longer tap
    // more, and the truck keeps the heading the tap left it.
    const double shortTap = turnOfATap(0.1, false);
    const double tap = turnOfATap(0.2, false);
    const double longTap = turnOfATap(0.3, false);
    const double strongTap = turnOfATap(0.2, true);
    std::printf(
        "left taps at 60 km/h: 0.1 s %.2f deg, 0.2 s %.2f deg, 0.3 s %.2f deg; 0.2 s with Ctrl %.2f deg\n",
        shortTap, tap, longTap, strongTap);
    EXPECT_GT(shortTap, 0.5);
    EXPECT_LT(shortTap, 3.0);
    EXPECT_GT(tap, 1.0);
    EXPECT_LT(tap, 5.0);
    EXPECT_GT(longTap, tap);
}

}  // namespace
