// The video player on the virtual clock with offline sound: pixels in both
// 16-bit screen formats, scaling and clipping, pacing and catching up, the
// end, refused files, and a whole video whose pictures and sound are checked
// against the file frame by frame.
#include "sound/avi_player.h"

#include "engine/game_clock.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/video.h"
#include "sound/avi_sound.h"
#include "testkit/avi_writer.h"
#include "testkit/temp_dir.h"
#include "testkit/wait_for.h"

#include <gtest/gtest.h>

using platform::PixelFormat;
using platform::VideoSurface;

namespace {

class AviPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setVirtualClock(true);
        gameTime();  // calibrated now, not in the middle of a test
        platform::audioUseOfflineOutput(true);
        ASSERT_EQ(platform::audioOpenDevice(22050), platform::AudioResult::Ok);
    }
    void TearDown() override {
        player.close();
        platform::audioCloseDevice();
        platform::audioUseOfflineOutput(false);
        platform::setVirtualClock(false);
    }

    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return dir.write(name, bytes.data(), bytes.size());
    }
    // A silent video of `frames` numbered frames at 10 frames a second.
    std::string numberedVideo(int frames, int width = 8, int height = 6) {
        return write("numbered.avi", testkit::aviFile({}, testkit::numberedFrames(frames, width, height)));
    }
    static void advance(double milliseconds) {
        platform::advanceVirtualClock(static_cast<uint64_t>(milliseconds * 1e6));
    }

    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    AviPlayer player;
};

uint16_t pixel565(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

uint16_t at16(const VideoSurface& s, int x, int y) {
    return reinterpret_cast<const uint16_t*>(s.pixels() + static_cast<ptrdiff_t>(y) * s.pitch())[x];
}

uint16_t frameColour565(int k) {
    const testkit::FrameColour c = testkit::numberedFrameColour(k);
    return pixel565(c.red, c.green, c.blue);
}

}  // namespace

TEST_F(AviPlayerTest, RedInBothSixteenBitFormats) {
    const struct {
        PixelFormat format;
        uint32_t red, mixed;
    } cases[] = {
        // blue 0x18, green 0x84, red 0xC6
        {PixelFormat::Rgb565, 0xF800, (0xC6u >> 3) << 11 | (0x84u >> 2) << 5 | 0x18u >> 3},
        {PixelFormat::Rgb555, 0x7C00, (0xC6u >> 3) << 10 | (0x84u >> 3) << 5 | 0x18u >> 3},
        {PixelFormat::Xrgb8888, 0xFF0000, 0xC68418},
    };
    const std::vector<testkit::AviPicture> frames = {testkit::solidPicture(4, 4, 0, 0, 255),
                                                     testkit::solidPicture(4, 4, 0x18, 0x84, 0xC6),
                                                     testkit::solidPicture(4, 4, 0, 0, 0)};
    ASSERT_EQ(player.open(write("red.avi", testkit::aviFile({}, frames)), 24, AviPlayer::kScaleToRectangle,
                          nullptr),
              0);
    for (const auto& c : cases) {
        VideoSurface surface(4, 4, c.format);
        ASSERT_EQ(player.step(&surface, 0, 0, 4, 4), AviPlayer::kFrameDrawn);
        advance(150);  // frame 0 is due
        ASSERT_EQ(player.step(&surface, 0, 0, 4, 4), AviPlayer::kFrameDrawn);
        const uint8_t* p = surface.pixels();
        const uint32_t red =
            c.format == PixelFormat::Xrgb8888 ? *reinterpret_cast<const uint32_t*>(p) : at16(surface, 3, 3);
        EXPECT_EQ(red, c.red);
        advance(100);  // frame 1
        ASSERT_EQ(player.step(&surface, 0, 0, 4, 4), AviPlayer::kFrameDrawn);
        const uint32_t mixed =
            c.format == PixelFormat::Xrgb8888 ? *reinterpret_cast<const uint32_t*>(p) : at16(surface, 0, 0);
        EXPECT_EQ(mixed, c.mixed);
        player.stop();
    }
}

