/*
 * Checks the force feedback effects by what they send to a recording device that stands in for the
 * wheel's motors. The fixture sets up the recorder, adds a virtual wheel and initialises the
 * joysticks; effects made after that create their device effect in the constructor. Setting an
 * effect starts it if needed and sends an update only when the change is large enough, so the
 * tests clear the recorded calls before each step and count what follows. The last test runs the
 * same effects with no force device at all.
 */
#include "viewer/ffb_effects.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/result_codes.h"
#include "platform/virtual_joystick.h"
#include "testkit/recording_force_device.h"
#include "viewer/tests/joystick_fixture.h"

namespace {

using platform::ForceKind;
using testkit::RecordingForceDevice;
using Op = RecordingForceDevice::Op;

// Holds one recorder and one wheel per test. The wheel must exist before the joysticks are
// initialised, and it goes away only after they are released.
class FfbEffectsTest : public JoystickFixture {
protected:
    void SetUp() override {
        JoystickFixture::SetUp();
        testkit::installRecordingForces("FF", &forces);
        wheel = std::make_unique<platform::VirtualJoystick>("FF wheel", platform::kSubtypeWheel, 3, 10, 1);
        ASSERT_EQ(initJoysticks(0), 0u);
        // The tests use forces without checking it; a fatal failure here keeps googletest from
        // running the test body.
        ASSERT_NE(forces, nullptr);
    }
    void TearDown() override {
        releaseJoysticks();
        wheel.reset();
        JoystickFixture::TearDown();
    }
    // The updates sent since the last look.
    size_t updates() {
        const size_t n = forces->callsOf(Op::Update).size();
        forces->clearCalls();
        return n;
    }

