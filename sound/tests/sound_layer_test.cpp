// The sound layer over offline output: loading the sound table, sources'
// looped and one-shot plays, the stale sweep, 3-D volumes, master volume.
#include "sound/sound_layer.h"

#include "platform/audio.h"
#include "platform/fs.h"
#include "sound/sound_lib.h"
#include "sound/sound_source.h"
#include "testkit/audio_levels.h"
#include "testkit/temp_dir.h"
#include "testkit/wave_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const testkit::WaveSpec kSpec{22050, 16, 1, 1};

std::string bytesOf(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

std::vector<std::string> g_missing;
void onMissing(const char* name) {
    g_missing.push_back(name);
}

class SoundLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::audioUseOfflineOutput(true);
        g_missing.clear();
        soundSetFileHooks(nullptr, onMissing);
        ASSERT_EQ(soundProbe(), nullptr);
        ASSERT_EQ(soundInit(), nullptr);
        soundSetMasterVolume(1.0f);
        soundCreateTable(8);
        sine_ = testkit::waveFile(kSpec, testkit::sinePcm(kSpec, 441, 0.5, 22050));
        dir_.write("sine.wav", bytesOf(sine_));
    }
    void TearDown() override {
        soundShutdown();
        soundRelease();
        soundSetFileHooks(nullptr, nullptr);
        platform::audioUseOfflineOutput(false);
    }
    int slotsInUse() {
        int n = 0;
        for (int i = 0; i < kSoundVoiceSlots; ++i) n += soundSlot(i) != nullptr;
        return n;
    }
    testkit::TempDir dir_{testkit::TempDir::Enter::Yes};
    std::vector<uint8_t> sine_;
};

// The layer's 0.99 on the primary volume and on each channel.
double heard(double amplitudeRms, float channel) {
    double master = hundredthsDbToLinear(linearToHundredthsDb(0.99f));
    double voice = hundredthsDbToLinear(linearToHundredthsDb(channel * 0.99f));
    return amplitudeRms * master * voice;
}

}  // namespace

TEST_F(SoundLayerTest, LoopedSourceIsHeardAtItsChannelVolumes) {
    ASSERT_TRUE(soundLoad("sine.wav", 0, false));
    SoundSource src("engineSound", 0, true);
    EXPECT_EQ(src.playLooped(1.0f, 0.5f, 1), 0);  // the frame counter
    EXPECT_EQ(src.voice, 0);
    auto levels = testkit::rmsLevels(testkit::renderMixer(44100));
    EXPECT_NEAR(levels.left, heard(0.3536, 1.0f), 0.004);
    EXPECT_NEAR(levels.right, heard(0.3536, 0.5f), 0.004);
    // Volumes above 1 are held at full.
    src.playLooped(3.0f, 3.0f, 1);
    levels = testkit::rmsLevels(testkit::renderMixer(22050));
    EXPECT_NEAR(levels.right, heard(0.3536, 1.0f), 0.004);
}

TEST_F(SoundLayerTest, StaleSweepStopsALoopNotRenewedInAFrame) {
    ASSERT_TRUE(soundLoad("sine.wav", 0, false));
    SoundSource renewed("a", 0, true), forgotten("b", 0, true);
    renewed.playLooped(1, 1, 1);
    forgotten.playLooped(1, 1, 1);
    EXPECT_EQ(soundStopStale(), 1);  // both were renewed in frame 0
    EXPECT_EQ(slotsInUse(), 2);
    renewed.playLooped(1, 1, 1);  // frame 1: only one renewal
    EXPECT_EQ(soundStopStale(), 2);
    EXPECT_EQ(forgotten.playing, 0);
    EXPECT_EQ(forgotten.voice, -1);
    EXPECT_EQ(renewed.playing, 1);
    EXPECT_EQ(slotsInUse(), 1);
    ASSERT_EQ(soundLibVoices().size(), 1u);
    EXPECT_EQ(soundLibVoices()[0].id, renewed.voice);
    // With nobody renewing, the next sweep ends the sound.
    soundStopStale();
    EXPECT_EQ(slotsInUse(), 0);
    EXPECT_EQ(testkit::rmsLevels(testkit::renderMixer(1000)).left, 0.0);
}