TEST_F(AviPlayerTest, ScalingRepeatsEveryPixelTwice) {
    const testkit::AviPicture picture = testkit::gradientPicture(320, 240);
    ASSERT_EQ(player.open(write("big.avi", testkit::aviFile({}, {picture, picture})), 24,
                          AviPlayer::kScaleToRectangle, nullptr),
              0);
    VideoSurface surface(640, 480, PixelFormat::Rgb565);
    player.step(&surface, 0, 0, 640, 480);
    advance(150);
    ASSERT_EQ(player.step(&surface, 0, 0, 640, 480), AviPlayer::kFrameDrawn);
    int wrong = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* bgr = picture.bgr.data() + (static_cast<size_t>(y / 2) * 320 + x / 2) * 3;
            wrong += at16(surface, x, y) != pixel565(bgr[2], bgr[1], bgr[0]);
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(AviPlayerTest, RectanglesAreCutToThePictureAndTheSurface) {
    const testkit::AviPicture picture = testkit::gradientPicture(8, 6);
    auto expected = [&](int px, int py) {
        const uint8_t* bgr = picture.bgr.data() + (static_cast<size_t>(py) * 8 + px) * 3;
        return pixel565(bgr[2], bgr[1], bgr[0]);
    };
    for (int flags : {0, AviPlayer::kScaleToRectangle}) {
        ASSERT_EQ(
            player.open(write("small.avi", testkit::aviFile({}, {picture, picture})), 24, flags, nullptr), 0);
        VideoSurface surface(20, 20, PixelFormat::Rgb565);
        surface.fill({0, 0, 20, 20}, 0x1234);
        // Rectangles that start beyond the surface or have no size draw nothing.
        player.step(&surface, 20, 0, 4, 4);
        player.step(&surface, 0, 25, 4, 4);
        player.step(&surface, 0, 0, 0, 4);
        player.step(&surface, -4, 0, 4, 4);
        advance(150);
        if (flags == 0) {
            // One to one: a rectangle larger than the picture gets the picture only.
            ASSERT_EQ(player.step(&surface, 2, 3, 16, 16), AviPlayer::kFrameDrawn);
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x) {
                    const bool inside = x >= 2 && x < 10 && y >= 3 && y < 9;
                    ASSERT_EQ(at16(surface, x, y), inside ? expected(x - 2, y - 3) : 0x1234) << x << "," << y;
                }
            // Partly off the top left: the part outside is cut, the rest stays in place.
            player.drawFrame(&surface, -3, -2, 8, 6);
            EXPECT_EQ(at16(surface, 0, 0), expected(3, 2));
            EXPECT_EQ(at16(surface, 4, 3), expected(7, 5));
        } else {
            // Twice the size, partly off the bottom right: cut there, the scale kept.
            ASSERT_EQ(player.step(&surface, 12, 14, 16, 12), AviPlayer::kFrameDrawn);
            EXPECT_EQ(at16(surface, 12, 14), expected(0, 0));
            EXPECT_EQ(at16(surface, 13, 15), expected(0, 0));
            EXPECT_EQ(at16(surface, 19, 19), expected(3, 2));
            EXPECT_EQ(at16(surface, 11, 19), 0x1234);
            EXPECT_EQ(at16(surface, 19, 13), 0x1234);
        }
        player.close();
    }
}

TEST_F(AviPlayerTest, FarBehindItSkipsAhead) {
    ASSERT_EQ(player.open(numberedVideo(40), 24, AviPlayer::kScaleToRectangle, nullptr), 0);
    VideoSurface surface(8, 6, PixelFormat::Rgb565);
    EXPECT_DOUBLE_EQ(player.frameRate(), 10.0);
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(player.currentFrame(), 0);
    advance(350);  // three frames due: decoded one after another
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(player.currentFrame(), 3);
    EXPECT_EQ(at16(surface, 0, 0), frameColour565(2));
    advance(2200);  // 25 frames since the start: more than ten behind
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(player.currentFrame(), 14);
    EXPECT_EQ(at16(surface, 0, 0), frameColour565(13));
    // Ten behind exactly: every frame is decoded.
    advance(1000);  // 35 due, at 14
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(player.currentFrame(), 25);
    advance(1000);  // 45 due, at 25: frame 35, then on at 36
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(player.currentFrame(), 36);
    EXPECT_EQ(at16(surface, 0, 0), frameColour565(35));
    advance(1000);  // 55 due, at 36: the frame to skip to is past the end
    EXPECT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kEnded);
    EXPECT_EQ(player.currentFrame(), 0);
}

