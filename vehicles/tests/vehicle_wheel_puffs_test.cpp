// The dust puffs' growth and the splash sound that the player's vehicle
// feeds while its wheels spray.
#include <gtest/gtest.h>

#include <cmath>

#include "vehicles/vehicle.h"

namespace {

// Both low flag bits are needed: 1 for the wet road and 2 for the player. When a condition fails,
// the level is returned unchanged. Otherwise it becomes 0.95 × level + 0.0025 × speed, so at speed
// 10 a level of 0.5 holds: 0.475 + 0.025.
TEST(Splash, OnlyThePlayersWheelsOnWetRoadsAboveWalkingPace) {
    struct Case {
        const char* name;
        float level;
        uint32_t flags;
        float speed, after;
    };
    const Case cases[] = {
        {"from silence", 0, 3, 10, 10 * 0.0025f}, {"held at its level", 0.5f, 3, 10, 0.025f + 0.475f},
        {"not the player's", 0.5f, 1, 10, 0.5f},  {"a dry road", 0.5f, 2, 10, 0.5f},
        {"too slow", 0.5f, 3, 5, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(splashLevelAfter(c.level, c.flags, c.speed), c.after, 1e-6);
    }
}

// The size is 2 × sqrt(t / 0.8) + 0.2: 0.2 at the start, 1.2 after 0.2 s and 2.2 at 0.8 s.
TEST(WheelDust, PuffsGrowOverEightTenthsOfASecond) {
    EXPECT_FLOAT_EQ(wheelDustSize(0), 0.2f);
    EXPECT_NEAR(wheelDustSize(0.2f), 2 * std::sqrt(0.25f) + 0.2f, 1e-6);
    EXPECT_NEAR(wheelDustSize(0.8f), 2 * std::sqrt(1.0f) + 0.2f, 1e-6);
    // Past 0.8 s the growth is capped, so an age of 5 still gives 2.2.
    EXPECT_FLOAT_EQ(wheelDustSize(5), 2.2f);
}

}  // namespace
