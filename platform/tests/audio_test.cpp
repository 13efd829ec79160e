// The mixer: levels from volume and pan, pitch, sample layouts, one-shots,
// locking, notifications; and the shared device on SDL's dummy driver.
#include "platform/audio.h"

#include "testkit/audio_levels.h"
#include "testkit/wave_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace platform;

namespace {

using testkit::leftFrequency;
using testkit::rmsLevels;

// Makes a buffer for the given PCM bytes and fills it through a whole-buffer lock. That lock
// starts at offset 0, so it does not wrap and part1 alone covers everything. The copy takes its
// length from lk.size1 because the mixer cuts a buffer down to whole frames, so it may be shorter
// than pcm.
std::unique_ptr<SoundBuffer> loadedBuffer(AudioMixer& mixer, const testkit::WaveSpec& spec,
                                          const std::vector<uint8_t>& pcm) {
    auto buffer =
        mixer.createBuffer(pcmFormat(spec.rate, spec.bits, spec.channels), static_cast<uint32_t>(pcm.size()));
    EXPECT_TRUE(buffer);
    SoundBuffer::Locked lk;
    EXPECT_EQ(buffer->lockAll(&lk), AudioResult::Ok);
    std::memcpy(lk.part1, pcm.data(), lk.size1);
    buffer->unlock(lk);
    return buffer;
}

// The output is interleaved stereo: the left sample of frame n is out[2 * n], the right one
// follows it. Voices keep their positions between calls, so a second call continues where the
// first ended.
std::vector<int16_t> renderFrames(AudioMixer& mixer, size_t frames) {
    std::vector<int16_t> out(frames * 2);
    mixer.render(out.data(), frames);
    return out;
}

// 441 Hz fits 50 whole periods into 22050 frames, so the loop is seamless.
const testkit::WaveSpec kMono16{22050, 16, 1, 1};

}  // namespace

// Volume and pan count hundredths of a decibel, so a value v scales the amplitude by 10^(v /
// 2000): -600 gives 0.501, and 0.3536 becomes 0.1772. Pan only attenuates the far side and
// combines with volume: at -1000 and 10000 the right keeps 0.3536 * 0.316 = 0.1118.
TEST(AudioMixer, LoopedSineLevelsFollowVolumeAndPan) {
    // amplitude 0.5 -> rms 0.3536 at full volume
    struct Case {
        int volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 0.3536, 0.3536},      {-600, 0, 0.1772, 0.1772},  // -6 dB on both
        {0, -2000, 0.3536, 0.03536},                             // right attenuated by 20 dB
        {0, 2000, 0.03536, 0.3536},                              // left attenuated by 20 dB
        {-1000, 10000, 0.0, 0.1118},                             // full right, -10 dB
        {-10000, 0, 0.0, 0.0},                                   // the bottom of the range is silence
    };
    for (const Case& c : cases) {
        AudioMixer mixer;
        auto b = loadedBuffer(mixer, kMono16, testkit::sinePcm(kMono16, 441, 0.5, 22050));
        ASSERT_EQ(b->setVolume(c.volume), AudioResult::Ok);
        ASSERT_EQ(b->setPan(c.pan), AudioResult::Ok);
        b->play(true);
        testkit::ChannelLevels lv = rmsLevels(renderFrames(mixer, 44100));  // two passes through the loop
        EXPECT_NEAR(lv.left, c.left, 0.004) << c.volume << " " << c.pan;
        EXPECT_NEAR(lv.right, c.right, 0.004) << c.volume << " " << c.pan;
        EXPECT_EQ(b->status(), kStatusPlaying | kStatusLooping);
    }
}

TEST(AudioMixer, PrimaryVolumeScalesEverything) {
    AudioMixer mixer;
    auto b = loadedBuffer(mixer, kMono16, testkit::sinePcm(kMono16, 441, 0.5, 22050));
    b->play(true);
    mixer.setPrimaryVolume(-2000);
    testkit::ChannelLevels lv = rmsLevels(renderFrames(mixer, 22050));
    EXPECT_NEAR(lv.left, 0.03536, 0.002);
    mixer.setPrimaryVolume(500);  // clamped to 0
    EXPECT_EQ(mixer.primaryVolume(), 0);
}

