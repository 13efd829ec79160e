// The vehicle's sounds, heard through the sound library's voices over
// offline output, and its driving forces on a recording wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "physics/fatal_report.h"
#include "physics/scaled_sound.h"
#include "platform/crt.h"
#include "platform/virtual_joystick.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "testkit/offline_sound.h"
#include "testkit/recording_force_device.h"
#include "testkit/temp_dir.h"
#include "viewer/ffb_effects.h"
#include "viewer/tests/joystick_fixture.h"
#include "viewer/vehicle_sounds.h"
#include "viewer/viewer.h"

namespace {

using testkit::RecordingForceDevice;
using testkit::VoiceLevels;
using Op = RecordingForceDevice::Op;

constexpr float kTol = 3e-3f;         // relative: the library keeps volumes in hundredths of a decibel
constexpr float kPitchTol = 2.5e-3f;  // pitches go down to thousandths, then to whole hertz

class VehicleSoundsTest : public JoystickFixture {
protected:
    void SetUp() override {
        JoystickFixture::SetUp();
        ASSERT_TRUE(rig.ready());
        forgetSoundScreenScales();
        vehicleSoundGlobals() = VehicleSoundGlobals{};
        current = this;
        for (int i = 0; i < kVehicleSoundSlots; ++i) {
            const char* name = viewerSoundName(static_cast<VehicleSound>(i));
            if (*name) sources[name] = std::make_unique<SoundSource>(name, 0, true);
        }
        bindViewerSounds([](const char* name) -> void* {
            auto it = current->sources.find(name);
            return it == current->sources.end() ? nullptr : it->second.get();
        });
        viewer = std::make_unique<_Viewer>();
        frame.dt = 1.0 / 60;
        frame.physicsStep = 1.0f / 60;
        frame.physicsTime = 100;
        frame.roomTime = 100;
        frame.viewerRuns = 10;
        input.mass = 10000;
    }
    void TearDown() override {
        clearViewerSounds();
        viewer.reset();
        sources.clear();
        releaseFFBEffects();
        JoystickFixture::TearDown();
    }

    SoundSource& source(VehicleSound s) { return *sources[viewerSoundName(s)]; }
    VoiceLevels heard(VehicleSound s) { return testkit::voiceLevels(source(s)); }
    // One frame: the sounds made, then the frame's end stops the loops not
    // kept alive.
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            viewer->makeSoundsFrom(input, frame);
            soundStopStale();
            frame.frameCount += 1;
            frame.roomTime += frame.dt;
            frame.physicsTime += static_cast<float>(frame.dt);
            frame.viewerRuns += 1;
        }
    }
    void engine(float speed, float range, float throttle, int state) {
        input.events[kSoundEngineSpeed] = speed;
        input.events[kSoundEngineRange] = range;
        input.events[kSoundThrottle] = throttle;
        input.events[kSoundEngineState] = static_cast<float>(state);
    }

    static inline VehicleSoundsTest* current = nullptr;
    testkit::OfflineSound rig;
    std::map<std::string, std::unique_ptr<SoundSource>> sources;
    std::unique_ptr<_Viewer> viewer;
    VehicleSoundInput input;
    SoundFrame frame;
};

TEST(VehicleSoundRulesTest, RadarPeriodAndLamp) {
    struct Case {
        float level, step;
        int frames, lamp;
    } const cases[] = {
        {1.0f, 1.0f / 70, 10, 3},   // 1/7 s
        {0.05f, 1.0f / 90, 40, 1},  // 1/2.25 s
        {2.0f, 1.0f / 70, 10, 3},   // held at 1
        {0.4f, 1.0f / 40, 10, 2},   // 1/4 s
        {0.5f, 0.0f, 0, 2},         // no step: no new period
    };
    for (const Case& c : cases) {
        EXPECT_EQ(radarBeepFrames(c.level, c.step), c.frames) << c.level;
        EXPECT_EQ(radarLampIndex(c.level), c.lamp) << c.level;
    }
}