TEST_F(AviPlayerTest, TheEndReturnsToFrameZero) {
    ASSERT_EQ(player.open(numberedVideo(5), 24, AviPlayer::kScaleToRectangle, nullptr), 0);
    VideoSurface surface(8, 6, PixelFormat::Rgb565);
    EXPECT_EQ(player.state(), AviPlayer::kStopped);
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(player.state(), AviPlayer::kPlaying);
    advance(450);
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(at16(surface, 0, 0), frameColour565(3));
    advance(100);
    EXPECT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kEnded);
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_EQ(player.state(), AviPlayer::kStopped);
    // The next step plays it again from its start.
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    advance(150);
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(at16(surface, 0, 0), frameColour565(0));
    // Stopped in the middle, it is back at frame 0.
    EXPECT_EQ(player.stop(), 0);
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_EQ(player.state(), AviPlayer::kStopped);
}

TEST_F(AviPlayerTest, AnEmptyFrameKeepsThePictureBeforeIt) {
    const auto frames = testkit::numberedFrames(4, 8, 6);
    const auto file = testkit::damagedAviFile({}, frames, {}, testkit::AviDamage::ZeroSizeFrame);
    ASSERT_EQ(player.open(write("gap.avi", file), 24, AviPlayer::kScaleToRectangle, nullptr), 0);
    VideoSurface surface(8, 6, PixelFormat::Rgb565);
    player.step(&surface, 0, 0, 8, 6);
    advance(250);  // frames 0 and 1 decoded; 1 is empty
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(at16(surface, 0, 0), frameColour565(0));
    advance(100);
    ASSERT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
    EXPECT_EQ(at16(surface, 0, 0), frameColour565(2));
}

TEST_F(AviPlayerTest, NotOpen) {
    VideoSurface surface(8, 6, PixelFormat::Rgb565);
    EXPECT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kNotOpen);
    EXPECT_EQ(player.stop(), AviPlayer::kNotOpen);
    uint8_t bytes[16];
    uint32_t length = sizeof bytes;
    EXPECT_LT(player.readAudio(bytes, &length), 0);
    EXPECT_EQ(length, 0u);
    player.close();  // closing a closed player is harmless
    EXPECT_EQ(player.state(), AviPlayer::kClosed);
}

TEST_F(AviPlayerTest, FilesThatDoNotPlay) {
    const auto frames = testkit::numberedFrames(3, 8, 6);
    testkit::AviSpec two;
    two.videoStreams = 2;
    EXPECT_EQ(player.open(write("two.avi", testkit::aviFile(two, frames)), 24, 1, nullptr), 1);
    EXPECT_EQ(player.state(), AviPlayer::kClosed);
    EXPECT_EQ(player.open(dir.file("missing.avi"), 24, 1, nullptr), 1);
    for (testkit::AviDamage d :
         {testkit::AviDamage::FrameSizeTooLarge, testkit::AviDamage::FrameOffsetPastEnd,
          testkit::AviDamage::HugePicture, testkit::AviDamage::ZeroScale,
          testkit::AviDamage::IndexCountTooLarge, testkit::AviDamage::NotAvi}) {
        EXPECT_EQ(player.open(write("lying.avi", testkit::damagedAviFile({}, frames, {}, d)), 24, 1, nullptr),
                  1)
            << static_cast<int>(d);
        EXPECT_EQ(player.state(), AviPlayer::kClosed);
    }
    // Only 24-bit pictures are made.
    EXPECT_EQ(player.open(numberedVideo(3), 16, 1, nullptr), 1);
    EXPECT_NE(dir.read("warn.log").find("unsupported format"), std::string::npos);
    // A palette flag is worth a warning, not a refusal.
    testkit::AviSpec palette;
    palette.videoFlags = platform::MovieIndex::kVideoHasPalette;
    EXPECT_EQ(player.open(write("palette.avi", testkit::aviFile(palette, frames)), 24, 1, nullptr), 0);
    EXPECT_NE(dir.read("warn.log").find("avi has palette"), std::string::npos);
    // A surface that cannot be locked.
    player.step(nullptr, 0, 0, 8, 6);
    EXPECT_NE(dir.read("warn.log").find("Mmedia can't lock BackBuffer"), std::string::npos);
}

