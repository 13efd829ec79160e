// The video sound stream on offline output: the test renders the mix
// itself, so each notification, refill and byte heard is under its control.
#include "sound/avi_sound.h"

#include "platform/audio.h"
#include "testkit/temp_dir.h"
#include "testkit/wait_for.h"

#include <gtest/gtest.h>

using platform::audioMixer;

namespace {

class AviSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::audioUseOfflineOutput(true);
        ASSERT_EQ(platform::audioOpenDevice(11025), platform::AudioResult::Ok);
    }
    void TearDown() override {
        endAviSound();
        platform::audioCloseDevice();
        platform::audioUseOfflineOutput(false);
    }
};

// A callback that hands out `perCall` bytes of `value` each time.
struct Source {
    uint8_t value = 0x10;
    uint32_t perCall = 1000;
    static int32_t read(void* self, uint8_t* destination, uint32_t length, uint32_t* delivered) {
        const Source& s = *static_cast<Source*>(self);
        *delivered = std::min(length, s.perCall);
        std::fill_n(destination, *delivered, s.value);
        return 0;
    }
};

std::vector<int16_t> render(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    audioMixer().render(out.data(), frames);
    return out;
}

// The left channel of rendered 8-bit mono sound back as sample bytes.
std::vector<int> leftBytes(const std::vector<int16_t>& stereo) {
    std::vector<int> bytes;
    for (size_t i = 0; i < stereo.size(); i += 2) bytes.push_back(stereo[i] / 256 + 128);
    return bytes;
}

}  // namespace

TEST_F(AviSoundTest, OneSecondHalvesAndTheirNotifications) {
    const struct {
        uint32_t rate;
        uint16_t bits, channels;
        uint32_t notify;
    } cases[] = {{22050, 16, 2, 88200}, {11025, 8, 1, 11025}, {22050, 16, 1, 44100}};
    Source source;
    for (const auto& c : cases) {
        ASSERT_EQ(startAviSound(&audioMixer()), 0);
        const platform::WaveFormat format = platform::pcmFormat(c.rate, c.bits, c.channels);
        ASSERT_EQ(openSoundStream(&format, Source::read, &source), 0);
        const AviSoundProgress p = aviSoundProgress();
        EXPECT_TRUE(p.running);
        EXPECT_TRUE(p.hasBuffer);
        EXPECT_EQ(p.notifySize, c.notify);
        EXPECT_EQ(p.bufferSize, 2 * c.notify);
        EXPECT_EQ(p.notifyPositions[0], c.notify - 1);
        EXPECT_EQ(p.notifyPositions[1], 2 * c.notify - 1);
        endAviSound();
        EXPECT_FALSE(aviSoundProgress().running);
        EXPECT_FALSE(aviSoundProgress().hasBuffer);
    }
}

TEST_F(AviSoundTest, RefillsThePlayedHalfWithSilenceAfterWhatWasDelivered) {
    Source source;  // 1000 bytes of 0x10 a call
    ASSERT_EQ(startAviSound(&audioMixer()), 0);
    const platform::WaveFormat format = platform::pcmFormat(11025, 8, 1);
    ASSERT_EQ(openSoundStream(&format, Source::read, &source), 0);
    ASSERT_EQ(playAviSound(), 0);
    EXPECT_EQ(aviSoundProgress().bytesDelivered, 1000u);
    EXPECT_EQ(aviSoundProgress().writeOffset, 0u);

    // The first half: what the first fill delivered, then silence.
    std::vector<int> heard = leftBytes(render(11025));
    EXPECT_EQ(std::count(heard.begin(), heard.begin() + 1000, 0x10), 1000);
    EXPECT_EQ(std::count(heard.begin() + 1000, heard.end(), 0x80), 10025);
    ASSERT_TRUE(testkit::waitFor([] { return aviSoundProgress().refills == 1; }));
    AviSoundProgress p = aviSoundProgress();
    EXPECT_EQ(p.bytesDelivered, 2000u);
    EXPECT_EQ(p.writeOffset, 11025u);
    EXPECT_EQ(p.bytesPlayed, 11025u);

    // The second half, refilled in turn; then the first half comes round
    // with the refill: 1000 bytes delivered and 10025 of 8-bit silence.
    heard = leftBytes(render(11025));
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 0x80), 11025);
    ASSERT_TRUE(testkit::waitFor([] { return aviSoundProgress().refills == 2; }));
    EXPECT_EQ(aviSoundProgress().writeOffset, 0u);
    heard = leftBytes(render(11025));
    EXPECT_EQ(std::count(heard.begin(), heard.begin() + 1000, 0x10), 1000);
    EXPECT_EQ(std::count(heard.begin() + 1000, heard.end(), 0x80), 10025);
}

