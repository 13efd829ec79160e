// The dust puffs' growth and the splash sound that the player's vehicle
// feeds while its wheels spray.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/effect_switches.h"
#include "render/collision_shape.h"
#include "testkit/recording_vehicle_game_link.h"
#include "vehicles/tests/vehicle_world.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

// Checks splashSoundLevel, wheelDustSize and wheelDustSide against worked values, with no world
// behind them. A fixture then runs dustFromWheels on a small lorry and reads the puffs that the
// recording link collects. That test sets the wheel's contact, the speeds and the global dust
// switch by hand before it calls.
TEST(Splash, OnlyThePlayersWheelsOnWetRoadsAboveWalkingPace) {
    struct Case {
        const char* name;
        float level;
        uint32_t flags;
        float speed, after;
    };
    // The level keeps 95 percent of itself and gains 0.0025 per unit of speed: at speed 10, 0.5
    // becomes 0.475 + 0.025, which is 0.5 again. With either flag bit missing, or at speed 5, it
    // comes back unchanged.
    const Case cases[] = {
        {"from silence", 0, 3, 10, 10 * 0.0025f}, {"held at its level", 0.5f, 3, 10, 0.025f + 0.475f},
        {"not the player's", 0.5f, 1, 10, 0.5f},  {"a dry road", 0.5f, 2, 10, 0.5f},
        {"too slow", 0.5f, 3, 5, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(splashSoundLevel(c.level, c.flags, c.speed), c.after, 1e-6);
    }
}

TEST(WheelDust, PuffsGrowOverEightTenthsOfASecond) {
    EXPECT_FLOAT_EQ(wheelDustSize(0), 0.2f);
    // The size follows 2 * sqrt(age / 0.8) + 0.2: age 0.2 gives 2 * 0.5 + 0.2 = 1.2, age 0.8 gives
    // 2.2, and an older puff stays there.
    EXPECT_NEAR(wheelDustSize(0.2f), 2 * std::sqrt(0.25f) + 0.2f, 1e-6);
    EXPECT_NEAR(wheelDustSize(0.8f), 2 * std::sqrt(1.0f) + 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(wheelDustSize(5), 2.2f);
}

TEST(WheelDust, DrivenWheelsThrowItAwayFromTheWayTheyRoll) {
    struct Case {
        const char* name;
        bool driven;
        float groundSpeed, forwardSpeed;
        int side;
    };
    // Side 1 throws backwards, -1 forwards, 0 not at all. A sideways slide has no forward speed
    // but enough ground speed, and counts as rolling forwards.
    const Case cases[] = {
        {"rolling forwards: backwards", true, 10, 10, 1},
        {"backing: forwards", true, 3, -3, -1},
        {"a wheel not driven", false, 10, 10, 0},
        {"walking pace", true, 1.0f, 1.0f, 0},
        {"sliding sideways", true, 4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wheelDustSide(c.driven, c.groundSpeed, c.forwardSpeed), c.side);
    }
}

class WheelDustTest : public vehicletest::VehicleWorld {
protected:
    void TearDown() override {
        effectSwitches.dustSwitch = savedSwitch;
        VehicleWorld::TearDown();
    }
    // Read when the fixture is constructed, before the test body changes the global switch, so
    // TearDown can put the old value back.
    float savedSwitch = effectSwitches.dustSwitch;
    testkit::RecordingVehicleGameLink link;
};

TEST_F(WheelDustTest, ADrivenWheelOnLooseGroundThrowsDustBehindItOrAheadWhenBacking) {
    effectSwitches.dustSwitch = 1;
    _Vehicle* v = onModel(types.smallLorry);
    v->flags |= kVehicleFlagLamps;
    _Car_V& m = *v->physicalModel();
    TagRecord loose;
    loose.code = 1;
    loose.value = 2;
    m.wheel[0].query.hitTag = &loose;
    m.wheel[0].point = qvVector(-1, 2, 0);
    struct Case {
        const char* name;
        float groundSpeed, forwardSpeed;
        float directionY;  // 0: no dust
    };
    const Case cases[] = {
        {"rolling forwards", 10, 10, -1},
        {"backing", 3, -3, 1},
        {"standing", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The link keeps adding puffs, so the count below holds for one case only after this.
        link.gritPuffs.clear();
        m.shownGroundSpeed = c.groundSpeed;
        m.shownVel = c.forwardSpeed;
        v->dustFromWheels();
        if (c.directionY == 0) {
            EXPECT_TRUE(link.gritPuffs.empty());
            EXPECT_EQ(v->dustSide[0], 0);
            continue;
        }
        // Only the wheel on loose ground throws any.
        ASSERT_EQ(link.gritPuffs.size(), 1u);
        const auto& puff = link.gritPuffs[0];
        EXPECT_EQ(puff.point.y, 2);
        EXPECT_NEAR(puff.direction.y, c.directionY, 1e-5);
        EXPECT_NEAR(puff.direction.z, 0.3f, 1e-5);
        EXPECT_FALSE(puff.colourFlag);  // kind 2: the plain colours
    }
    // The tag lives on this function's stack, and the vehicle's world is torn down later.
    m.wheel[0].query.hitTag = nullptr;
}

}  // namespace
