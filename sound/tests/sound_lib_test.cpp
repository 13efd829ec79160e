// SoundLib over offline output: samples, voices, priorities, pitch, volume
// and pan, the service step, master volume and error texts.
#include "sound/sound_lib.h"

#include "platform/audio.h"
#include "testkit/audio_levels.h"
#include "testkit/wave_writer.h"

#include <gtest/gtest.h>

#include <list>
#include <optional>
#include <vector>

namespace {

// Runs SoundLib on the offline output and checks it by its return values, by the voice list and by
// the samples rendered from the mixer. Tests move playback on with renderMixer() and then call
// soundLibService(), the step that reports ended voices and hands free buffers to waiting ones.
// Reports arrive through onEnded in this global list, which start() empties. The conversion tests
// at the top need no running library, and the lifetime test at the end starts and stops its own.
std::vector<int> g_ended;
void onEnded(int id) {
    g_ended.push_back(id);
}

// Gives each test a started library with an empty table of 8 entries (0 to 7) and full master
// volume.
class SoundLibTest : public ::testing::Test {
protected:
    void SetUp() override { start(kSoundLibDefaultVoices); }
    // Runs before blocks_ is destroyed, so the library is shut down while the sample bytes still
    // exist.
    void TearDown() override {
        soundLibShutdown();
        platform::audioUseOfflineOutput(false);
    }
    // Also called from test bodies to start again with fewer voices, hence the shutdown first,
    // which does nothing when the library is not running. A failed ASSERT here leaves only this
    // function: gtest skips the test body after a failure in SetUp, but a body that called start()
    // itself goes on.
    void start(int voices) {
        soundLibShutdown();
        platform::audioUseOfflineOutput(true);
        g_ended.clear();
        ASSERT_EQ(soundLibInit(onEnded, voices), kSoundLibOk);
        soundLibSetMasterVolume(1.0f);  // the library keeps it across starts
        ASSERT_EQ(soundLibCreateTable(8), 1);
    }
    // Loads a block that the fixture keeps alive; SoundLib's result.
    int load(int index, std::vector<uint8_t> block) {
        // Stored before loading, so that the library gets a pointer into the kept block and not
        // into the parameter, which is gone on return.
        blocks_.push_back(std::move(block));
        return soundLibLoadSample(index, blocks_.back().data(), static_cast<int>(blocks_.back().size()));
    }
    // A looping 441 Hz sine of amplitude 0.5 (one second at 22050 Hz).
    void loadSine(int index, uint32_t rate = 22050) {
        // One second holds 441 whole cycles (50 samples each at 22050 Hz, 25 at 11025 Hz), so the
        // loop joins without a step.
        testkit::WaveSpec spec{rate, 16, 1, 1};
        ASSERT_EQ(load(index, testkit::waveFile(spec, testkit::sinePcm(spec, 441, 0.5, rate))), 1);
    }
    // Only grows: a block stays until the test object goes, even when its entry is loaded again or
    // the load was refused.
    std::list<std::vector<uint8_t>> blocks_;
};

// Returns a copy, so callers may pass a temporary list. An id that is not listed gives nullopt, so
// check the result unless the voice is known to be there.
std::optional<SoundVoiceInfo> voice(const std::vector<SoundVoiceInfo>& list, int id) {
    for (const auto& v : list)
        if (v.id == id) return v;
    return std::nullopt;
}

}  // namespace

TEST(SoundLibMath, DecibelConversions) {
    EXPECT_EQ(linearToHundredthsDb(1.0f), 0);
    EXPECT_EQ(linearToHundredthsDb(0.5f), -602);  // cut towards zero
    // Zero has no logarithm; it and negative volumes get the floor of -10000.
    EXPECT_EQ(linearToHundredthsDb(0.0f), -10000);
    EXPECT_EQ(linearToHundredthsDb(-1.0f), -10000);
    EXPECT_FLOAT_EQ(hundredthsDbToLinear(0), 1.0f);
    // Values outside -10000 to 0 are held at the ends: full volume above, silence below.
    EXPECT_FLOAT_EQ(hundredthsDbToLinear(5), 1.0f);
    EXPECT_FLOAT_EQ(hundredthsDbToLinear(-10001), 0.0f);
    // 10 to the power of -2000 / 2000 is 0.1.
    EXPECT_NEAR(hundredthsDbToLinear(-2000), 0.1f, 1e-6);
}

