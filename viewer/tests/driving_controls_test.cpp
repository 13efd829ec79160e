// The rules the driving controls are made of: steering curve and blend,
// pedal axes, the gear-command table and the debugging keys.
#include "viewer/driving_controls.h"

#include <gtest/gtest.h>

#include <vector>

#include "viewer/viewer_settings.h"

namespace {

// Starts each test with no key bound, so only the actions a test presses can influence the result.
// The configurations, input state and viewer settings are global and are put back afterwards.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetInputConfigs();
        inputState = InputState();
        config = InputDeviceConfig();
        for (int a = 0; a < kGameActionCount; ++a) config.primary[a] = kNoControl;
    }
    void TearDown() override {
        resetInputConfigs();
        inputState = InputState();
        viewerSettings = ViewerSettings();
    }
    // Binds the action to a key of its own and sets the key's state.
    void press(int action, int state = 1) {
        // Adding 1 to the action number gives every action a key of its own, so two pressed
        // actions can't disturb each other.
        config.primary[action] = 1 + action;
        inputState.controls[1 + action].down = static_cast<uint8_t>(state);
    }
    InputDeviceConfig config;
};

// The curve is odd, and inputs beyond full lock are held at the end: 2.0 gives 1.0.
TEST(SteeringResponse, FollowsTheTwoCubicsAndKeepsTheSign) {
    struct Case {
        float in, out;
    };
    const Case cases[] = {{0, 0},         {0.5f, 0.25f}, {1.0f, 1.0f}, {-0.3f, -0.0948f},
                          {-1.0f, -1.0f}, {2.0f, 1.0f}};
    for (const Case& c : cases) EXPECT_NEAR(steeringResponse(c.in), c.out, 1e-5f) << c.in;
    // The pieces meet at 0.5 with the same slope (one-sided differences).
    const float e = 1e-3f;
    // The tolerance is wider than the step because a one-sided difference also picks up some of
    // the curvature.
    EXPECT_NEAR((steeringResponse(0.5f + e) - steeringResponse(0.5f)) / e, 1.0f, 1e-2f);
    EXPECT_NEAR((steeringResponse(0.5f) - steeringResponse(0.5f - e)) / e, 1.0f, 1e-2f);
}

TEST(SteeringBlend, AQuickSwingUsesTheRawReadingASteadyOneTheFilteredValue) {
    // 3·sqrt(0.8) + 0.1 is about 2.78, which is held at 1, so the raw reading comes through whole.
    EXPECT_FLOAT_EQ(steeringBlend(0.8f, 0.0f), 0.8f);  // k = 1
    EXPECT_FLOAT_EQ(steeringBlend(0.5f, 0.5f), 0.5f);
    // A small difference is mostly filtered: k = 3·sqrt(0.01) + 0.1 = 0.4.
    EXPECT_NEAR(steeringBlend(0.51f, 0.5f), 0.6f * 0.5f + 0.4f * 0.51f, 1e-6f);
}

// On a combined axis the positive half is throttle as it stands and the negative half is brake
// cubed: -0.5 gives 0.5³ = 0.125. Separate pedals read -1 when released.
TEST(Pedals, CombinedAxisBrakesCubicallySeparatePedalsRestAtZero) {
    const PedalLevels half = combinedPedal(-0.5f);
    EXPECT_FLOAT_EQ(half.throttle, 0);
    EXPECT_FLOAT_EQ(half.brake, 0.125f);
    const PedalLevels up = combinedPedal(0.7f);
    EXPECT_FLOAT_EQ(up.throttle, 0.7f);
    EXPECT_FLOAT_EQ(up.brake, 0);
    const PedalLevels rest = separatePedals(-1, -1);
    EXPECT_FLOAT_EQ(rest.throttle, 0);
    EXPECT_FLOAT_EQ(rest.brake, 0);
}