TEST_F(AviPlayerTest, SoundThatIsNotPcmLeavesTheVideoSilent) {
    testkit::AviSpec spec;
    spec.withAudio = true;
    spec.audio = {22050, 16, 1, 2};  // format tag 2
    const std::vector<uint8_t> pcm(4410, 0);
    ASSERT_EQ(player.open(write("adpcm.avi", testkit::aviFile(spec, testkit::numberedFrames(3, 8, 6), pcm)),
                          24, 1, &platform::audioMixer()),
              0);
    EXPECT_FALSE(aviSoundProgress().hasBuffer);
    EXPECT_NE(dir.read("warn.log").find("msavi: Couldn't create sound buffer."), std::string::npos);
    VideoSurface surface(8, 6, PixelFormat::Rgb565);
    EXPECT_EQ(player.step(&surface, 0, 0, 8, 6), AviPlayer::kFrameDrawn);
}

TEST_F(AviPlayerTest, PicturesAndSoundKeepTime) {
    // Three seconds at 10 frames a second, 22050 Hz mono sound in which every
    // sample differs from its neighbours.
    constexpr int kFrames = 30;
    constexpr size_t kSamplesPerFrame = 2205;
    testkit::AviSpec spec;
    spec.withAudio = true;
    spec.audio = {22050, 16, 1, 1};
    std::vector<int16_t> samples(kFrames * kSamplesPerFrame);
    for (size_t n = 0; n < samples.size(); ++n) samples[n] = static_cast<int16_t>((n * 37) % 60000 - 30000);
    std::vector<uint8_t> pcm;
    for (int16_t v : samples) {
        pcm.push_back(static_cast<uint8_t>(v));
        pcm.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    const std::string path =
        write("sync.avi", testkit::aviFile(spec, testkit::numberedFrames(kFrames, 16, 12), pcm));
    ASSERT_EQ(player.open(path, 24, AviPlayer::kScaleToRectangle, &platform::audioMixer()), 0);
    ASSERT_TRUE(player.hasSound());
    EXPECT_DOUBLE_EQ(player.audioRate(), 44100.0);
    VideoSurface surface(32, 24, PixelFormat::Rgb565);

    // The first step starts the sound with the pictures.
    ASSERT_EQ(player.step(&surface, 0, 0, 32, 24), AviPlayer::kFrameDrawn);
    const uint32_t notifySize = aviSoundProgress().notifySize;
    ASSERT_EQ(notifySize, 44100u);
    advance(50);
    uint64_t heardBytes = 0;
    for (int k = 0; k < kFrames; ++k) {
        // Half way through frame k's time the picture of frame k - 1 is up:
        // a frame is shown once its time has passed.
        ASSERT_EQ(player.step(&surface, 0, 0, 32, 24), AviPlayer::kFrameDrawn) << k;
        if (k > 0) {
            ASSERT_EQ(at16(surface, 0, 0), frameColour565(k - 1)) << k;
            ASSERT_EQ(at16(surface, 31, 23), frameColour565(k - 1)) << k;
        }
        // Frame k's time of sound, once the thread has refilled every half
        // the cursor has passed.
        const uint32_t halvesPassed = static_cast<uint32_t>(heardBytes / notifySize);
        ASSERT_TRUE(testkit::waitFor([&] { return aviSoundProgress().refills >= halvesPassed; })) << k;
        std::vector<int16_t> out(kSamplesPerFrame * 2);
        platform::audioMixer().render(out.data(), kSamplesPerFrame);
        heardBytes += kSamplesPerFrame * 2;
        for (size_t i = 0; i < kSamplesPerFrame; ++i) {
            ASSERT_EQ(out[2 * i], samples[k * kSamplesPerFrame + i]) << k << " " << i;
            ASSERT_EQ(out[2 * i + 1], samples[k * kSamplesPerFrame + i]) << k << " " << i;
        }
        advance(100);
    }
    EXPECT_EQ(player.step(&surface, 0, 0, 32, 24), AviPlayer::kEnded);
    // What follows the file's sound is silence.
    std::vector<int16_t> after(2205 * 2);
    platform::audioMixer().render(after.data(), 2205);
    EXPECT_EQ(std::count(after.begin(), after.end(), 0), static_cast<long>(after.size()));
    // Closing ends the sound thread and frees its buffer.
    player.close();
    EXPECT_FALSE(aviSoundProgress().running);
    EXPECT_EQ(platform::audioMixer().bufferCount(), 0u);
}