TEST(SoundLibMath, ErrorTexts) {
    EXPECT_STREQ(soundLibErrorText(4), "\t\nSoundLib init error: DirectSound not present.\n");
    EXPECT_STREQ(soundLibErrorText(7),
                 "\t\nSoundLib init error: The system may not have DirectX 5.0 installed.\n");
    // Codes without a text of their own, here 0 and 8, share one fallback.
    EXPECT_STREQ(soundLibErrorText(0), "\t\nSoundLib init error: Unknown error\n");
    EXPECT_STREQ(soundLibErrorText(8), "\t\nSoundLib init error: Unknown error\n");
}

TEST_F(SoundLibTest, VolumeAndPanFromChannelVolumes) {
    loadSine(0);
    // The louder channel gives the volume, and the pan is right minus left in hundredths of a
    // decibel: for 1.0 and 0.5 that is -602 - 0 = -602. With both silent the difference is -10000
    // + 10000 = 0, so the pan stays in the middle.
    struct Case {
        float left, right;
        int volume, pan;
    } cases[] = {{1.0f, 1.0f, 0, 0},
                 {1.0f, 0.5f, 0, -602},
                 {1.0f, 0.0f, 0, -10000},
                 {0.0f, 0.0f, -10000, 0},
                 {0.5f, 1.0f, 0, 602}};
    int id = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(soundLibPlay(0, id, c.left, c.right, 1, true), 1);
        std::optional<SoundVoiceInfo> v = voice(soundLibVoices(), id);
        ASSERT_TRUE(v);
        EXPECT_EQ(v->volume, c.volume) << c.left << "," << c.right;
        EXPECT_EQ(v->pan, c.pan) << c.left << "," << c.right;
        soundLibStop(id++);
    }
}

TEST_F(SoundLibTest, LoopedSineIsHeardAtItsVolumeAndPan) {
    loadSine(0);
    ASSERT_EQ(soundLibPlay(0, 3, 1.0f, 0.5f, 1, true), 1);
    auto levels = testkit::rmsLevels(testkit::renderMixer(44100));
    // The RMS of a sine is its amplitude over the square root of 2: 0.5 / 1.4142 = 0.3536.
    EXPECT_NEAR(levels.left, 0.3536, 0.004);
    EXPECT_NEAR(levels.right, 0.3536 * 0.5, 0.004);
    soundLibSetMasterVolume(0.1f);  // -20 dB on everything
    levels = testkit::rmsLevels(testkit::renderMixer(22050));
    EXPECT_NEAR(levels.left, 0.03536, 0.002);
}

TEST_F(SoundLibTest, VoicesAreOrderedByPriority) {
    loadSine(0);
    soundLibPlay(0, 1, 1, 1, 5, true);
    soundLibPlay(0, 2, 1, 1, 9, true);
    soundLibPlay(0, 3, 1, 1, 5, true);
    soundLibPlay(0, 4, 1, 1, 70000, true);  // unsigned 16-bit: 4464
    auto list = soundLibVoices();
    ASSERT_EQ(list.size(), 4u);
    // 70000 - 65536 = 4464 still outranks 9, so the wrapped voice leads.
    EXPECT_EQ(list[0].id, 4);
    EXPECT_EQ(list[1].id, 2);
    // Equal priorities keep the order in which they were started.
    EXPECT_EQ(list[2].id, 1);
    EXPECT_EQ(list[3].id, 3);
}

TEST_F(SoundLibTest, PitchScalesTheSampleRate) {
    loadSine(0, 22050);
    loadSine(1, 11025);
    soundLibPlay(0, 0, 1, 1, 1, true);
    soundLibPlay(1, 1, 1, 1, 1, true);
    // The frequency is the sample's own rate times thousandths / 1000, cut to a whole number and
    // held between 100 and 100000. So 11025 x 0.01 = 110.25 gives 110, 11025 x 20 = 220500 gives
    // 100000, and 11025 x 0.001 gives 100. The last case shows that pitch does not build up: 1000
    // after 2000 is 22050 again.
    struct Case {
        int id, thousandths, frequency;
    } cases[] = {{0, 2000, 44100}, {1, 10, 110}, {1, 20000, 100000}, {1, 1, 100}, {0, 1000, 22050}};
    for (const Case& c : cases) {
        soundLibSetPitch(c.id, c.thousandths);
        EXPECT_EQ(voice(soundLibVoices(), c.id)->frequency, c.frequency) << c.thousandths;
    }
}

