// The snow and rain tasks in a room: emission from the weather's level, the
// height bands, the colours, the rain switch of the module, the active
// limit from the frame rate, and a frame without a followed vehicle.
#include "effects/snow_rain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "effects_fixture.h"
#include "engine/warning_log.h"
#include "platform/crt.h"
#include "render/material.h"
#include "testkit/effect_world.h"
#include "testkit/recording_effects_link.h"
#include "testkit/temp_dir.h"

namespace {

class SnowRainTest : public ::testing::Test {
protected:
    // The directory is the first member, so it is entered before the world is built, and warn.log
    // is written and read there.
    SnowRainTest() : dir(testkit::TempDir::Enter::Yes) {
        afterThis = new qvGroupNode("afterThis");
        world.foreground->pushChild(0, afterThis);
        link.foreground = world.foreground.get();
        link.modules["common"] = world.common.get();
        link.palette = &world.palette;
        link.hasVehicle = true;
        at(100);
        weather.setLevel(0.9);
        room = std::make_unique<NetSystemBase>();
        room->frameStep = 0.1;
        // A fixed seed makes the births repeat from run to run, so the counts of living particles
        // can be tested.
        platform::crtSrand(1);
    }
    // The room goes first, and its tasks with it, while the world and the link they use still
    // exist.
    ~SnowRainTest() override { room.reset(); }

    // Viewer and vehicle move together; the body's row 3 is its position.
    void at(float z) {
        link.viewer = qvVector(3500, -4400, z);
        link.vehicle.body.row[3] = link.viewer;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) room->runFrame(room->frameStep);
    }
    MaterialRecord* material(const char* name) {
        int index = 0;
        return findMaterial(name, world.common.get(), index);
    }

    testkit::TempDir dir;
    testkit::EffectWorld world;
    testkit::RecordingEffectsLink link;
    effects_test::StillWeather weather;
    qvGroupNode* afterThis;
    std::unique_ptr<NetSystemBase> room;
};

TEST_F(SnowRainTest, RainFallsAroundAViewerLowEnoughInBadWeather) {
    // Never deleted here: the task belongs to the room it is given and is released with it.
    auto* rain = new CRain(room.get(), material("rain"));
    EXPECT_STREQ(rain->name(), "CRain");
    EXPECT_EQ(rain->priority(), 98);
    // Into the second list of the module's rain switch.
    ASSERT_NE(rain->drawNode, nullptr);
    EXPECT_EQ(rain->rainNode()->under(), world.rainKey);
    EXPECT_EQ(world.rainKey->childList(1), rain->drawNode);
    EXPECT_EQ(material("rain")->flags & 0x40002u, 0x40002u);
    // A task's first run comes one frame after it is made, so four frames give three runs.
    frames(4);
    EXPECT_TRUE(rain->particles.enabled());
    EXPECT_TRUE(rainBand);
    EXPECT_GT(rain->particles.alive(), 100);
    EXPECT_GT(rain->drawNode->count(), 0);
    EXPECT_EQ(rain->drawNode->count() % 3, 0);
    // The limit at a step of 0.1 s. TheLimitFollowsTheFrameRate has two more points of the same
    // rule.
    EXPECT_EQ(rain->particles.activeLimit, 700);
    // Palette entry 8 (grey 100) lightened by 0.425, opaque.
    EXPECT_EQ(rain->particles.colour, 0xFFD0D0D0u);
}

TEST_F(SnowRainTest, BelowTheLevelNothingIsBornAndTheLivingFallOut) {
    auto* rain = new CRain(room.get(), material("rain"));
    frames(3);
    const int before = rain->particles.alive();
    ASSERT_GT(before, 0);
    // Just under the 0.7 at which rain begins. Drops already in the air are left to fall: the next
    // frame may not add to them, and ten more, one second in all, must empty the air.
    weather.setLevel(0.69);
    frames(1);
    EXPECT_FALSE(rain->particles.enabled());
    EXPECT_LE(rain->particles.alive(), before);
    frames(10);
    EXPECT_EQ(rain->particles.alive(), 0);
}

TEST_F(SnowRainTest, TheHeightBandsAreStrict) {
    auto* rain = new CRain(room.get(), material("rain"));
    auto* snow = new CSnow(room.get(), material("snow"));
    // The rows close in on the edges: snow begins between 470 and 472, rain ends between 472 and
    // 475, and at 472 both fall.
    struct Case {
        float z;
        bool rains, snows;
    } cases[] = {{0, false, false},  {100, true, false}, {470, true, false}, {472, true, true},
                 {475, false, true}, {500, false, true}, {580, false, false}};
    for (const Case& c : cases) {
        at(c.z);
        // Two frames, because in the first one after their making the tasks do not run yet.
        frames(2);
        EXPECT_EQ(rain->particles.enabled(), c.rains) << c.z;
        EXPECT_EQ(snow->particles.enabled(), c.snows) << c.z;
        EXPECT_EQ(rainBand, c.rains) << c.z;
        EXPECT_EQ(snowBand, c.snows) << c.z;
    }
}

