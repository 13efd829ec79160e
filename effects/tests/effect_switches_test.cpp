// The effect switches: the strict thresholds of each family, the plain
// levels, and settings outside 0 … 100 held to the range.
#include "effects/effect_switches.h"

#include <gtest/gtest.h>

#include "testkit/recording_effects_link.h"

namespace {

// The rows sit on either side of each limit. With 51 and 50 the drops are on, since they need only
// the first setting above 0.5, while the trail stays off because 0.5 of detail is not above 0.5.
TEST(EffectSwitchesTest, ThresholdsAreStrict) {
    struct Case {
        int grf, dtl;
        // A column stands for every switch that shares its limits, so the six columns cover all
        // fourteen checks in the loop.
        bool sparks, vapour, dust, trail, drops, rain;
    } cases[] = {
        {0, 100, false, false, false, false, false, false},
        {100, 0, false, false, false, false, false, false},
        {1, 1, true, false, false, false, false, false},
        {1, 21, true, true, false, false, false, false},
        {21, 51, true, true, false, true, false, false},
        {21, 81, true, true, true, true, false, false},
        {50, 100, true, true, true, true, false, false},  // 0.5 is not above 0.5
        {51, 100, true, true, true, true, true, true},
        {51, 50, true, true, false, false, true, false},
        {51, 80, true, true, false, true, true, true},  // 0.8 is not above 0.8
        {51, 81, true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        const EffectSwitches s = effectLevelsFor(c.grf, c.dtl);
        SCOPED_TRACE(testing::Message() << "grf " << c.grf << " dtl " << c.dtl);
        EXPECT_EQ(switchOn(s.sparksSwitch), c.sparks);
        EXPECT_EQ(switchOn(s.sparks2Switch), c.sparks);
        EXPECT_EQ(switchOn(s.carPartsSwitch), c.sparks);
        EXPECT_EQ(switchOn(s.vapourSwitch), c.vapour);
        EXPECT_EQ(switchOn(s.dustSwitch), c.dust);
        EXPECT_EQ(switchOn(s.windDustSwitch), c.dust);
        EXPECT_EQ(switchOn(s.windLeavesSwitch), c.dust);
        EXPECT_EQ(switchOn(s.vapourTrailSwitch), c.trail);
        EXPECT_EQ(switchOn(s.fireBurstSwitch), c.trail);
        EXPECT_EQ(switchOn(s.dropsSwitch), c.drops);
        EXPECT_EQ(switchOn(s.rainSwitch), c.rain);
        EXPECT_EQ(switchOn(s.snowSwitch), c.rain);
        EXPECT_EQ(switchOn(s.lampSwitch), c.rain);
        EXPECT_EQ(switchOn(s.reflectionSwitch), c.rain);
    }
}

TEST(EffectSwitchesTest, LevelsCopyTheSettings) {
    // Settings are hundredths: 40 becomes 0.4 in the four fire and blast levels, and 70 becomes
    // 0.7 in the shadow detail.
    const EffectSwitches s = effectLevelsFor(40, 70);
    EXPECT_FLOAT_EQ(s.burningLevel, 0.4f);
    EXPECT_FLOAT_EQ(s.blastLevel, 0.4f);
    EXPECT_FLOAT_EQ(s.blastFireLevel, 0.4f);
    EXPECT_FLOAT_EQ(s.fireLevel, 0.4f);
    EXPECT_FLOAT_EQ(s.shadowDetail, 0.7f);
}

TEST(EffectSwitchesTest, HandEditedSettingsAreHeldToTheRange) {
    // Both values are above 100 and count as 100, so each level stops at 1 and the rain, which
    // needs both settings high, is on.
    const EffectSwitches high = effectLevelsFor(250, 32767);
    EXPECT_FLOAT_EQ(high.fireLevel, 1.0f);
    EXPECT_FLOAT_EQ(high.shadowDetail, 1.0f);
    EXPECT_TRUE(switchOn(high.rainSwitch));
    const EffectSwitches low = effectLevelsFor(-5, -32768);
    EXPECT_FLOAT_EQ(low.fireLevel, 0.0f);
    EXPECT_FALSE(switchOn(low.sparksSwitch));
}

TEST(EffectSwitchesTest, ApplyReadsTheGamesSettings) {
    {
        // The inner block ends the link's life before the second applyEffectLevels, which is how
        // that call comes to run without one.
        testkit::RecordingEffectsLink link;
        link.settings = {51, 81};
        applyEffectLevels();
        EXPECT_TRUE(switchOn(effectSwitches.dustSwitch));
        EXPECT_EQ(link.asked("gameSettings"), 1);
    }
    // Without a link every effect is off.
    applyEffectLevels();
    // Sparks were on with the settings 51 and 81, so finding them off shows that the second call
    // rewrote the global switches instead of leaving them.
    EXPECT_FALSE(switchOn(effectSwitches.sparksSwitch));
}

}  // namespace