TEST_F(SoundLayerTest, OneShotRestartsOnANewSlotAndIsNotSwept) {
    ASSERT_TRUE(soundLoad("sine.wav", 0, false));
    SoundSource other("other", 0, true);
    other.playLooped(1, 1, 1);  // slot 0
    SoundSource shot("hornSound", 0, true);
    EXPECT_EQ(shot.play(1, 1), 1);
    EXPECT_EQ(shot.voice, 1);
    EXPECT_EQ(shot.oneShot, 1);
    EXPECT_EQ(soundLibVoices()[0].priority, 1000);
    other.playLooped(1, 1, 1);
    soundStopStale();
    other.playLooped(1, 1, 1);
    soundStopStale();
    EXPECT_EQ(shot.playing, 1);  // one-shots are left to end by themselves
    // Playing again cuts the old voice off at once and takes the first free slot.
    EXPECT_EQ(shot.play(1, 1), 1);
    EXPECT_EQ(shot.voice, 1);
    EXPECT_EQ(soundLibVoices().size(), 2u);
    // The end of the sound frees the slot through the end callback.
    testkit::renderMixer(22050 + 10);
    other.playLooped(1, 1, 1);
    soundStopStale();
    EXPECT_EQ(shot.playing, 0);
    EXPECT_EQ(soundSlot(1), nullptr);
}

TEST_F(SoundLayerTest, EverySlotTakenRefusesANewSound) {
    ASSERT_TRUE(soundLoad("sine.wav", 0, false));
    std::vector<std::unique_ptr<SoundSource>> sources;
    for (int i = 0; i < kSoundVoiceSlots; ++i) {
        sources.push_back(std::make_unique<SoundSource>("s", 0, true));
        EXPECT_GE(sources.back()->playLooped(0.1f, 0.1f, 1), 0);
    }
    SoundSource late("late", 0, true);
    EXPECT_EQ(late.playLooped(1, 1, 1), -1);
    EXPECT_EQ(late.play(1, 1), -1);
    // A source that goes away gives its slot back.
    sources[5].reset();
    EXPECT_EQ(soundSlot(5), nullptr);
    EXPECT_EQ(late.play(1, 1), 1);
    EXPECT_EQ(late.voice, 5);
}

TEST_F(SoundLayerTest, PitchOfASource) {
    ASSERT_TRUE(soundLoad("sine.wav", 0, false));
    SoundSource src("s", 0, true);
    src.setPitch(2.0f);  // nothing playing: nothing happens
    src.playLooped(1, 1, 1);
    src.setPitch(2.0f);
    EXPECT_NEAR(testkit::leftFrequency(testkit::renderMixer(22050), 22050), 882, 2);
    src.setPitch(1.0f);
    EXPECT_EQ(soundLibVoices()[0].frequency, 22050);
}

TEST_F(SoundLayerTest, MasterVolume) {
    EXPECT_NEAR(soundSetMasterVolume(2.0f), 1.0f, 0.01f);  // previous 0.99 / 0.99
    EXPECT_EQ(platform::audioMixer().primaryVolume(), linearToHundredthsDb(0.99f));
    EXPECT_NEAR(soundSetMasterVolume(0.5f), 1.0f, 0.01f);
    EXPECT_NEAR(soundSetMasterVolume(-1.0f), 0.5f, 0.01f);
    EXPECT_EQ(platform::audioMixer().primaryVolume(), -10000);
    soundShutdown();
    EXPECT_FLOAT_EQ(soundSetMasterVolume(0.25f), 0.25f);  // sound off: the value comes back
}

TEST(SoundEars, VolumesAroundTheListener) {
    float l, r;
    ASSERT_TRUE(soundEarVolumes({1, 0, 0}, 10, &l, &r));  // right side, a = 1.1
    EXPECT_NEAR(r, 0.9638f / 1.1f, 1e-4);
    EXPECT_NEAR(l, 0.0862f / 1.1f, 1e-4);
    ASSERT_TRUE(soundEarVolumes({0, 0, 0}, 10, &l, &r));
    EXPECT_FLOAT_EQ(l, 0.525f);
    EXPECT_FLOAT_EQ(r, 0.525f);
    ASSERT_TRUE(soundEarVolumes({-3, 0, 0}, 0.8, &l, &r));  // reference below 1 counts as 1
    EXPECT_NEAR(l, 0.9638f / 4.0f, 1e-4);
    ASSERT_TRUE(soundEarVolumes({0, 5, 0}, 10, &l, &r));  // straight ahead: both alike
    EXPECT_FLOAT_EQ(l, r);
    EXPECT_FALSE(soundEarVolumes({50, 0, 0}, 10, &l, &r));
    EXPECT_FALSE(soundEarVolumes({0, 0, 60}, 10, &l, &r));
}