// Setting a frequency changes how fast the samples are stepped through, not the data. At 44100 the
// 22050 Hz loop runs twice as fast, so 441 Hz is heard as 882. kFrequencyOriginal brings back the
// rate the buffer was created with, and a refused value returns InvalidParam.
TEST(AudioMixer, FrequencyChangesPitch) {
    AudioMixer mixer;
    auto b = loadedBuffer(mixer, kMono16, testkit::sinePcm(kMono16, 441, 0.5, 22050));
    b->play(true);
    EXPECT_NEAR(leftFrequency(renderFrames(mixer, 22050), 22050), 441, 2);
    ASSERT_EQ(b->setFrequency(44100), AudioResult::Ok);
    EXPECT_NEAR(leftFrequency(renderFrames(mixer, 22050), 22050), 882, 2);
    ASSERT_EQ(b->setFrequency(kFrequencyOriginal), AudioResult::Ok);
    EXPECT_EQ(b->frequency(), 22050u);
    EXPECT_EQ(b->setFrequency(99), AudioResult::InvalidParam);
    EXPECT_EQ(b->setFrequency(100001), AudioResult::InvalidParam);
}

TEST(AudioMixer, EveryLayoutMixesAtItsRate) {
    // A sample at 11025 Hz played into 22050 Hz output keeps its pitch.
    const testkit::WaveSpec specs[] = {{11025, 8, 1, 1}, {11025, 8, 2, 1}, {11025, 16, 2, 1}};
    // The second channel is written at amplitude 0.25, so a stereo sample has 0.25 / sqrt(2) =
    // 0.1768 on the right, which shows that the channels are not swapped or merged. A mono sample
    // goes to both sides at the full 0.3536.
    for (const auto& spec : specs) {
        AudioMixer mixer;
        auto b = loadedBuffer(mixer, spec, testkit::sinePcm(spec, 441, 0.5, 11025, 0.25));
        b->play(true);
        auto out = renderFrames(mixer, 22050);
        EXPECT_NEAR(leftFrequency(out, 22050), 441, 2) << spec.bits << "/" << spec.channels;
        testkit::ChannelLevels lv = rmsLevels(out);
        EXPECT_NEAR(lv.left, 0.3536, 0.01);
        EXPECT_NEAR(lv.right, spec.channels == 2 ? 0.1768 : 0.3536, 0.01);
    }
}

// The sample lasts 100 of the 200 rendered frames: frame 50 holds 0.5 * 32768 = 16384, and frame
// 150 lies past the end and is silent. Reaching the end clears the playing flag and rewinds the
// cursor to 0.
TEST(AudioMixer, OneShotStopsAtItsEnd) {
    AudioMixer mixer;
    auto b = loadedBuffer(mixer, kMono16, testkit::constantPcm(kMono16, 0.5, 100));
    b->play(false);
    EXPECT_EQ(b->status(), kStatusPlaying);
    auto out = renderFrames(mixer, 200);
    EXPECT_NEAR(out[2 * 50], 16384, 2);
    EXPECT_EQ(out[2 * 150], 0);
    EXPECT_EQ(b->status(), 0u);
    EXPECT_EQ(b->playPosition(), 0u);
}

// Two voices at 0.9 add up to about 58982, which would wrap to a negative 16-bit value and must
// saturate at 32767. mixAdd adds to what the caller's array already holds, here 30000 in each of
// 10 stereo frames, and saturates the same way.
TEST(AudioMixer, LoudVoicesClipInsteadOfWrapping) {
    AudioMixer mixer;
    auto a = loadedBuffer(mixer, kMono16, testkit::constantPcm(kMono16, 0.9, 100));
    auto b = loadedBuffer(mixer, kMono16, testkit::constantPcm(kMono16, 0.9, 100));
    a->play(true);
    b->play(true);
    auto out = renderFrames(mixer, 10);
    EXPECT_EQ(out[0], 32767);
    std::vector<int16_t> base(20, 30000);
    mixer.mixAdd(base.data(), 10);
    EXPECT_EQ(base[0], 32767);
}

TEST(AudioMixer, StoppedAndDestroyedBuffersAreSilent) {
    AudioMixer mixer;
    auto a = loadedBuffer(mixer, kMono16, testkit::constantPcm(kMono16, 0.5, 100));
    a->play(true);
    a->stop();
    EXPECT_EQ(renderFrames(mixer, 10)[0], 0);
    a->play(true);
    // Destroying a buffer that is still playing must also take it off the mixer's list, or the
    // next render would read freed samples.
    a.reset();
    EXPECT_EQ(mixer.bufferCount(), 0u);
    EXPECT_EQ(renderFrames(mixer, 10)[0], 0);
}

