// The sounds scaled by the sound screen's settings, heard through the sound
// library's voices over offline output.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "physics/scaled_sound.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "testkit/offline_sound.h"

namespace {

// The scales outlive a test, so they are forgotten both before and after each one; otherwise a
// case expecting unscaled sound would hear the levels of its predecessor.
class ScaledSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.ready());
        forgetSoundScreenScales();
    }
    void TearDown() override { forgetSoundScreenScales(); }
    testkit::OfflineSound rig;
};

TEST_F(ScaledSoundTest, EachOperationTakesItsOwnScale) {
    const qvVector ahead(0, 2, 0);  // inside every reference distance: full level on both sides
    // Each row asks for volume 0.5. With the screen's scales the engine calls give 0.5 * 0.8 =
    // 0.4, the skid call 0.5 * 0.4 = 0.2 and the remaining ones 0.5 * 0.5 = 0.25.
    struct Case {
        const char* name;
        std::function<void(SoundSource*)> play;
        float level;  // the volume given times its scale, with the screen's 80 / 40 / 50
        float pitch;
        bool loops;
    } const cases[] = {
        {"playEngineScaled", [](SoundSource* s) { playEngineScaled(s, 0.5f); }, 0.4f, 1, false},
        {"loopEngineScaled", [](SoundSource* s) { loopEngineScaled(s, 0.5f); }, 0.4f, 1, true},
        {"loopEngineScaledPitch", [](SoundSource* s) { loopEngineScaledPitch(s, 0.5f, 0.6f); }, 0.4f, 0.6f,
         true},
        {"loopEngineScaledAt", [&](SoundSource* s) { loopEngineScaledAt(s, 5, 0.5f, ahead); }, 0.4f, 1, true},
        {"loopEngineScaledAtPitch", [&](SoundSource* s) { loopEngineScaledAtPitch(s, 5, 0.5f, 1.5f, ahead); },
         0.4f, 1.5f, true},
        {"playEngineScaledAt", [&](SoundSource* s) { playEngineScaledAt(s, 5, 0.5f, ahead); }, 0.4f, 1,
         false},
        {"loopSkidScaled", [&](SoundSource* s) { loopSkidScaled(s, 0.5f, qvVector(3, 0, 0)); }, 0.2f, 1,
         true},
        {"setSoundVolumeScaled", [](SoundSource* s) { setSoundVolumeScaled(s, 0.5f); }, 0.25f, 1, true},
        {"setSoundVolumeScaledAt", [&](SoundSource* s) { setSoundVolumeScaledAt(s, 5, 0.5f, ahead); }, 0.25f,
         1, true},
        {"playSound3DScaled", [&](SoundSource* s) { playSound3DScaled(s, 5, 0.5f, ahead); }, 0.25f, 1, false},
        {"playSoundScaled", [](SoundSource* s) { playSoundScaled(s, 0.5f); }, 0.25f, 1, false},
    };
    for (const bool screen : {false, true}) {
        if (screen)
            setSoundScreenScales(80, 40);
        else
            forgetSoundScreenScales();
        for (const Case& c : cases) {
            // A fresh source for each call, so no level, pitch or loop state carries over from the
            // row before.
            SoundSource source(c.name, 0, true);
            c.play(&source);
            const testkit::VoiceLevels got = testkit::voiceLevels(source);
            // Without the screen's scales every call must play at the 0.5 it was given, whichever
            // scale it would otherwise take.
            const float want = screen ? c.level : 0.5f;
            ASSERT_TRUE(got.playing) << c.name;
            EXPECT_NEAR(got.left, want, 2e-3f * want) << c.name << " screen " << screen;
            // Both channels must agree for the skid as well, although the vector it is given
            // points sideways.
            EXPECT_NEAR(got.right, want, 2e-3f * want) << c.name << " screen " << screen;
            // The pitch expected is the same in both passes: the scales act on volume alone.
            EXPECT_NEAR(got.pitch, c.pitch, 2e-3f) << c.name;
            EXPECT_EQ(source.oneShot == 0, c.loops) << c.name;
        }
    }
}

TEST_F(ScaledSoundTest, PositionalSoundsArePlacedAndSilentFarAway) {
    SoundSource right("right", 0, true), far("far", 0, true);
    // Scales of 100 leave the given volume of 1 unchanged on the engine call, so the right channel
    // shows the placing only.
    setSoundScreenScales(100, 100);
    // Beside the listener on the right: the left channel silent.
    loopEngineScaledAt(&right, 5, 1.0f, qvVector(2, 0, 0));
    testkit::VoiceLevels got = testkit::voiceLevels(right);
    ASSERT_TRUE(got.playing);
    EXPECT_NEAR(got.right, 1.0f, 2e-3f);
    EXPECT_LT(got.left, 1e-4f);  // the library's floor of -100 dB
    // The effects level halves a sound 200 reference distances away below
    // what can be heard.
    setSoundVolumeScaledAt(&far, 1, 1.0f, qvVector(0, 60, 0));
    // A sound too faint to hear holds no playing voice, rather than one playing at zero level.
    EXPECT_FALSE(testkit::voiceLevels(far).playing);
    // Null sources do nothing.
    playSoundScaled(nullptr, 1);
    loopSkidScaled(nullptr, 1, qvVector(), 0);
    loopEngineScaledAtPitch(nullptr, 1, 1, 1, qvVector());
}

TEST_F(ScaledSoundTest, LoopedSoundsStopInAFrameThatDoesNotKeepThem) {
    SoundSource engine("engine", 0, true);
    loopEngineScaled(&engine, 0.5f);
    // The first call ends the frame in which the loop was asked for, so the sound survives it.
    // Nobody asks again before the second call, which therefore stops it; a caller has to repeat
    // its loop request every frame.
    soundStopStale();
    EXPECT_EQ(engine.playing, 1);
    soundStopStale();
    EXPECT_EQ(engine.playing, 0);
}

}  // namespace