TEST_F(VehicleSoundsTest, RadarBeepsInTheFirstHalfOfEachPeriod) {
    input.hasRadarDetector = 1;
    frame.physicsStep = 1.0f / 70;  // level 1: 10 frames, beeping in 5
    viewer->rd_blink_frames = 0;    // a new period starts now
    std::vector<int> beeps;
    for (int i = 0; i < 20; ++i) {
        input.radarLevel = 1.0f;
        viewer->makeSoundsFrom(input, frame);
        EXPECT_EQ(input.radarLevel, 0.0f);  // used up every frame
        soundStopStale();
        const VoiceLevels v = heard(VehicleSound::Antiradar);
        beeps.push_back(v.playing ? 1 : 0);
        if (v.playing) {
            EXPECT_NEAR(v.left, 1.0f, kTol);
        }
        ++frame.frameCount;
    }
    EXPECT_EQ(beeps, (std::vector<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(viewer->rd_blink_frames, 10);
    // Outside at half the level; an odd period beeps one frame more.
    frame.outside = true;
    frame.physicsStep = 1.0f / 90;  // level 0.05: 40 frames
    input.radarLevel = 0.05f;
    frame.frameCount = viewer->rd_blink_frame + viewer->rd_blink_frames;
    viewer->makeSoundsFrom(input, frame);
    EXPECT_EQ(viewer->rd_blink_frames, 40);
    EXPECT_NEAR(heard(VehicleSound::Antiradar).left, 0.5f, kTol);
}

// Idle and full voices computed by hand from the engine's formulas.
TEST_F(VehicleSoundsTest, EngineVoicesFollowSpeedRangeAndThrottle) {
    struct Case {
        float speed, range, throttle;
        float idleVolume, idlePitch, fullVolume, fullPitch;
    } const cases[] = {
        {1000, 2000, 0.5f, 0.0707107f, 0.6f, 0.425f, 0.6f},             // x 0.5, m 1
        {500, 2000, 0.0f, 0.1625f, 0.7375f, 0.175f, 0.3f},              // x 0.25, m 0.25
        {0, 0, 0.2f, 0.224f, 0.68f, 0.1699412f, 0.2f},                  // no range: x 0
        {3000, 2000, 0.0f, 0.1224745f, 1.4f, 0.35f, 1.4f},              // x 1.5, m 1
        {200, 1000, 0.1f, 0.1814164f, 0.696f, 0.1999187f, 0.2876356f},  // x 0.2, m 0.3
    };
    for (const Case& c : cases) {
        engine(c.speed, c.range, c.throttle, kEngineSoundRunning);
        step();
        const VoiceLevels idle = heard(VehicleSound::Idle), full = heard(VehicleSound::Full);
        ASSERT_TRUE(idle.playing && full.playing) << c.speed;
        EXPECT_NEAR(idle.left, c.idleVolume, kTol * c.idleVolume) << c.speed;
        EXPECT_NEAR(idle.right, c.idleVolume, kTol * c.idleVolume) << c.speed;
        EXPECT_NEAR(idle.pitch, c.idlePitch, kPitchTol) << c.speed;
        EXPECT_NEAR(full.left, c.fullVolume, kTol * c.fullVolume) << c.speed;
        EXPECT_NEAR(full.pitch, c.fullPitch, kPitchTol) << c.speed;
    }
    // The engine volume of the sound screen scales both.
    setSoundScreenScales(50, 100);
    engine(1000, 2000, 0.5f, kEngineSoundRunning);
    step();
    EXPECT_NEAR(heard(VehicleSound::Full).left, 0.2125f, kTol * 0.2125f);
}

TEST_F(VehicleSoundsTest, LightVehiclesUseTheirOwnEngineVoices) {
    engine(1000, 2000, 0.5f, kEngineSoundRunning);
    struct Case {
        float mass;
        VehicleSound idle, full, other;
    } const cases[] = {
        {3000.0f, VehicleSound::Jidle, VehicleSound::Jfull, VehicleSound::Idle},
        {3000.5f, VehicleSound::Idle, VehicleSound::Full, VehicleSound::Jidle},
    };
    for (const Case& c : cases) {
        input.mass = c.mass;
        step();
        EXPECT_TRUE(heard(c.idle).playing) << c.mass;
        EXPECT_TRUE(heard(c.full).playing) << c.mass;
        EXPECT_FALSE(heard(c.other).playing) << c.mass;
    }
}

// The stop lasts 2.98 s; its sound rises to 0.4 over the first half while
// the engine voices fade out, then it plays alone. A counter that wrapped
// at 127 frames would bring the voices back at 60 frames per second and
// never end the fade at 144.
TEST_F(VehicleSoundsTest, TheStopFadeCompletesAtAnyFrameRate) {
    for (const double fps : {60.0, 144.0}) {
        vehicleSoundGlobals() = VehicleSoundGlobals{};
        frame.dt = 1.0 / fps;
        engine(1000, 2000, 0.5f, kEngineSoundStarting);
        step();  // the start resets the counter
        engine(1000, 2000, 0.5f, kEngineSoundStopping);
        const int fadeFrames = static_cast<int>(std::ceil(2.98 * 0.5 * fps));
        float lastFull = 2, lastStop = -1;
        for (int i = 0; i < fadeFrames; ++i) {
            step();
            const VoiceLevels full = heard(VehicleSound::Full), stop = heard(VehicleSound::StopEng);
            const float t = static_cast<float>(i / fps / 2.98);
            if (full.playing) {
                EXPECT_LE(full.left, lastFull + 1e-4f) << fps << " frame " << i;
                lastFull = full.left;
            }
            if (i > 0) {
                ASSERT_TRUE(stop.playing) << fps << " frame " << i;
                EXPECT_NEAR(stop.left, t * 0.8f, kTol * t + 1e-4f) << fps << " frame " << i;
                EXPECT_GE(stop.left, lastStop - 1e-4f);
                lastStop = stop.left;
            }
        }
        // The fade is over: only the stop sound, at 0.4, for as long as the
        // state lasts.
        for (int i = 0; i < 3 * static_cast<int>(fps); ++i) {
            step();
            ASSERT_FALSE(heard(VehicleSound::Full).playing) << fps << " frame " << i;
            ASSERT_FALSE(heard(VehicleSound::Idle).playing) << fps << " frame " << i;
            ASSERT_NEAR(heard(VehicleSound::StopEng).left, 0.4f, kTol * 0.4f) << fps << " frame " << i;
        }
    }
}

TEST_F(VehicleSoundsTest, TheStartSoundWaitsSixSeconds) {
    engine(0, 2000, 0, kEngineSoundStarting);
    input.events[kSoundStartState] = 1;
    viewer->makeSoundsFrom(input, frame);
    EXPECT_TRUE(heard(VehicleSound::Start0).playing);
    soundStopAll();  // cut off, so that a new start shows
    struct Case {
        double later;
        float startState;
        VehicleSound sound;
        bool plays;
    } const cases[] = {
        {3.0, 1, VehicleSound::Start0, false},    {6.0, 1, VehicleSound::Start0, false},  // not more than 6 s
        {6.5, 0, VehicleSound::Startgloch, true},                                         // a failing start
        {9.0, 1, VehicleSound::Start0, false},    {13.0, 1, VehicleSound::Start0, true},
    };
    const double start = frame.roomTime;
    for (const Case& c : cases) {
        frame.roomTime = start + c.later;
        input.events[kSoundStartState] = c.startState;
        viewer->makeSoundsFrom(input, frame);
        EXPECT_EQ(heard(c.sound).playing, c.plays) << c.later;
        soundStopAll();
    }
    // The viewer's first run makes no start sound.
    frame.viewerRuns = 1;
    frame.roomTime = start + 100;
    viewer->makeSoundsFrom(input, frame);
    EXPECT_FALSE(heard(VehicleSound::Start0).playing);
}

TEST_F(VehicleSoundsTest, AirBrakesHissOnEachChangeAndWhileStanding) {
    input.hasModel = true;
    input.bodySpeed = 5;
    struct Case {
        float pressure;
        int held;
        float speed;
        double at;
        VehicleSound sound;
        bool plays;
    } const cases[] = {
        {0.5f, 0, 5, 0.0, VehicleSound::Pss2, true},   // applied
        {0.5f, 0, 5, 0.1, VehicleSound::Pss2, false},  // still applied: nothing new
        {0.0f, 1, 5, 0.2, VehicleSound::Pss2, false},  // the hand brake holds them
        {0.0f, 0, 5, 0.3, VehicleSound::Pss, true},    // released
        {0.0f, 0, 0, 0.4, VehicleSound::Pss2, true},   // standing, more than 1 s since the last
        {0.0f, 0, 0, 0.9, VehicleSound::Pss2, false},  // standing on: the time follows every frame
        {0.0f, 0, 0, 2.0, VehicleSound::Pss2, true},
    };
    const double start = frame.roomTime;
    for (const Case& c : cases) {
        soundStopAll();
        input.brakePressure = c.pressure;
        input.brakeHeld = c.held;
        input.bodySpeed = c.speed;
        frame.roomTime = start + c.at;
        viewer->makeSoundsFrom(input, frame);
        EXPECT_EQ(heard(c.sound).playing, c.plays) << c.at;
    }
    // A vehicle of 5000 kg has no air brakes.
    soundStopAll();
    input.mass = 5000;
    input.brakePressure = 0.5f;
    viewer->makeSoundsFrom(input, frame);
    EXPECT_FALSE(heard(VehicleSound::Pss2).playing);
}

TEST_F(VehicleSoundsTest, NeighboursHelicopterAndCarsByWeight) {
    // Listener at the origin; two cars 4 m ahead-left and ahead-right.
    auto car = [](int kind, float mass, qvVector at) {
        SoundNeighbour n;
        n.state[0] = n.state[1] = 2;
        n.kind = kind;
        n.mass = mass;
        n.origin = at;
        return n;
    };
    input.neighbourCount = 4;
    input.neighbours[0] = car(3, 9000, qvVector(0, 1, 0));   // a semitrailer: no engine
    input.neighbours[1] = car(5, 4000, qvVector(0, 20, 0));  // the helicopter
    input.neighbours[2] = car(0, 1000, qvVector(-4, 4, 0));  // car A, weight 0.125
    input.neighbours[3] = car(1, 3000, qvVector(4, 4, 0));   // car B, weight 0.375
    step();
    ASSERT_TRUE(heard(VehicleSound::Helicopter).playing);
    EXPECT_NEAR(heard(VehicleSound::Helicopter).left, 0.5f, kTol);  // 5/20 of 2, ahead
    const VoiceLevels cars = heard(VehicleSound::Extcar);
    ASSERT_TRUE(cars.playing);
    // Weighted position (2, 4): right of centre, pan 0.25.
    EXPECT_NEAR(cars.right, 1.0f, kTol);
    EXPECT_NEAR(cars.left, 1.0f / 3, kTol);
    // A car at the listener's own place weighs nothing; a far light one is
    // below the threshold.
    input.neighbourCount = 1;
    input.neighbours[0] = car(0, 1000, qvVector(0, 0, 0));
    step();
    EXPECT_FALSE(heard(VehicleSound::Extcar).playing);
    input.neighbours[0] = car(0, 100, qvVector(0, 40, 0));  // 16/1600 × 0.025 = 0.00025
    step();
    EXPECT_FALSE(heard(VehicleSound::Extcar).playing);
    // Entries not in state (2, 2) do not count.
    input.neighbours[0] = car(0, 1000, qvVector(0, 4, 0));
    input.neighbours[0].state[1] = 1;
    step();
    EXPECT_FALSE(heard(VehicleSound::Extcar).playing);
}

TEST_F(VehicleSoundsTest, GearSkidAndHits) {
    input.events[kSoundGearChange] = 1;
    input.events[kSoundQuietGear] = 1;
    viewer->makeSoundsFrom(input, frame);
    EXPECT_NEAR(heard(VehicleSound::Gear).left, 0.3f, kTol);
    soundStopAll();
    viewer->makeSoundsFrom(input, frame);  // the latch holds while the change lasts
    EXPECT_FALSE(heard(VehicleSound::Gear).playing);
    input.events[kSoundGearChange] = 0;
    input.events[kSoundSkid] = 0.7f;
    setSoundScreenScales(100, 50);
    viewer->makeSoundsFrom(input, frame);
    EXPECT_NEAR(heard(VehicleSound::Break).left, 0.35f, kTol);
    EXPECT_NEAR(heard(VehicleSound::Break).right, 0.35f, kTol);

    input.hasModel = true;
    input.hits[kHitMedium] = SoundHit{1, qvVector(0, 2, 0), 0.8f, 0};
    input.hits[kHitBullet] = SoundHit{1, qvVector(-3, 0, 0), 0.2f, 0};
    viewer->makeSoundsFrom(input, frame);
    EXPECT_NEAR(heard(VehicleSound::Crash2).left, 0.4f, kTol);  // 0.8 at the effects level
    EXPECT_NEAR(heard(VehicleSound::Hitme).left, 0.5f, kTol);   // on the left
    EXPECT_LT(heard(VehicleSound::Hitme).right, 1e-3f);
    EXPECT_EQ(input.hits[kHitMedium].flag, 0);
    EXPECT_EQ(input.hits[kHitBullet].flag, 0);
    // A record younger than half a second of physics time is dropped.
    input.hits[kHitLight] = SoundHit{1, qvVector(0, 2, 0), 0.8f, frame.physicsTime - 0.2f};
    viewer->makeSoundsFrom(input, frame);
    EXPECT_EQ(input.hits[kHitLight].flag, 0);
    EXPECT_FALSE(heard(VehicleSound::Hit).playing);
}

// The horn loops while its action is held: from the cockpit at full level
// on the left and half on the right, outside placed at the vehicle 15 m
// from the listener; a blown-up vehicle has none.
TEST_F(VehicleSoundsTest, TheHornLoopsWhileHeld) {
    SoundSource horn("hornSound", 0, true);
    input.hasModel = true;
    input.horn = &horn;
    frame.horn = true;
    step();
    VoiceLevels h = testkit::voiceLevels(horn);
    EXPECT_TRUE(h.playing);
    EXPECT_NEAR(h.left, 1.0f, kTol);
    EXPECT_NEAR(h.right, 0.5f, kTol);
    frame.horn = false;
    step();  // let go: the loop is not kept alive
    EXPECT_FALSE(testkit::voiceLevels(horn).playing);

    frame.horn = true;
    frame.outside = true;
    input.worldM = translationMatrix(30, 0, 0);  // 30 m to the right
    viewer->makeSoundsFrom(input, frame);
    h = testkit::voiceLevels(horn);
    EXPECT_TRUE(h.playing);
    EXPECT_NEAR(std::max(h.left, h.right), 0.5f, kTol);  // 15 / 30
    EXPECT_GT(h.right, h.left);
    soundStopAll();
    input.exploded = 1;
    viewer->makeSoundsFrom(input, frame);
    EXPECT_FALSE(testkit::voiceLevels(horn).playing);
}

// The driving forces on a recording wheel.
class DrivingForcesTest : public VehicleSoundsTest {
protected:
    void SetUp() override {
        VehicleSoundsTest::SetUp();
        testkit::installRecordingForces("FF", &forces);
        wheel = std::make_unique<platform::VirtualJoystick>("FF wheel", platform::kSubtypeWheel, 3, 10, 1);
        ASSERT_EQ(initJoysticks(0), 0u);
        ASSERT_NE(forces, nullptr);
        joystickActive = 1;
        offRoad = std::make_unique<cFFBEF_offRoad>();
        centre = std::make_unique<cFFBEF_ToCenter>(9000);
        resist = std::make_unique<cFFBEF_ResistOnMove>();
        drift = std::make_unique<cFFBEF_Constant>(10000);
        damage = std::make_unique<cFFBEF_Constant>(10000);
        bounce = std::make_unique<cFFBEF_bounce>(10000);
        frame.forces =
            DrivingForces{centre.get(), resist.get(), drift.get(), damage.get(), offRoad.get(), bounce.get()};
        frame.joystick = true;
        forces->clearCalls();
        input.hasModel = true;
        input.ffbEnabled = 1;
        input.frontLoad[0] = input.frontLoad[1] = 1;
        for (SoundWheel& w : input.wheels) w = SoundWheel{1, kContactRoad, 0};
    }
    void TearDown() override {
        offRoad.reset();
        centre.reset();
        resist.reset();
        drift.reset();
        damage.reset();
        bounce.reset();
        releaseJoysticks();
        wheel.reset();
        VehicleSoundsTest::TearDown();
    }
    // The last settings sent to an effect since the calls were cleared.
    const RecordingForceDevice::Call* lastUpdate(int handle) {
        const RecordingForceDevice::Call* last = nullptr;
        for (const auto& c : forces->calls())
            if (c.op == Op::Update && c.handle == handle) last = &c;
        return last;
    }
    int count(Op op, int handle = -2) {
        int n = 0;
        for (const auto& c : forces->calls())
            if (c.op == op && (handle == -2 || c.handle == handle)) ++n;
        return n;
    }

    std::shared_ptr<RecordingForceDevice> forces;
    std::unique_ptr<platform::VirtualJoystick> wheel;
    std::unique_ptr<cFFBEF_offRoad> offRoad;
    std::unique_ptr<cFFBEF_ToCenter> centre;
    std::unique_ptr<cFFBEF_ResistOnMove> resist;
    std::unique_ptr<cFFBEF_Constant> drift, damage;
    std::unique_ptr<cFFBEF_bounce> bounce;
    // Handles in the order the effects were made.
    static constexpr int kOffRoad = 0, kCentre = 1, kResist = 2, kDrift = 3, kDamage = 4, kBounce = 5;
};

TEST_F(DrivingForcesTest, SpringOffsetFollowsTheSteeringDamage) {
    input.forwardSpeed = 5;  // g = 0.5
    input.steerDamageMax = 4;
    struct Case {
        int damage;
        int32_t offset;
    } const cases[] = {{0, 0}, {1, 2000}, {-2, -2000}, {4, 5000}, {-4, -5000}, {3, 2000}};
    for (const Case& c : cases) {
        input.steerDamage = c.damage;
        forces->clearCalls();
        step();
        const auto* u = lastUpdate(kCentre);
        ASSERT_NE(u, nullptr) << c.damage;
        EXPECT_EQ(u->effect.offset, c.offset) << c.damage;
        EXPECT_EQ(u->effect.gain, 5000) << c.damage;
    }
}

TEST_F(DrivingForcesTest, DamperFadesOutAtTenMetresASecond) {
    struct Case {
        float speed;
        bool stopped;
        int32_t gain;
    } const cases[] = {{5, false, 5000}, {0, false, 10000}, {9.6f, true, 0}, {10, true, 0}, {14, true, 0}};
    for (const Case& c : cases) {
        input.forwardSpeed = c.speed;
        forces->clearCalls();
        step();
        EXPECT_EQ(count(Op::Stop, kResist) > 0, c.stopped) << c.speed;
        if (!c.stopped) {
            ASSERT_NE(lastUpdate(kResist), nullptr) << c.speed;
            EXPECT_EQ(lastUpdate(kResist)->effect.gain, c.gain) << c.speed;
        }
    }
}

TEST_F(DrivingForcesTest, SteeringDamagePullsWithSpeed) {
    input.steerDamageMax = 5;
    input.forwardSpeed = 5;
    input.steerDamage = 2;  // 2/4 × 5 × 0.1 = 0.25
    step();
    ASSERT_NE(lastUpdate(kDamage), nullptr);
    EXPECT_EQ(lastUpdate(kDamage)->effect.magnitude, 2500);
    input.forwardSpeed = 30;  // held at 0.5
    step();
    EXPECT_EQ(lastUpdate(kDamage)->effect.magnitude, 5000);
    input.steerDamage = 0;
    forces->clearCalls();
    step();
    EXPECT_GT(count(Op::Stop, kDamage), 0);
}

TEST_F(DrivingForcesTest, DriftFromSeededRoadBumpsRepeats) {
    input.speed = 15;
    input.forwardSpeed = 15;
    input.wheels[0] = SoundWheel{1, kContactRoad, kSurfaceBumpy};
    auto drive = [&]() {
        platform::crtSrand(7);
        constexpr float kBases[4] = {0.06f, 0.08f, 0.12f, 0.15f};  // as the attach sets them
        for (int i = 0; i < 4; ++i) viewer->bump[i] = _Viewer::Bump{0, 1, 0, 0, kBases[i]};
        forces->clearCalls();
        step(120);
        std::vector<int32_t> sent;
        for (const auto& c : forces->calls())
            if (c.op == Op::Update && c.handle == kDrift) sent.push_back(c.effect.magnitude);
        return sent;
    };
    const std::vector<int32_t> first = drive();
    ASSERT_FALSE(first.empty());
    for (int32_t m : first) {
        // Each knock is its base times 1 to 1.5 away from 0 (0.06..0.09
        // for the first generator, 0.08..0.12 for the second); two in one
        // frame may partly cancel, and what is left sounds above 0.02.
        EXPECT_GT(std::abs(m), 200);
        EXPECT_LE(std::abs(m), 2100);
    }
    EXPECT_EQ(drive(), first);
    // Lifted off the bumpy surface: no knocks, the drift stops.
    input.wheels[0].surface = 0;
    forces->clearCalls();
    step();
    EXPECT_GT(count(Op::Stop, kDrift), 0);
}

TEST_F(DrivingForcesTest, LiftedFrontWheelsPauseOnceAndContinueOnce) {
    testkit::TempDir logDir(testkit::TempDir::Enter::Yes);
    openWarnLog();
    frame.prnJoy = true;
    input.forwardSpeed = 5;
    step(2);
    forces->clearCalls();
    input.frontFlag[0] = input.frontFlag[1] = 1;
    step(5);
    closeWarnLog();
    EXPECT_NE(logDir.read("warn.log")
                  .find("dief_Center 0 0dief_Resist 0 dief_Driftage 0 dief_SteerDamage 0 "
                        "dief_offRoad 0 0 0 dief_Bounce 0 0 "),
              std::string::npos);
    EXPECT_EQ(count(Op::Pause), 1);
    EXPECT_EQ(count(Op::Update), 0);  // nothing driven while paused
    for (int h : {kOffRoad, kCentre, kResist, kDrift, kDamage, kBounce})
        EXPECT_EQ(count(Op::Stop, h), 1) << h;
    EXPECT_EQ(viewer->ffb_running, 0);
    input.frontFlag[1] = 0;
    forces->clearCalls();
    step(3);
    EXPECT_EQ(count(Op::Resume), 1);
    EXPECT_EQ(count(Op::Pause), 0);
    EXPECT_EQ(viewer->ffb_running, 1);
}

TEST_F(DrivingForcesTest, OffRoadRumblesOnGravelAndStopsWithoutIt) {
    input.speed = 10;
    input.forwardSpeed = 10;
    forces->clearCalls();
    step(3);
    EXPECT_EQ(count(Op::Stop, kOffRoad), 3);  // no gravel wheel: stopped every frame
    EXPECT_EQ(count(Op::Start, kOffRoad), 0);
    input.wheels[0].surface = kSurfaceGravel;
    input.wheels[2].surface = kSurfaceGravel;
    forces->clearCalls();
    frame.roomTime += 10;  // a new frequency is due
    step();
    EXPECT_EQ(count(Op::Stop, kOffRoad), 0);
    EXPECT_EQ(count(Op::Start, kOffRoad), 1);
    // q = 10 × 15 / 25 = 6; the frequency is drawn in 0.5 q .. 2 q, times
    // 1.1 on gravel; n = 0.5 gives g = 0.5 × sqrt(9/7), magnitude g × 0.4.
    const auto* u = lastUpdate(kOffRoad);
    ASSERT_NE(u, nullptr);
    const float g = 0.5f * std::sqrt(9.0f / 7.0f);
    EXPECT_NEAR(u->effect.magnitude, g * 0.4f * 5000, 1);
    const double hz = 1e6 / u->effect.periodUs;
    EXPECT_GE(hz, 3.0 * 1.1 - 0.01);
    EXPECT_LE(hz, 12.0 * 1.1 + 0.01);
    EXPECT_TRUE(heard(VehicleSound::Stones).playing);
}

TEST_F(DrivingForcesTest, BounceOnAHitAgainstTheSide) {
    input.hits[kHitStrong] = SoundHit{1, qvVector(1, 0, 0), 0.6f, 0};
    step();
    const auto* u = lastUpdate(kBounce);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->effect.magnitude, -6000);  // a hit on the right pushes left
    EXPECT_EQ(u->effect.periodUs, 1100000u);
    EXPECT_EQ(input.hits[kHitStrong].flag, 0);
    // Without force feedback from this vehicle nothing is driven.
    input.ffbEnabled = 0;
    input.hits[kHitStrong] = SoundHit{1, qvVector(-1, 0, 0), 0.6f, 0};
    forces->clearCalls();
    step();
    EXPECT_EQ(count(Op::Update), 0);
}

}  // namespace

