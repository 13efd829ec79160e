// The wind lifts dust in dry weather and spray in bad weather ahead of the
// player's vehicle, more often the harder it blows, and the leaf grey
// follows the scene light.
#include "effects/wind_debris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect_world_link.h"
#include "effects/debris_effects.h"
#include "effects_fixture.h"
#include "platform/crt.h"
#include "terrain/landscape_inputs.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace {

// Drives the wind debris task frame by frame and checks the puffs it asks for, which land in one
// shared list instead of becoming effects. A table test first checks how wind and weather level
// choose a puff's kind and weight. The fixture then sets up a room, a vehicle and a dry gale and
// gives the task a recording spawner; its tests alter those conditions and count or measure the
// puffs. The last test creates the task through the room's effect steps. The list outlives a test,
// so it has to be emptied before a run is counted.
struct Call {
    qvVector position, direction, velocity;
    float spread;
    int count;
    float size, value, secondValue;
    bool ground, leaves;
};
std::vector<Call> calls;

// The braces fill Call by position, and size, value and secondValue are neighbouring floats, so a
// swapped pair would still compile and show up only in the checks.
void recordPuff(const qvVector& position, const qvVector& direction, const qvVector& velocity, float spread,
                int count, float size, float value, float secondValue, bool ground, bool leaves) {
    calls.push_back({position, direction, velocity, spread, count, size, value, secondValue, ground, leaves});
}