TEST(AudioMixer, LockWrapsAndChecksItsRange) {
    AudioMixer mixer;
    auto b = mixer.createBuffer(pcmFormat(22050, 16, 2), 400);
    ASSERT_TRUE(b);
    SoundBuffer::Locked lk;
    // Bytes 300 to 499 of a 400-byte buffer run 100 past its end: part1 covers 300 to 399, and
    // part2 continues at the buffer's start with 0 to 99.
    ASSERT_EQ(b->lock(300, 200, &lk), AudioResult::Ok);
    EXPECT_EQ(lk.size1, 100u);
    EXPECT_EQ(lk.size2, 100u);
    EXPECT_EQ(lk.part2, lk.part1 - 300);
    // An offset equal to the size is already out of range, and so is a length greater than the
    // whole buffer. A refused lock also clears part1, so the pointer from the earlier lock does
    // not linger.
    EXPECT_EQ(b->lock(400, 4, &lk), AudioResult::InvalidParam);
    EXPECT_EQ(b->lock(0, 401, &lk), AudioResult::InvalidParam);
    EXPECT_EQ(lk.part1, nullptr);
}

TEST(AudioMixer, RefusesWhatItCannotPlay) {
    AudioMixer mixer;
    AudioResult r;
    WaveFormat adpcm = pcmFormat(22050, 16, 1);
    adpcm.formatTag = 2;
    EXPECT_FALSE(mixer.createBuffer(adpcm, 100, &r));
    EXPECT_EQ(r, AudioResult::BadFormat);
    EXPECT_FALSE(mixer.createBuffer(pcmFormat(22050, 24, 1), 100, &r));
    EXPECT_FALSE(mixer.createBuffer(pcmFormat(22050, 16, 3), 100, &r));
    EXPECT_FALSE(mixer.createBuffer(pcmFormat(0, 16, 1), 100, &r));
    // One 16-bit stereo frame takes 4 bytes, so 3 bytes hold no whole frame and are refused, while
    // the 7 below are cut to 4.
    EXPECT_FALSE(mixer.createBuffer(pcmFormat(22050, 16, 2), 3, &r));
    auto b = mixer.createBuffer(pcmFormat(22050, 16, 2), 7, &r);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), 4u);  // whole frames only
    EXPECT_EQ(b->setVolume(1), AudioResult::InvalidParam);
    EXPECT_EQ(b->setPan(-10001), AudioResult::InvalidParam);
}

TEST(AudioMixer, NotificationsFireAsTheCursorPasses) {
    AudioMixer mixer;
    auto b = mixer.createBuffer(pcmFormat(22050, 16, 1), 2000);  // 1000 frames
    ASSERT_TRUE(b);
    std::vector<int> fired;
    auto record = [](void* user, int index) { static_cast<std::vector<int>*>(user)->push_back(index); };
    // The callback gets the entry's place in this list, not its byte offset: 0 for byte 999, 1 for
    // byte 1999 and 2 for the stop.
    ASSERT_EQ(b->setNotifications({999, 1999, kNotifyOnStop}, record, &fired), AudioResult::Ok);
    b->play(true);
    std::vector<int16_t> out(2 * 600);
    mixer.render(out.data(), 600);  // cursor at byte 1200: passed 999
    EXPECT_EQ(fired, (std::vector<int>{0}));
    mixer.render(out.data(), 600);  // wrapped to byte 400: passed 1999
    EXPECT_EQ(fired, (std::vector<int>{0, 1}));
    b->stop();
    EXPECT_EQ(fired, (std::vector<int>{0, 1, 2}));
    // Offsets must lie inside the buffer, so 2000, one past the last byte, is refused.
    EXPECT_EQ(b->setNotifications({2000}, record, &fired), AudioResult::InvalidParam);
}

TEST(AudioDevice, OpensHeadlessAndFeedsTheMixer) {
    // A real device without a sound card: SDL's dummy driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    audioUseOfflineOutput(false);
    AudioCaps caps;
    ASSERT_TRUE(audioProbe(&caps));
    EXPECT_TRUE(caps.primary16Bit);
    ASSERT_EQ(audioOpenDevice(22050), AudioResult::Ok);
    EXPECT_TRUE(audioDeviceOpen());
    ASSERT_EQ(audioOpenDevice(22050), AudioResult::Ok);  // counted
    EXPECT_EQ(audioMixer().outputRate(), 22050u);
    // Opens are counted: this close undoes only the second open, and the device stays until the
    // next one brings the count to zero.
    audioCloseDevice();
    EXPECT_TRUE(audioDeviceOpen());
    audioCloseDevice();
    EXPECT_FALSE(audioDeviceOpen());
    audioCloseDevice();  // an extra close is harmless
}

TEST(AudioDevice, OfflineOutputNeedsNoDevice) {
    audioUseOfflineOutput(true);
    ASSERT_EQ(audioOpenDevice(11025), AudioResult::Ok);
    EXPECT_EQ(audioMixer().outputRate(), 11025u);
    audioCloseDevice();
    // The offline setting outlives the test, so it is switched back for whatever runs next in the
    // process.
    audioUseOfflineOutput(false);
}