TEST_F(AviSoundTest, SixteenBitSilenceIsZero) {
    Source source{0x7F, 0};  // delivers nothing
    ASSERT_EQ(startAviSound(&audioMixer()), 0);
    const platform::WaveFormat format = platform::pcmFormat(11025, 16, 1);
    ASSERT_EQ(openSoundStream(&format, Source::read, &source), 0);
    ASSERT_EQ(playAviSound(), 0);
    const std::vector<int16_t> out = render(2000);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0), 4000);
}

TEST_F(AviSoundTest, StopsEndTheThread) {
    Source source;
    const platform::WaveFormat format = platform::pcmFormat(11025, 8, 1);
    // A stop asked for at once, before the thread may even have run.
    ASSERT_EQ(startAviSound(&audioMixer()), 0);
    stopAviSound();
    EXPECT_TRUE(testkit::waitFor([] { return !aviSoundProgress().running; }));
    // A stop while the buffer does not play, so no notification will come.
    ASSERT_EQ(startAviSound(&audioMixer()), 0);
    ASSERT_EQ(openSoundStream(&format, Source::read, &source), 0);
    ASSERT_TRUE(aviSoundProgress().running);
    stopAviSound();
    EXPECT_TRUE(testkit::waitFor([] { return !aviSoundProgress().running; }));
    // The buffer stopping alone (playing anew stops it first) does not end
    // the thread: it still refills.
    ASSERT_EQ(startAviSound(&audioMixer()), 0);
    ASSERT_EQ(openSoundStream(&format, Source::read, &source), 0);
    ASSERT_EQ(playAviSound(), 0);
    ASSERT_EQ(playAviSound(), 0);
    render(11025);
    EXPECT_TRUE(testkit::waitFor([] { return aviSoundProgress().refills == 1; }));
    EXPECT_TRUE(aviSoundProgress().running);
    // Once ended, nothing is read any more.
    endAviSound();
    const uint64_t delivered = aviSoundProgress().bytesDelivered;
    render(22050);
    EXPECT_EQ(aviSoundProgress().bytesDelivered, delivered);
    EXPECT_EQ(audioMixer().bufferCount(), 0u);
}

TEST_F(AviSoundTest, OwnDeviceIsOpenedAndClosed) {
    platform::audioCloseDevice();
    EXPECT_FALSE(platform::audioDeviceOpen());
    ASSERT_EQ(startAviSound(nullptr), 0);
    EXPECT_TRUE(platform::audioDeviceOpen());
    endAviSound();
    EXPECT_FALSE(platform::audioDeviceOpen());
    ASSERT_EQ(platform::audioOpenDevice(11025), platform::AudioResult::Ok);
}

TEST_F(AviSoundTest, WarningsForWhatCannotStream) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    Source source;
    ASSERT_EQ(startAviSound(&audioMixer()), 0);
    EXPECT_LT(openSoundStream(nullptr, Source::read, &source), 0);
    const platform::WaveFormat pcm = platform::pcmFormat(11025, 8, 1);
    EXPECT_LT(openSoundStream(&pcm, nullptr, &source), 0);
    platform::WaveFormat adpcm = platform::pcmFormat(22050, 16, 1);
    adpcm.formatTag = 2;
    EXPECT_LT(openSoundStream(&adpcm, Source::read, &source), 0);
    platform::WaveFormat noBlocks = pcm;
    noBlocks.blockAlign = 0;
    EXPECT_LT(openSoundStream(&noBlocks, Source::read, &source), 0);
    EXPECT_FALSE(aviSoundProgress().hasBuffer);
    EXPECT_LT(playAviSound(), 0);
    const std::string log = dir.read("warn.log");
    for (const char* text :
         {"msavi: LPWAVEFORMATEX  lpwfxFormat = NULL", "msavi: WaveSoundRead  fun = NULL",
          "msavi: Create a DirectSound buffer - failed", "msavi: Couldn't create sound buffer."})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}