// State 1 of the up and down keys shifts by one step, while state 2 goes straight to first gear or
// reverse. Opposing keys together give neutral. A direct gear g is returned as 21 + g, so gear 5
// gives 26.
TEST_F(ControlsTest, ManualGearboxCommands) {
    struct Case {
        std::vector<std::pair<int, int>> keys;  // action, state
        int expected;
    };
    const Case cases[] = {
        {{}, kGearKeep},
        {{{VVK_CARV_GEARUP, 1}}, kGearUp},
        {{{VVK_CARV_GEARUP, 2}}, kGearDirectFirst},
        {{{VVK_CARV_GEARDOWN, 1}}, kGearDown},
        {{{VVK_CARV_GEARDOWN, 2}}, kGearReverse},
        {{{VVK_CARV_GEARUP, 1}, {VVK_CARV_GEARDOWN, 1}}, kGearNeutral},
        {{{VVK_CARV_GEARUP, 1}, {VVK_CARV_GEARR, 1}}, kGearNeutral},
        {{{VVK_CARV_GEARR, 1}}, kGearReverse},
        {{{VVK_CARV_GEARN, 1}}, kGearNeutral},
        {{{VVK_CARV_GEAR1, 1}}, 22},
        {{{VVK_CARV_GEAR5, 1}}, 26},
        {{{VVK_CARV_GEAR6, 1}}, kGearKeep},  // six gears: the key of the sixth is not read
    };
    for (const Case& c : cases) {
        // googletest calls SetUp once for the whole test; without this call the keys of one case
        // would still be down in the next.
        SetUp();
        for (auto [action, state] : c.keys) press(action, state);
        EXPECT_EQ(gearCommand(config, false, 6), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(ControlsTest, GearCountsAboveNineReadOnlyTheGearActions) {
    press(VVK_VIEWER_LEFT);  // the action after GEAR9's neighbours
    // Bound but not down, so it must not give neutral.
    press(VVK_CARV_GEARN, 0);
    EXPECT_EQ(gearCommand(config, false, 14), kGearKeep);
    press(VVK_CARV_GEAR9);
    // Fourteen gears are allowed, but there are keys only up to the ninth, which gives 21 + 9 =
    // 30.
    EXPECT_EQ(gearCommand(config, false, 14), 30);
}

// With a shifter, no gear engaged means neutral; without one, no key means the gear is kept.
TEST_F(ControlsTest, AutomaticGearboxCommands) {
    struct Case {
        int shifter;
        std::vector<int> actions;
        int expected;
    };
    const Case cases[] = {
        {0, {}, kGearKeep},
        {1, {}, kGearNeutral},
        {0, {VVK_CARV_GEARUP}, kGearDrive},
        {0, {VVK_CARV_GEARDOWN}, kGearReverse},
        {0, {VVK_CARV_GEARR}, kGearReverse},
        {0, {VVK_CARV_GEARUP, VVK_CARV_GEARR}, kGearNeutral},
        {0, {VVK_CARV_GEARN}, kGearNeutral},
        {1, {VVK_CARV_GEAR3}, kGearDrive},
        {1, {VVK_CARV_GEAR4}, kGearReverse},
        {1, {VVK_CARV_GEARUP}, kGearNeutral},  // the shifter reads gears 3 and 4 instead
    };
    for (const Case& c : cases) {
        SetUp();
        // This has to follow SetUp, which replaces the whole configuration.
        config.shifter = c.shifter;
        for (int a : c.actions) press(a);
        EXPECT_EQ(gearCommand(config, true, 6), c.expected) << "case " << (&c - cases);
    }
}

TEST_F(ControlsTest, DebugKeysCycleOnlySwitchesRaisedInTheSettings) {
    // Clears the whole input state first, so each call presents exactly the given keys and nothing
    // left from the call before.
    auto keys = [](std::initializer_list<int> codes) {
        inputState = InputState();
        for (int k : codes) inputState.controls[k].down = 1;
        applyDebugKeys();
    };
    viewerSettings.traceVeh = 1;
    viewerSettings.roadTraceLevel = 1;
    viewerSettings.bolvanShow = 0;
    keys({189, 17});
    EXPECT_EQ(viewerSettings.traceVeh, 2);
    // The other switch is raised too, but must stay put, since it answers to a different second
    // key.
    EXPECT_EQ(viewerSettings.roadTraceLevel, 1);
    keys({189, 17});
    EXPECT_EQ(viewerSettings.traceVeh, 1);
    keys({189, 16});
    EXPECT_EQ(viewerSettings.roadTraceLevel, 2);
    keys({187, 17});
    EXPECT_EQ(viewerSettings.bolvanShow, 0);
    viewerSettings.bolvanShow = 1;
    // This switch has three raised values and goes back to 1 after 3, never to 0, from which the
    // keys could not raise it again.
    for (int expected : {2, 3, 1}) {
        keys({187, 17});
        EXPECT_EQ(viewerSettings.bolvanShow, expected);
    }
    viewerSettings.traceVeh = 0;
    keys({189, 17});
    EXPECT_EQ(viewerSettings.traceVeh, 0);
}

}  // namespace