TEST_F(SoundLibTest, PitchTwoThousandDoublesWhatIsHeard) {
    loadSine(0);
    soundLibPlay(0, 0, 1, 1, 1, true);
    EXPECT_NEAR(testkit::leftFrequency(testkit::renderMixer(22050), 22050), 441, 2);
    soundLibSetPitch(0, 2000);
    EXPECT_NEAR(testkit::leftFrequency(testkit::renderMixer(22050), 22050), 882, 2);
    soundLibSetPitch(0, 1000);
    EXPECT_NEAR(testkit::leftFrequency(testkit::renderMixer(22050), 22050), 441, 2);
}

TEST_F(SoundLibTest, SameIdIsNotRestartedWhilePlaying) {
    loadSine(0);
    ASSERT_EQ(soundLibPlay(0, 7, 1, 1, 1, false), 1);
    // Far less than the one-second sample, so the voice is still playing when its id is asked for
    // again.
    testkit::renderMixer(100);
    EXPECT_EQ(soundLibPlay(0, 7, 1, 1, 1, false), 0);
    EXPECT_EQ(soundLibVoices().size(), 1u);
    // Bad requests only run the service step.
    EXPECT_EQ(soundLibPlay(0, -1, 1, 1, 1, false), 0);
    // The table has entries 0 to 7, so 8 is the first index past it.
    EXPECT_EQ(soundLibPlay(8, 1, 1, 1, 1, false), 0);
    EXPECT_EQ(soundLibPlay(5, 1, 1, 1, 1, false), 0);  // empty entry
    EXPECT_EQ(soundLibVoices().size(), 1u);
}

TEST_F(SoundLibTest, EndedOneShotIsReportedAndRemoved) {
    testkit::WaveSpec spec{22050, 8, 1, 1};
    ASSERT_EQ(load(0, testkit::waveFile(spec, testkit::constantPcm(spec, 0.5, 100))), 1);
    ASSERT_EQ(soundLibPlay(0, 12, 1, 1, 1, false), 1);
    soundLibService();
    EXPECT_TRUE(g_ended.empty());
    // Goes past the 100 samples; the service step that follows then reports the end and drops the
    // voice.
    testkit::renderMixer(200);
    soundLibService();
    EXPECT_EQ(g_ended, std::vector<int>{12});
    EXPECT_TRUE(soundLibVoices().empty());
    // A finished id can be started again.
    EXPECT_EQ(soundLibPlay(0, 12, 1, 1, 1, false), 1);
}

TEST_F(SoundLibTest, LowerPriorityVoiceWaitsAndGivesWay) {
    // Only two buffers, so the third voice below finds none free.
    start(2);
    loadSine(0);
    testkit::WaveSpec spec{22050, 16, 1, 1};
    ASSERT_EQ(load(1, testkit::waveFile(spec, testkit::sinePcm(spec, 882, 0.5, 22050))), 1);
    ASSERT_EQ(soundLibPlay(0, 0, 1, 1, 3, true), 1);
    ASSERT_EQ(soundLibPlay(0, 1, 1, 1, 1, true), 1);
    // No buffer left: the new voice waits, silent, but counts as playing.
    EXPECT_EQ(soundLibPlay(1, 2, 1, 1, 5, true), 0);
    auto list = soundLibVoices();
    // The list goes by priority alone, so a voice without a buffer can stand first.
    ASSERT_EQ(list[0].id, 2);
    EXPECT_FALSE(list[0].hasBuffer);
    EXPECT_TRUE(list[0].playing);
    EXPECT_EQ(soundLibPlay(1, 2, 1, 1, 5, true), 0);
    // Renewing it stops the lowest sounding voice below it; the service step
    // hands the buffer over, and the looped voice that gave way waits.
    soundLibSetVolume(2, 1, 1, 5);
    soundLibService();
    list = soundLibVoices();
    // Priorities 5 and 3 now hold the two buffers, and priority 1 waits.
    EXPECT_TRUE(voice(list, 2)->hasBuffer);
    EXPECT_TRUE(voice(list, 0)->hasBuffer);
    EXPECT_FALSE(voice(list, 1)->hasBuffer);
    EXPECT_TRUE(g_ended.empty());  // it still belongs to its owner
    // The 441 Hz and 882 Hz voices are heard together.
    auto out = testkit::renderMixer(22050);
    // Sines of different frequency add by power: the root of 0.3536² + 0.3536² is 0.5.
    EXPECT_NEAR(testkit::rmsLevels(out).left, 0.5, 0.01);
    // When a sounding voice goes, the waiting one gets its buffer back.
    soundLibStop(2);
    soundLibService();
    EXPECT_TRUE(voice(soundLibVoices(), 1)->hasBuffer);
}