TEST(WindPuff, DustInDryWeatherSprayInBadAndNothingAtTheBoundary) {
    struct Case {
        float wind;
        double level;
        WindPuffKind kind;
        float weight;
    };
    // In dry weather the weight fits (wind - 5) / 13, capped at 1: wind 5.5 gives 0.5 / 13, 18
    // gives 1 and 30 still gives 1. In bad weather wind 2 gives nothing and 3 already gives 0.5.
    // Level 0.7 belongs to neither side, so even wind 18 makes no puff there.
    for (const Case& c : {Case{5, 0.2, WindPuffKind::None, 0}, Case{5.5f, 0.2, WindPuffKind::Dust, 0.5f / 13},
                          Case{18, 0.2, WindPuffKind::Dust, 1}, Case{30, 0.69, WindPuffKind::Dust, 1},
                          Case{18, 0.7, WindPuffKind::None, 0}, Case{2, 0.9, WindPuffKind::None, 0},
                          Case{3, 0.9, WindPuffKind::Spray, 0.5f}, Case{18, 0.71, WindPuffKind::Spray, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.wind << " " << c.level);
        const WindPuff p = windPuffFor(c.wind, c.level);
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_FLOAT_EQ(p.weight, c.weight);
    }
}

class WindDebrisTest : public ::testing::Test {
protected:
    WindDebrisTest() {
        effects_test::showEffectWorld(link, world);
        link.hasVehicle = true;
        link.vehicle.wheelCount = 4;
        // The wheels stand at x = 0, 1, 2 and 3, so a puff's position tells which wheel it started
        // from.
        for (int i = 0; i < 4; ++i) link.vehicle.wheelPositions[i] = qvVector(static_cast<float>(i), 0, 0);
        link.vehicle.wheelOnGround[2] = true;
        link.vehicle.wheelOnGround[3] = true;
        weather.setLevel(0.2);
        weather.weather->wind = 18;
        // The fixed seed makes the random puff counts repeatable from run to run.
        platform::crtSrand(5);
        calls.clear();
        debris = new CWindDebris(room.get());
        debris->spawner = &recordPuff;
    }
    ~WindDebrisTest() override {
        // The room goes first, while the world, link and weather set up for its task still exist.
        // The landscape inputs are global, so a light set by one test would otherwise reach the
        // next.
        room.reset();
        landscapeInputs = LandscapeInputs{};
    }
    // Calls run() directly, so each turn is one frame and no task manager decides whether the task
    // runs. The records of these frames stay in the list for the caller to inspect.
    int puffsIn(int frames) {
        calls.clear();
        for (int i = 0; i < frames; ++i) debris->run();
        return static_cast<int>(calls.size());
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    effects_test::StillWeather weather;
    std::unique_ptr<NetSystemBase> room = std::make_unique<NetSystemBase>();
    // The room ends this task when it is reset, so the pointer must not be used after that.
    CWindDebris* debris = nullptr;
};

TEST_F(WindDebrisTest, TheTaskRunsEveryFrameAtItsPriority) {
    EXPECT_EQ(windDebris(), debris);
    EXPECT_EQ(debris->priority(), kWindDebrisPriority);
    EXPECT_STREQ(debris->name(), "CWindDebris");
    for (int i = 0; i < 3; ++i) room->taskManager().tick();
    EXPECT_EQ(debris->runCount() > 0, true);
    // One waiting activation after three ticks means the task asks for its next run without piling
    // up requests.
    EXPECT_EQ(debris->pendingActivations(), 1);
    room.reset();
    EXPECT_EQ(windDebris(), nullptr);
}

TEST_F(WindDebrisTest, TheLeafGreyFollowsTheSceneLightEvenWithoutAVehicle) {
    link.hasVehicle = false;
    for (float light : {1.0f, 0.5f, 0.0f}) {
        landscapeInputs.sceneLight = light;
        debris->run();
        // The product is cut to a whole number: light 1 gives 191, light 0.5 gives 95 (from
        // 95.625) and light 0 gives 0.
        const int grey = static_cast<int>(255 * 0.75f * light);
        EXPECT_EQ(world.palette.rgb()[3 * kLeafGreyEntry], grey);
        EXPECT_EQ(world.palette.rgb()[3 * kLeafGreyEntry + 1], grey);
        EXPECT_EQ(world.palette.rgb()[3 * kLeafGreyEntry + 2], grey);
    }
    landscapeInputs.sceneLight = 1;
    debris->run();
    EXPECT_EQ(world.palette.rgb()[3 * kLeafGreyEntry], 191);
    EXPECT_TRUE(calls.empty());
}

TEST_F(WindDebrisTest, AGaleMakesDustHalfTheFramesAheadOfTheFirstGroundedWheel) {
    link.heading = 0.3;
    const int n = puffsIn(4000);
    // At weight 1 about every second frame makes a puff. The margin of 150 is between four and
    // five standard deviations of such a random count.
    EXPECT_NEAR(n, 2000, 150);
    // Wheel 2 is the first one on the ground; g is the view direction for a heading of 0.3.
    const qvVector v(2, 0, 0);
    const qvVector g(static_cast<float>(-std::sin(0.3)), static_cast<float>(std::cos(0.3)), 0);
    for (const Call& c : calls) {
        // Within the 42-long wedge of ±0.79 rad about the view direction.
        const qvVector d = c.position - v;
        const float along = dot(d, g);
        EXPECT_GE(along, -1e-3f);
        EXPECT_LE(length(d), 42.01f);
        // A puff almost on the wheel has no usable direction, and the division would blow up
        // rounding errors.
        if (length(d) > 1e-3f) {
            EXPECT_GE(along / length(d), std::cos(0.79f) - 1e-3f);
        }
        EXPECT_TRUE(c.direction.x == 0 && c.direction.y == 1 && c.direction.z == 0);
        // The velocity has no sideways part although the view is turned by 0.3: the heading
        // decides where a puff starts, not where it flies.
        EXPECT_NEAR(c.velocity.x, 0, 1e-5);
        EXPECT_GE(c.velocity.y, 18.0f);
        EXPECT_LE(c.velocity.y, 36.0f);
        EXPECT_FLOAT_EQ(c.velocity.z, 0.25f);
        EXPECT_GE(c.spread, 0);
        EXPECT_LE(c.spread, 2.5f);
        EXPECT_EQ(c.count, 1);
        EXPECT_FLOAT_EQ(c.size, 0.25f);
        EXPECT_LE(std::fabs(c.value), 12.56f);
        EXPECT_FLOAT_EQ(c.secondValue, 0.86f);
        EXPECT_TRUE(c.ground);
        EXPECT_TRUE(c.leaves);
    }
}

TEST_F(WindDebrisTest, SprayInBadWeatherIsCloseAndWithoutLeaves) {
    weather.setLevel(0.9);
    weather.weather->wind = 3;
    const int n = puffsIn(4000);
    // Wind 3 gives weight 0.5, half the gale's rate: one frame in four, so about 1000 of 4000.
    EXPECT_NEAR(n, 1000, 120);
    for (const Call& c : calls) {
        EXPECT_LE(length(c.position - qvVector(2, 0, 0)), 10.01f);
        EXPECT_GE(c.velocity.y, 3.0f);
        // Spray reaches 2.5 times the wind of 3, where dust stops at twice its wind.
        EXPECT_LE(c.velocity.y, 7.5f);
        EXPECT_FLOAT_EQ(c.velocity.z, 0.1f);
        EXPECT_EQ(c.count, 2);
        EXPECT_FLOAT_EQ(c.size, 0.1125f);
        EXPECT_LE(std::fabs(c.value), 6.28f);
        EXPECT_FLOAT_EQ(c.secondValue, 0.7f);
        EXPECT_TRUE(c.ground);
        EXPECT_FALSE(c.leaves);
    }
}

TEST_F(WindDebrisTest, NoPuffWithoutAGroundedWheelAFrozenWorldOrACalmDay) {
    // The grounded wheels are beyond the two the vehicle has.
    link.vehicle.wheelCount = 2;
    EXPECT_EQ(puffsIn(200), 0);
    link.vehicle.wheelCount = 4;
    link.vehicle.wheelOnGround[2] = link.vehicle.wheelOnGround[3] = false;
    EXPECT_EQ(puffsIn(200), 0);
    // With wheel 0 grounded, only the freeze and then the calm wind hold puffs back, which the
    // final count above 0 confirms.
    link.vehicle.wheelOnGround[0] = true;
    link.freeze = 1;
    EXPECT_EQ(puffsIn(200), 0);
    link.freeze = 0;
    weather.weather->wind = 5;
    EXPECT_EQ(puffsIn(200), 0);
    weather.weather->wind = 18;
    EXPECT_GT(puffsIn(200), 0);
    EXPECT_EQ(calls.front().position.z, 0);
}

TEST(WindDebrisSteps, TheRoomEntryMakesOneTask) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    effects_test::showEffectWorld(link, world);
    auto room = std::make_unique<NetSystemBase>();
    installWindDebrisStep();
    startRoomEffects(room.get());
    CWindDebris* made = windDebris();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(effects_test::hasTask(*room, "CWindDebris"));
    // A second start must keep the existing task, so the same pointer is expected.
    startRoomEffects(room.get());
    EXPECT_EQ(windDebris(), made);
    // The step is installed without naming a room, so it is cleared here to keep it from running
    // in later tests.
    installRoomStep(RoomStep::WindDebris, nullptr);
    releaseModuleEffects();
    room.reset();
    EXPECT_EQ(windDebris(), nullptr);
}

}  // namespace