namespace {

TEST(VehicleSoundRulesTest, AligningForceFromTheFrontWheelsMotion) {
    VehicleSoundInput in;
    in.previousM = qvMatrix();
    in.worldM = translationMatrix(0, 0.1f, 0.05f);  // 10 m/s ahead, 5 m/s up over 0.01 s
    for (int i = 0; i < 2; ++i) {
        in.wheels[i].onGround = 1;
        in.front[i] = SoundFrontWheel{qvVector(i ? 0.8f : -0.8f, 2, 0), qvVector(0, 0, 1), 0.1f, 3000, 3000};
    }
    // Each wheel: |g| (the climb along the normal taken off) × sin 0.1 × 2.
    const float S = 2 * 10 * std::sin(0.1f) * 2;
    struct Case {
        int typeWord;
        float a;
        int lifted;  // a front wheel's flag set
        double dt;
        float want;
    } const cases[] = {
        {0, 1.0f, -1, 0.01, S * 0.03f},
        {1, 0.5f, -1, 0.01, S / (S + 0.15f) * 0.5f},
        {0x21, 1.0f, -1, 0.01, S * 0.03f},  // bit 0x20: the plain form
        {1, 1.0f, 0, 0.01, (S / 2) / (S / 2 + 0.15f)},
        {1, 1.0f, -1, 0.0, 0.0f},  // no frame length: no term
    };
    for (const Case& c : cases) {
        in.typeWord = c.typeWord;
        in.frontFlag[0] = c.lifted == 0;
        EXPECT_NEAR(aligningForce(in, c.dt, c.a), c.want, 1e-4f) << c.typeWord << " " << c.dt;
    }
}

}  // namespace