TEST_F(SoundLayerTest, FarSourceMakesNoCall) {
    ASSERT_TRUE(soundLoad("sine.wav", 0, false));
    SoundSource src("s", 0, true);
    EXPECT_EQ(src.playLoopedAt({50, 0, 0}, 10, 1.0, 1), 0);
    EXPECT_EQ(src.playAt({0, 70, 0}, 10, 1.0), 0);
    EXPECT_TRUE(soundLibVoices().empty());
    EXPECT_EQ(src.requests, 0);                              // out of hearing nothing was asked
    EXPECT_EQ(src.playLoopedAt({10, 0, 0}, 10, 1.0, 1), 0);  // frame 0
    auto v = soundLibVoices();
    ASSERT_EQ(v.size(), 1u);
    EXPECT_GT(v[0].pan, 0);  // on the right: the left channel is the quieter
}

TEST_F(SoundLayerTest, LoadingByNameOnDemandAndFromStreams) {
    // Whole file now.
    SoundFile* f = soundLoad("sine.wav", 1, false);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->index, 1);
    EXPECT_EQ(f->flags, SoundFile::kLoaded | SoundFile::kSizeKnown);
    EXPECT_EQ(f->size, static_cast<int>(sine_.size()));
    // On demand: only the name and size until asked.
    SoundFile* d = soundLoad("sine.wav", 2, true);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->loaded());
    EXPECT_EQ(d->size, static_cast<int>(sine_.size()));
    SoundSource src("s", 2, true);
    EXPECT_EQ(src.playLooped(1, 1, 1), 2);  // not loaded: the sound index
    std::vector<uint8_t> block(sine_.size());
    EXPECT_EQ(d->setData(block.data()), 1);
    EXPECT_EQ(d->setData(block.data()), 1);  // the same block again
    std::vector<uint8_t> other(sine_.size());
    EXPECT_EQ(d->setData(other.data()), 0);
    EXPECT_EQ(d->ensureLoaded(), 1);
    EXPECT_TRUE(d->loaded());
    EXPECT_EQ(block, sine_);
    EXPECT_EQ(src.playLooped(1, 1, 1), 0);
    EXPECT_GT(testkit::rmsLevels(testkit::renderMixer(2000)).left, 0.3);
    d->release();
    EXPECT_FALSE(d->loaded());
    EXPECT_EQ(f->setData(block.data()), 0);  // an entry with its own data keeps it
    soundStopAll();
    EXPECT_EQ(src.playing, 0);

    // From an open resource file: the sample lies after other bytes.
    std::string pack = "HEADER.." + bytesOf(sine_) + "TAIL";
    dir_.write("pack.res", pack);
    std::FILE* res = std::fopen("pack.res", "rb");
    ASSERT_TRUE(res);
    std::fseek(res, 8, SEEK_SET);
    SoundFile* s = soundLoadFromFile(res, 3, static_cast<int>(sine_.size()), false);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->loaded());
    std::fseek(res, 8, SEEK_SET);
    SoundFile* sd = soundLoadFromStream(res, 4, static_cast<int>(sine_.size()), true);
    ASSERT_TRUE(sd);
    EXPECT_EQ(sd->offset, 8);
    std::fseek(res, 0, SEEK_SET);
    EXPECT_EQ(sd->ensureLoaded(), 1);
    SoundSource fromPack("p", 4, true);
    EXPECT_EQ(fromPack.playLooped(1, 1, 1), 0);
    // A length that runs past the file's end is refused.
    std::fseek(res, 8, SEEK_SET);
    EXPECT_FALSE(soundLoadFromStream(res, 5, static_cast<int>(sine_.size()) + 100, false));
    soundShutdown();  // frees every entry before the file goes
    std::fclose(res);
}