    std::shared_ptr<RecordingForceDevice> forces;
    std::unique_ptr<platform::VirtualJoystick> wheel;
};

// The device effects are created in the order of the declarations, so made[0] to made[4] follow
// them. The constructor's number means different things: the spring's two coefficients, the
// constant force's magnitude, and both gain and magnitude for the bounce.
TEST_F(FfbEffectsTest, EffectsAreMadeWithTheirSettings) {
    cFFBEF_offRoad offRoad;
    cFFBEF_ToCenter spring(9000);
    cFFBEF_ResistOnMove damper;
    cFFBEF_Constant constant(10000);
    cFFBEF_bounce bounce(7000);
    const auto made = forces->callsOf(Op::Create);
    ASSERT_EQ(made.size(), 5u);
    EXPECT_EQ(ffbEffectCount(), 5);
    for (const auto& c : made) EXPECT_EQ(c.effect.durationUs, 1000000u);

    EXPECT_EQ(made[0].effect.kind, ForceKind::Sine);
    EXPECT_EQ(made[0].effect.gain, 10000);
    EXPECT_EQ(made[0].effect.magnitude, 2000);
    EXPECT_EQ(made[0].effect.periodUs, 1000000u);
    EXPECT_EQ(made[1].effect.kind, ForceKind::Spring);
    EXPECT_EQ(made[1].effect.positiveCoefficient, 9000);
    EXPECT_EQ(made[1].effect.negativeCoefficient, 9000);
    EXPECT_EQ(made[1].effect.positiveSaturation, 10000u);
    EXPECT_EQ(made[1].effect.deadBand, 0);
    EXPECT_EQ(made[2].effect.kind, ForceKind::Damper);
    EXPECT_EQ(made[2].effect.positiveCoefficient, 5000);
    EXPECT_EQ(made[2].effect.deadBand, 500);
    EXPECT_EQ(made[3].effect.kind, ForceKind::Constant);
    EXPECT_EQ(made[3].effect.gain, 10000);
    EXPECT_EQ(made[3].effect.magnitude, 10000);
    EXPECT_EQ(made[4].effect.kind, ForceKind::Square);
    EXPECT_EQ(made[4].effect.gain, 7000);
    EXPECT_EQ(made[4].effect.magnitude, 7000);
    EXPECT_TRUE(logged("\nJOYSTICK: cFFBEF_ToCenter: enumerate (DIEFT_CONDITION)"));
    // Nothing plays before the first set.
    EXPECT_TRUE(forces->callsOf(Op::Start).empty());
}

// The third argument is a frequency: 2.0 gives a period of 1000000 / 2 = 500000 microseconds. Only
// the period decides whether an update goes out.
TEST_F(FfbEffectsTest, TheOffRoadRumbleSendsOnlyAChangeOfPeriod) {
    cFFBEF_offRoad e;
    forces->clearCalls();
    e.set(0.5f, 0.0f, 1.0f);  // the period it was made with
    ASSERT_EQ(forces->calls().size(), 1u);
    EXPECT_EQ(forces->calls()[0].op, Op::Start);
    EXPECT_EQ(forces->calls()[0].value, platform::kForceInfinite);
    EXPECT_EQ(e.started, 1);
    forces->clearCalls();

    // The period would be 952381, too close to the stored one, so the new magnitude and offset are
    // not sent either.
    e.set(0.9f, 0.3f, 1.05f);  // 4.8 % shorter
    EXPECT_EQ(updates(), 0u);
    e.set(0.8f, -0.2f, 2.0f);
    const auto sent = forces->callsOf(Op::Update);
    ASSERT_EQ(sent.size(), 1u);
    // Magnitude and offset both scale by 5000: 0.8 gives 4000 and -0.2 gives -1000.
    EXPECT_EQ(sent[0].effect.magnitude, 4000);
    EXPECT_EQ(sent[0].effect.offset, -1000);
    EXPECT_EQ(sent[0].effect.periodUs, 500000u);
    EXPECT_EQ(e.period, 500000u);
    EXPECT_TRUE(forces->callsOf(Op::Start).empty());
    forces->clearCalls();

    // No period can be formed from a frequency of zero or below, so the call leaves the device and
    // the stored period alone.
    for (float bad : {0.0f, -3.0f}) e.set(1.0f, 0.0f, bad);
    EXPECT_TRUE(forces->calls().empty());
    EXPECT_EQ(e.period, 500000u);
}

TEST_F(FfbEffectsTest, SpringDamperAndConstantForceHaveTheirThresholds) {
    cFFBEF_ToCenter spring(9000);
    cFFBEF_ResistOnMove damper;
    cFFBEF_Constant constant(0);
    forces->clearCalls();

    // The gain would go from 10000 to 9600, which is too small a step to send.
    spring.set(0.96f, 0.0f);  // 4 % less gain
    EXPECT_EQ(updates(), 0u);
    spring.set(0.75f, 0.0f);
    EXPECT_EQ(updates(), 1u);
    EXPECT_EQ(spring.gain, 7500);
    spring.set(0.75f, 0.25f);  // the centre moves, and goes to the device with the gain
    const auto sent = forces->callsOf(Op::Update);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].effect.gain, 7500);
    EXPECT_EQ(sent[0].effect.offset, 2500);
    // callsOf leaves the record as it is, so the same update is counted again here, and the record
    // is emptied for the damper.
    EXPECT_EQ(updates(), 1u);

    damper.set(0.96f);
    EXPECT_EQ(updates(), 0u);
    damper.set(0.5f);
    EXPECT_EQ(updates(), 1u);
    EXPECT_EQ(damper.gain, 5000);

    // From a stored force of 0 any force is sent; then only changes beyond 2 %.
    constant.set(0.001f);
    EXPECT_EQ(updates(), 1u);
    constant.set(0.5f);
    EXPECT_EQ(updates(), 1u);
    // 5050 against the stored 5000 is a change of 1 %, so nothing is sent.
    constant.set(0.505f);
    EXPECT_EQ(updates(), 0u);
    constant.set(-0.5f);
    const auto pushed = forces->callsOf(Op::Update);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0].effect.magnitude, -5000);
}

// Unlike the other effects, equal values are sent again: each knock gives stop, update and start,
// in that order. The time is in seconds, so 0.05 becomes 50000 microseconds.
TEST_F(FfbEffectsTest, TheBounceRestartsOnEveryKnock) {
    cFFBEF_bounce bounce(10000);
    forces->clearCalls();
    bounce.fire(0.6f, 0.05f);
    bounce.fire(0.6f, 0.05f);
    const auto& calls = forces->calls();
    ASSERT_EQ(calls.size(), 6u);
    for (int knock = 0; knock < 2; ++knock) {
        EXPECT_EQ(calls[3 * knock].op, Op::Stop);
        EXPECT_EQ(calls[3 * knock + 1].op, Op::Update);
        EXPECT_EQ(calls[3 * knock + 1].effect.magnitude, 6000);
        EXPECT_EQ(calls[3 * knock + 1].effect.periodUs, 50000u);
        EXPECT_EQ(calls[3 * knock + 2].op, Op::Start);
        // Played once and not endlessly, and started stays 0 afterwards.
        EXPECT_EQ(calls[3 * knock + 2].value, 1u);
    }
    EXPECT_EQ(bounce.started, 0);
}