TEST_F(SnowRainTest, SnowIsGreyedByTheSceneLight) {
    at(500);
    auto* snow = new CSnow(room.get(), material("snow"));
    ASSERT_NE(snow->drawNode, nullptr);
    EXPECT_EQ(afterThis->childList(0), snow->drawNode);
    // The opacity stays at 0xBF while the three channels share one grey: 63 in the dark, 127 at
    // 0.4 and 193 in full light, so the grey does not rise evenly with the light.
    struct Case {
        float light;
        uint32_t colour;
    } cases[] = {{0.4f, 0xBF7F7F7F}, {1.0f, 0xBFC1C1C1}, {0.0f, 0xBF3F3F3F}};
    for (const Case& c : cases) {
        weather.weather->sceneLight = c.light;
        frames(2);
        EXPECT_EQ(snow->particles.colour, c.colour) << c.light;
    }
    EXPECT_GT(snow->particles.alive(), 0);
}

TEST_F(SnowRainTest, TheModulesRainSwitchStopsTheRain) {
    auto* rain = new CRain(room.get(), material("rain"));
    // The rain hangs in list 1, so index 0 hides it. Hidden comes first, so that no drop from an
    // earlier frame can be counted.
    world.rainKey->index = 0;
    frames(3);
    EXPECT_EQ(rain->particles.alive(), 0);
    world.rainKey->index = 1;
    frames(3);
    EXPECT_GT(rain->particles.alive(), 0);
}

TEST_F(SnowRainTest, WithoutTheRainSwitchTheRainHangsUnderTheEffectsGroup) {
    // Taken out of its parent before it is deleted, so the tree keeps no pointer to it, and all
    // before the rain is made, which looks for the switch then.
    world.rainKey->detach();
    delete world.rainKey;
    world.rainKey = nullptr;
    auto* rain = new CRain(room.get(), material("rain"));
    ASSERT_NE(rain->drawNode, nullptr);
    EXPECT_EQ(rain->rainNode()->under(), afterThis);
    EXPECT_NE(dir.read("warn.log").find("rain_key not found"), std::string::npos);
    frames(3);
    EXPECT_GT(rain->particles.alive(), 0);
}

TEST_F(SnowRainTest, AFrameWithoutAFollowedVehicleStepsNothing) {
    link.hasVehicle = false;
    auto* rain = new CRain(room.get(), material("rain"));
    auto* snow = new CSnow(room.get(), material("snow"));
    frames(3);
    EXPECT_EQ(rain->particles.alive(), 0);
    EXPECT_EQ(snow->particles.alive(), 0);
    // The task did run, in two of the three frames; it only left its particles alone.
    EXPECT_EQ(rain->runCount(), 2);
}

TEST_F(SnowRainTest, TheLimitFollowsTheFrameRate) {
    auto* rain = new CRain(room.get(), material("rain"));
    room->frameStep = 0.25;
    frames(3);
    EXPECT_EQ(rain->particles.activeLimit, 50);
    // A step of zero gives no frame rate to divide out, and the limit must still come out finite,
    // at 2000.
    room->frameStep = 0;
    frames(1);
    EXPECT_EQ(rain->particles.activeLimit, 2000);
}

// With m = (level - 0.7) / 0.3, held at 0.5 or more, the interval is ((1 - m)² * 10 + 1) times the
// step. Level 0.7 therefore gives the same 3.5 steps as 0.85; 0.94 gives m = 0.8 and 1.4 steps,
// and 1.0 exactly one.
TEST(SnowRainIntervalTest, TheIntervalShortensAsTheWeatherWorsens) {
    EXPECT_NEAR(precipitationInterval(0.7, 0.01), 0.035, 1e-9);
    EXPECT_NEAR(precipitationInterval(0.85, 0.01), 0.035, 1e-9);  // m = 0.5
    EXPECT_NEAR(precipitationInterval(1.0, 0.01), 0.01, 1e-7);
    EXPECT_NEAR(precipitationInterval(0.94, 0.0001), (0.2 * 0.2 * 10 + 1) * 0.0001, 1e-7);
}

TEST(SnowRainDeathTest, AMissingMaterialStopsTheProgram) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    NetSystemBase room;
    // The constructor ends the process, so it runs in a child. The empty pattern accepts whatever
    // the child prints, and the message is looked for in the log, which the child writes in the
    // same directory.
    EXPECT_EXIT(CSnow(&room, nullptr), ::testing::ExitedWithCode(kFatalExitCode), "");
    EXPECT_NE(dir.read("warn.log").find("Snow material not found."), std::string::npos);
}

}  // namespace
