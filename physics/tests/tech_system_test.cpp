/*
 * Checks a part whose condition is a state from 0, worn, to 1, fresh, mapped onto the
 * worn-to-fresh range of the current level. Levels must be defined in order before an upgrade can
 * select them; wear, age and direct values then move the state within its bounds.
 */
#include "physics/tech_system.h"

#include <gtest/gtest.h>

namespace {

TechSystem fresh() {
    TechSystem t;
    t.init();
    return t;
}

TEST(TechSystemTest, LevelsAreDefinedInOrder) {
    TechSystem t = fresh();
    EXPECT_FLOAT_EQ(t.value(), 1.0f);
    t.setLevel(1, 0, 2, 1);
    EXPECT_EQ(t.levelCount, 0);  // level 1 before level 0 is ignored
    t.setLevel(0, 0, 1, 1);
    t.setLevel(1, 0, 2, 1);
    EXPECT_EQ(t.levelCount, 2);
    // Level 2 is still undefined, so level 3 would leave a gap and is dropped.
    t.setLevel(3, 0, 1, 1);
    EXPECT_EQ(t.levelCount, 2);
}

TEST(TechSystemTest, ZeroLifetimeNeverWears) {
    TechSystem t = fresh();
    t.setLevel(0, 0, 10, 0);
    t.setState(0.5f);
    t.wear(100);
    EXPECT_FLOAT_EQ(t.state(), 0.5f);
    t.setAge(100);
    EXPECT_FLOAT_EQ(t.state(), 1.0f);
}

TEST(TechSystemTest, WearClampsBothWays) {
    TechSystem t = fresh();
    t.setLevel(0, 0, 10, 10);
    t.wear(5);
    EXPECT_FLOAT_EQ(t.state(), 0.5f);
    EXPECT_FLOAT_EQ(t.value(), 5.0f);
    t.wear(-100);
    EXPECT_FLOAT_EQ(t.state(), 1.0f);
    t.wear(100);
    EXPECT_FLOAT_EQ(t.state(), 0.0f);
    // A NaN must not stick: the state still reads 0, as it did before.
    t.setState(0.0f / 0.0f);
    EXPECT_FLOAT_EQ(t.state(), 0.0f);
}

TEST(TechSystemTest, UpgradeKeepingTheAmount) {
    struct Case {
        // Mode 2 carries over the amount, here 50 of 100. In 0..200 that is 0.25; in 60..200 it
        // lies below the worn end and clamps to 0; in 0..40 it clamps to 1.
        float worn1, fresh1, expected;
    } cases[] = {{0, 200, 0.25f}, {60, 200, 0.0f}, {0, 40, 1.0f}};
    for (const Case& c : cases) {
        TechSystem t = fresh();
        t.upgradeMode = 2;
        t.setLevel(0, 0, 100, 1);
        t.setLevel(1, c.worn1, c.fresh1, 1);
        t.setState(0.5f);
        t.set_upgrade(1);
        EXPECT_EQ(t.level, 1);
        EXPECT_FLOAT_EQ(t.state(), c.expected) << c.worn1 << ".." << c.fresh1;
    }
}

TEST(TechSystemTest, UpgradeModes) {
    for (int mode : {0, 1, 3}) {
        TechSystem t = fresh();
        t.upgradeMode = mode;
        t.setLevel(0, 0, 1, 1);
        t.setLevel(1, 0, 2, 1);
        t.setState(0.3f);
        t.set_upgrade(1);
        float expected = mode == 0 ? 1.0f : mode == 1 ? 0.0f : 0.3f;
        EXPECT_FLOAT_EQ(t.state(), expected) << mode;
    }
}

TEST(TechSystemTest, DecreasingRangeSetValue) {
    TechSystem t = fresh();
    // The fresh end is the lower one, so 0.9 gives -0.1 / -0.2 = 0.5, while 2.0 gives -5 and
    // clamps to 0.
    t.setLevel(0, 1.0f, 0.8f, 1);
    t.setValue(0.9f);
    EXPECT_NEAR(t.state(), (0.9f - 1.0f) / -0.2f, 1e-6);
    t.setValue(2.0f);
    EXPECT_FLOAT_EQ(t.state(), 0.0f);
    t.setValue(0.1f);
    EXPECT_FLOAT_EQ(t.state(), 1.0f);
}

TEST(TechSystemDeathTest, UpgradeBeyondDefinedLevelsIsFatal) {
    TechSystem t = fresh();
    t.setLevel(0, 0, 1, 1);
    EXPECT_EXIT(t.set_upgrade(2), testing::ExitedWithCode(1), "");
}

}  // namespace