TEST_F(SoundLibTest, SoundingVoiceStepsAsideForAWaitingHigherOne) {
    start(1);
    loadSine(0);
    ASSERT_EQ(soundLibPlay(0, 0, 1, 1, 2, false), 1);
    EXPECT_EQ(soundLibPlay(0, 1, 1, 1, 8, false), 0);
    // Here the renewal comes from the voice that has to yield, priority 2 against the waiting 8;
    // in the test above it came from the waiting voice.
    soundLibSetVolume(0, 1, 1, 2);  // the sounding one notices the waiting one
    soundLibService();
    EXPECT_EQ(g_ended, std::vector<int>{0});  // a one-shot that gave way is gone
    auto list = soundLibVoices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].id, 1);
    EXPECT_TRUE(list[0].hasBuffer);
}

TEST_F(SoundLibTest, StopAndFree) {
    loadSine(0);
    loadSine(1);
    soundLibPlay(0, 0, 1, 1, 1, true);
    soundLibPlay(1, 1, 1, 1, 1, true);
    soundLibPlay(1, 2, 1, 1, 1, true);
    // Ends both voices that play sample 1; voice 0 plays sample 0 and goes on.
    soundLibFreeSample(1);
    ASSERT_EQ(soundLibVoices().size(), 1u);
    EXPECT_EQ(soundLibPlay(1, 1, 1, 1, 1, true), 0);
    // An id of -1 stops every voice.
    soundLibStop(-1);
    EXPECT_TRUE(soundLibVoices().empty());
    EXPECT_EQ(testkit::rmsLevels(testkit::renderMixer(100)).left, 0.0);
    // Neither freeing a sample nor stopping a voice has called onEnded, so an owner that stops a
    // voice must not wait for the report.
    EXPECT_TRUE(g_ended.empty());
    soundLibFreeTable();
    EXPECT_EQ(soundLibLoadSample(0, blocks_.front().data(), 10), 0);
    EXPECT_EQ(soundLibCreateTable(2), 1);
    // A second table is refused while one exists, which is why the fixture's table had to be freed
    // first.
    EXPECT_EQ(soundLibCreateTable(2), 0);
}

TEST_F(SoundLibTest, MasterVolumeIsKeptAndRestored) {
    soundLibSetMasterVolume(0.5f);
    EXPECT_NEAR(soundLibGetMasterVolume(), 0.5f, 0.001f);
    EXPECT_EQ(platform::audioMixer().primaryVolume(), -602);
    soundLibClose();  // the primary volume found at start comes back
    EXPECT_EQ(platform::audioMixer().primaryVolume(), 0);
    // Closing resets the mixer's primary volume but not the library's own value.
    EXPECT_FLOAT_EQ(soundLibGetMasterVolume(), 0.5f);
    soundLibSetMasterVolume(1.0f);
}

