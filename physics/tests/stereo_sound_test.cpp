/*
 * Checks how an offset from the listener becomes left and right volumes, and when those volumes
 * start a SoundSource. The volume functions are called through small wrappers that return both
 * sides as one value, with no sound layer running. The play tests do need it, so their fixture
 * brings it up over offline output with one tone loaded and takes it down afterwards. Positive x
 * is right and positive y is ahead.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "physics/stereo_sound.h"
#include "platform/audio.h"
#include "sound/sound_layer.h"
#include "sound/sound_source.h"
#include "testkit/temp_dir.h"
#include "testkit/wave_writer.h"

namespace {

struct Volumes {
    float left, right;
};

Volumes stereo(float r0, float v, const qvVector& dv) {
    Volumes out{};
    stereoVolumes(r0, v, dv, &out.left, &out.right);
    return out;
}

Volumes direction(float v, const qvVector& dv) {
    Volumes out{};
    directionVolumes(v, dv, &out.left, &out.right);
    return out;
}

// A sound table of one loaded sine over offline output.
class StereoPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chosen before soundProbe and soundInit so that they run against the offline output. If
        // an ASSERT here fails, the test body is skipped but TearDown still runs.
        platform::audioUseOfflineOutput(true);
        ASSERT_EQ(soundProbe(), nullptr);
        ASSERT_EQ(soundInit(), nullptr);
        soundCreateTable(2);
        const testkit::WaveSpec spec{22050, 16, 1, 1};
        const std::vector<uint8_t> wave = testkit::waveFile(spec, testkit::sinePcm(spec, 441, 0.5, 2205));
        dir_.write("tone.wav", wave.data(), wave.size());
        ASSERT_TRUE(soundLoad("tone.wav", 0, false));
    }
    void TearDown() override {
        soundShutdown();
        soundRelease();
        platform::audioUseOfflineOutput(false);
    }
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
};

}  // namespace

TEST(StereoSoundTest, VolumesByDistanceAndSide) {
    // The level is v × r0 / distance, held at 1: 10 / 20 gives 0.5. At pan 0.25 the right side
    // stays at 1 and the left gets 0.25 / 0.75 = 1/3. A zero offset gives full volume even with r0
    // = 0, where the quotient would be 0 / 0.
    struct Case {
        float r0, v;
        qvVector dv;
        float left, right;
    } const cases[] = {
        {10, 1, qvVector(0, 20, 0), 0.5f, 0.5f},   // twice the reference distance, ahead
        {10, 1, qvVector(5, 0, 0), 0.0f, 1.0f},    // right, within the reference distance
        {10, 1, qvVector(-5, 0, 0), 1.0f, 0.0f},   // left
        {20, 1, qvVector(5, 10, 0), 1.0f / 3, 1},  // ahead and right: pan 0.25
        {10, 2, qvVector(0, -1, 0), 1, 1},         // the level is held at 1
        {10, 1, qvVector(0, 0, 0), 1, 1},          // at the listener
        {0, 1, qvVector(0, 0, 0), 1, 1},
    };
    for (const Case& c : cases) {
        const Volumes got = stereo(c.r0, c.v, c.dv);
        EXPECT_NEAR(got.left, c.left, 1e-5) << c.dv.x << " " << c.dv.y;
        EXPECT_NEAR(got.right, c.right, 1e-5) << c.dv.x << " " << c.dv.y;
    }
}

TEST(StereoSoundTest, VolumesByDirection) {
    // The values fit (1 + cos a) / 2, with a measured from 120 degrees to that side of ahead:
    // ahead gives (1 - 0.5) / 2 = 0.25, behind 0.75. A zero offset counts as ahead.
    struct Case {
        qvVector dv;
        float left, right;
    } const cases[] = {
        {qvVector(0, 0, 0), 0.25f, 0.25f},
        {qvVector(0, 3, 0), 0.25f, 0.25f},
        {qvVector(0, -3, 0), 0.75f, 0.75f},
        {qvVector(1, 0, 0), 0.0669873f, 0.9330127f},
        {qvVector(-1, 0, 0), 0.9330127f, 0.0669873f},
    };
    for (const Case& c : cases) {
        const Volumes got = direction(1, c.dv);
        EXPECT_NEAR(got.left, c.left, 1e-5) << c.dv.x << " " << c.dv.y;
        EXPECT_NEAR(got.right, c.right, 1e-5) << c.dv.x << " " << c.dv.y;
    }
    // Scaling comes before the limit: 5 × 0.0669873 = 0.3349 stays, 5 × 0.933 is held at 1.
    const Volumes loud = direction(5, qvVector(1, 0, 0));
    EXPECT_NEAR(loud.left, 0.3349365f, 1e-5);
    EXPECT_EQ(loud.right, 1.0f);
}

TEST(StereoSoundDeathTest, ADirectionOutOfRangeIsFatal) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    EXPECT_EXIT(direction(1, qvVector(NAN, 0, 0)), testing::ExitedWithCode(1), "");
    // EXPECT_EXIT runs the call in a child process, so the test lives on to read the warn.log it
    // wrote. The logged norm is |x| + |y| = 600000 + 500000.
    EXPECT_EXIT(direction(1, qvVector(600000, 500000, 0)), testing::ExitedWithCode(1), "");
    EXPECT_NE(
        dir.read("warn.log").find("SoundPlay2D: norma=1100000.000000 dv.x=600000.000000 dv.y=500000.000000"),
        std::string::npos);
}

TEST_F(StereoPlayTest, AFarSoundLeavesTheSourceAlone) {
    // The cut-off lies between 1 / 200 = 0.005 and 1 / 50 = 0.02; below it neither the play nor
    // the volume call starts the source.
    SoundSource far("far", 0, true), near("near", 0, true);
    SoundPlay2DAt(&far, 1, 1, qvVector(0, 200, 0));  // 0.005 on both sides
    EXPECT_EQ(far.playing, 0);
    SoundVolume2DAt(&far, 1, 1, qvVector(0, 200, 0));
    EXPECT_EQ(far.playing, 0);
    SoundPlay2DAt(&near, 1, 1, qvVector(0, 50, 0));
    EXPECT_EQ(near.playing, 1);
    EXPECT_EQ(near.oneShot, 0);
}

TEST_F(StereoPlayTest, NullSourcesAndBothPlayForms) {
    SoundPlay2D(nullptr, 1, qvVector(1, 0, 0), 0);
    SoundPlay2DAt(nullptr, 1, 1, qvVector());
    SoundVolume2DAt(nullptr, 1, 1, qvVector());
    soundPlaySafe(nullptr, 1, 1);
    soundPlayLoopedSafe(nullptr, 1, 1, 0);
    SoundSource looped("looped", 0, true), once("once", 0, false);
    SoundPlay2D(&looped, 1, qvVector(0, 1, 0), 3);
    EXPECT_EQ(looped.playing, 1);
    EXPECT_EQ(looped.oneShot, 0);
    SoundPlay2D(&once, 1, qvVector(0, 1, 0), -1);
    EXPECT_EQ(once.playing, 1);
    EXPECT_EQ(once.oneShot, 1);
}