// Stopping clears started but not the stored values, so the same set again sends a start and no
// update.
TEST_F(FfbEffectsTest, AStoppedEffectStartsAgainWithItsNextSet) {
    cFFBEF_ResistOnMove damper;
    damper.set(1.0f);
    stopFFBEffect(&damper);
    EXPECT_EQ(damper.started, 0);
    forces->clearCalls();
    damper.set(1.0f);
    ASSERT_EQ(forces->calls().size(), 1u);
    EXPECT_EQ(forces->calls()[0].op, Op::Start);
    EXPECT_EQ(damper.started, 1);
    // A null effect is accepted and ignored.
    stopFFBEffect(nullptr);
}

TEST_F(FfbEffectsTest, ReleasedEffectsAreFreedOnTheDeviceAndDoNothingMore) {
    // On the heap so that it can be destroyed in the middle of the test.
    auto spring = std::make_unique<cFFBEF_ToCenter>(9000);
    cFFBEF_Constant constant(10000);
    EXPECT_EQ(forces->liveEffects(), 2);
    spring.reset();  // an effect that goes away frees its device effect
    EXPECT_EQ(forces->liveEffects(), 1);
    EXPECT_EQ(ffbEffectCount(), 1);
    // Frees the device effects while the constant object lives on; it must then report that it is
    // not created and send nothing.
    releaseFFBEffects();
    EXPECT_EQ(forces->liveEffects(), 0);
    EXPECT_EQ(ffbEffectCount(), 0);
    EXPECT_FALSE(constant.created());
    forces->clearCalls();
    constant.set(0.2f);
    stopFFBEffect(&constant);
    EXPECT_TRUE(forces->calls().empty());
}

TEST_F(FfbEffectsTest, ARefusedEffectIsLoggedAndStaysHarmless) {
    // The two effects are refused for different reasons: the bounce needs a square wave, an
    // unsupported kind (80004001h), and the constant force meets the failing create (80004005h).
    forces->setSupported(ForceKind::Square, false);
    forces->failOn(Op::Create);
    cFFBEF_bounce bounce(10000);
    cFFBEF_Constant constant(10000);
    EXPECT_FALSE(bounce.created());
    EXPECT_TRUE(logged("CreateEffect(cFFBEF_Constant) failed - 80004001h\n"));
    EXPECT_TRUE(logged("CreateEffect(cFFBEF_Constant) failed - 80004005h\n"));
    // Calls on an effect that was never created have to pass without effect, since its owner may
    // keep using it.
    bounce.fire(1.0f, 0.1f);
    constant.set(1.0f);
    EXPECT_EQ(forces->liveEffects(), 0);
    EXPECT_EQ(ffbEffectCount(), 0);
}

using FfbWithoutDeviceTest = JoystickFixture;

// Uses the plain joystick fixture, so there is neither a wheel nor a recorder, and initialising
// reports an error.
TEST_F(FfbWithoutDeviceTest, WithoutAForceFeedbackDeviceEffectsDoNothing) {
    EXPECT_EQ(initJoysticks(0), platform::kErrGeneric);
    cFFBEF_offRoad offRoad;
    cFFBEF_ToCenter spring(9000);
    cFFBEF_bounce bounce(10000);
    EXPECT_FALSE(offRoad.created());
    offRoad.set(1.0f, 0.0f, 10.0f);
    spring.set(0.5f, 0.5f);
    bounce.fire(1.0f, 0.1f);
    stopFFBEffect(&spring);
    EXPECT_EQ(offRoad.started, 0);
    EXPECT_EQ(ffbEffectCount(), 0);

    // A joystick without force feedback is no better.
    platform::VirtualJoystick plain("Plain", platform::kSubtypeWheel, 2, 4, 0);
    // Initialising succeeds this time, so a good result does not yet mean that effects can be
    // created.
    ASSERT_EQ(initJoysticks(0), 0u);
    cFFBEF_Constant constant(10000);
    EXPECT_FALSE(constant.created());
}

}  // namespace