TEST_F(SoundLibTest, SamplesOfEveryLayout) {
    struct Case {
        testkit::WaveSpec spec;
        testkit::WaveLayout layout;
    } cases[] = {
        {{22050, 8, 1, 1}, {}},
        {{11025, 8, 2, 1}, {true, false, 0, 0}},
        {{22050, 16, 1, 1}, {false, true, 3, 0}},
        {{44100, 16, 2, 1}, {true, true, 0, 6}},
    };
    int id = 0;
    for (const Case& c : cases) {
        auto pcm = testkit::sinePcm(c.spec, 441, 0.5, 999);  // odd sizes get padded
        // Each round loads over the sample that the last round left in entry 0.
        ASSERT_EQ(load(0, testkit::waveFile(c.spec, pcm, c.layout)), 1);
        ASSERT_EQ(soundLibPlay(0, id, 1, 1, 1, true), 1);
        EXPECT_EQ(voice(soundLibVoices(), id)->frequency, static_cast<int>(c.spec.rate));
        // What sounds is the sine, not the file's header bytes.
        auto out = testkit::renderMixer(4000);
        // 999 samples are not a whole number of cycles (19.98 at 22050 Hz), so the loop has a
        // small step at its join; the tolerance is wider than for the one-second sine.
        EXPECT_NEAR(testkit::rmsLevels(out).left, 0.3536, 0.02) << c.spec.bits << "/" << c.spec.channels;
        soundLibStop(id++);
    }
}

TEST_F(SoundLibTest, BlockWithoutWaveChunkPlaysAsRaw8BitMono) {
    // 0x80 is the midpoint of unsigned 8-bit samples, which is silence.
    std::vector<uint8_t> raw(500, 0x80);
    raw[0] = 'R';  // not a chunk id
    ASSERT_EQ(load(0, raw), 1);
    ASSERT_EQ(soundLibPlay(0, 0, 1, 1, 1, true), 1);
    EXPECT_EQ(voice(soundLibVoices(), 0)->frequency, 11025);
    testkit::WaveSpec spec{22050, 16, 1, 1};
    auto pcm = testkit::sinePcm(spec, 441, 0.5, 100);
    // A RIFF block of another form loads as well, unlike the damaged wave files in the next test.
    ASSERT_EQ(load(1, testkit::damagedWaveFile(spec, pcm, testkit::WaveDamage::RiffNotWave)), 1);
}

TEST_F(SoundLibTest, DamagedWaveFilesAreRefused) {
    using testkit::WaveDamage;
    testkit::WaveSpec spec{22050, 16, 1, 1};
    auto pcm = testkit::sinePcm(spec, 441, 0.5, 100);
    for (WaveDamage d : {WaveDamage::RiffSizeTooLarge, WaveDamage::FmtSizeTooLarge, WaveDamage::FmtTooShort,
                         WaveDamage::DataSizeTooLarge, WaveDamage::DataSizeHuge, WaveDamage::NoData,
                         WaveDamage::NoFmt, WaveDamage::NotPcm, WaveDamage::Truncated}) {
        EXPECT_EQ(load(2, testkit::damagedWaveFile(spec, pcm, d)), 0) << static_cast<int>(d);
        // A refused load leaves entry 2 empty, so there is nothing to play.
        EXPECT_EQ(soundLibPlay(2, 0, 1, 1, 1, false), 0);
    }
    testkit::WaveSpec odd{22050, 12, 1, 1};
    EXPECT_EQ(load(2, testkit::waveFile(odd, pcm)), 0);
    // An empty block is refused, as are indexes just outside either end of the table.
    EXPECT_EQ(load(2, {}), 0);
    EXPECT_EQ(soundLibLoadSample(-1, pcm.data(), 10), 0);
    EXPECT_EQ(soundLibLoadSample(8, pcm.data(), 10), 0);
    EXPECT_TRUE(soundLibVoices().empty());
}

TEST(SoundLibLifetime, StatusThroughProbeStartAndShutdown) {
    platform::audioUseOfflineOutput(true);
    // Holds only if no earlier test left the library running, which the fixture's TearDown sees
    // to.
    EXPECT_EQ(soundLibStatus(), -1);
    EXPECT_EQ(soundLibProbe(nullptr), kSoundLibOk);
    // The end callback is optional; the probe before it did not count as a start, so this is the
    // first one.
    EXPECT_EQ(soundLibInit(nullptr), kSoundLibOk);
    EXPECT_TRUE(platform::audioDeviceOpen());
    soundLibShutdown();
    EXPECT_EQ(soundLibStatus(), -1);
    EXPECT_FALSE(platform::audioDeviceOpen());
    soundLibShutdown();  // a no-op now
    platform::audioUseOfflineOutput(false);
}