TEST_F(SoundLayerTest, MissingDamagedAndMisplacedFilesLeaveNoEntry) {
    EXPECT_FALSE(soundLoad("nothere.wav", 0, false));
    EXPECT_FALSE(soundLoad("alsonothere.wav", 1, true));
    EXPECT_EQ(g_missing, (std::vector<std::string>{"nothere.wav", "alsonothere.wav"}));
    EXPECT_EQ(soundTableEntry(0), nullptr);
    dir_.write("bad.wav", bytesOf(testkit::damagedWaveFile(kSpec, testkit::sinePcm(kSpec, 441, 0.5, 100),
                                                           testkit::WaveDamage::DataSizeHuge)));
    EXPECT_FALSE(soundLoad("bad.wav", 0, false));
    EXPECT_EQ(soundTableEntry(0), nullptr);
    SoundSource src("s", 0, true);
    EXPECT_EQ(src.play(1, 1), 0);  // never plays: the sound index
    EXPECT_FALSE(soundLoad("sine.wav", 8, false));
    EXPECT_FALSE(soundLoad("sine.wav", -1, false));
    SoundSource outside("o", 99, true);
    EXPECT_EQ(outside.playLooped(1, 1, 1), 99);
    // An on-demand entry whose file vanished cannot be loaded.
    SoundFile* d = soundLoad("sine.wav", 2, true);
    ASSERT_TRUE(d);
    std::remove("sine.wav");
    EXPECT_EQ(d->ensureLoaded(), 0);
}

// A sound padded far past any sound's size (a sparse terabyte, or a block
// of a resource file said to be that long) is not read, loaded at once or
// on demand, and is said in the log; the table keeps its other entries.
TEST_F(SoundLayerTest, ASoundTooLargeForAnySoundIsNotRead) {
    dir_.write("huge.wav", bytesOf(sine_));
    ASSERT_TRUE(platform::truncateFile(dir_.file("huge.wav"), uint64_t(1) << 40));
    EXPECT_FALSE(soundLoad("huge.wav", 0, false));
    EXPECT_FALSE(soundLoad("huge.wav", 1, true));
    EXPECT_EQ(soundTableEntry(0), nullptr);
    EXPECT_EQ(soundTableEntry(1), nullptr);
    EXPECT_TRUE(g_missing.empty());
    EXPECT_NE(
        dir_.read("warn.log").find("File too large to read, left as it is: huge.wav (1099511627776 bytes"),
        std::string::npos)
        << dir_.read("warn.log");

    std::FILE* resources = std::fopen(dir_.file("huge.wav").c_str(), "rb");
    ASSERT_NE(resources, nullptr);
    EXPECT_FALSE(soundLoadFromStream(resources, 2, INT_MAX, false));
    EXPECT_FALSE(soundLoadFromStream(resources, 2, INT_MAX, true));
    std::fclose(resources);
    EXPECT_NE(dir_.read("warn.log").find("sound 2 of a resource file (2147483647 bytes"), std::string::npos);
    EXPECT_TRUE(soundLoad("sine.wav", 3, false));
}

TEST(SoundLayerOff, EveryOperationReturnsAtOnce) {
    platform::audioUseOfflineOutput(true);
    EXPECT_FALSE(soundEnabled());
    soundCreateTable(4);
    EXPECT_EQ(soundTableSize(), 0);
    EXPECT_EQ(soundLoad("x.wav", 0, false), nullptr);
    SoundSource src("s", 0, true);
    EXPECT_EQ(src.playLooped(1, 1, 1), 0);
    EXPECT_EQ(src.play(0.5f, 0.25f), 0);
    // Unheard, the requests are still kept.
    EXPECT_EQ(src.requests, 2);
    EXPECT_FLOAT_EQ(src.requestedLeft, 0.5f);
    EXPECT_FLOAT_EQ(src.requestedRight, 0.25f);
    EXPECT_EQ(soundStopStale(), 0);
    EXPECT_FLOAT_EQ(soundSetMasterVolume(0.7f), 0.7f);
    // Opening the device once; later calls return at once.
    EXPECT_EQ(soundIsOn(), 0);
    EXPECT_EQ(soundOpenDevice(), nullptr);
    EXPECT_EQ(soundIsOn(), 1);
    EXPECT_EQ(soundOpenDevice(), nullptr);
    EXPECT_EQ(soundInit(), nullptr);
    EXPECT_TRUE(soundEnabled());
    soundShutdown();
    soundCloseDevice();
    EXPECT_EQ(soundIsOn(), 0);
    platform::audioUseOfflineOutput(false);
}

TEST(SoundLayerDevice, StartsOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::audioUseOfflineOutput(false);
    ASSERT_EQ(soundOpenDevice(), nullptr);
    ASSERT_EQ(soundInit(), nullptr);
    EXPECT_TRUE(platform::audioDeviceOpen());
    soundShutdown();
    soundCloseDevice();
    EXPECT_FALSE(platform::audioDeviceOpen());
}
