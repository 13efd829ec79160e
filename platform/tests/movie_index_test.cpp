// The AVI index reader against the testkit's independent writer: what a
// whole file yields, and how damaged and lying files are answered.
#include "platform/movie_index.h"

#include "testkit/avi_writer.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace movie_index_test {

const testkit::WaveSpec kMono16{22050, 16, 1, 1};

// At 25/2 frames a second each frame lasts 80 ms, which is 1764 samples of the 22050 Hz sound.
testkit::AviSpec soundSpec() {
    testkit::AviSpec spec;
    spec.rate = 25;
    spec.scale = 2;  // 12.5 frames a second
    spec.withAudio = true;
    spec.audio = kMono16;
    return spec;
}

// Each sample is its own index as a 16-bit value, low byte first, so sample 258 is stored as 2, 1.
// No value repeats within 65536 samples, so a lost, doubled or misplaced chunk shows up when the
// sound is compared byte by byte.
std::vector<uint8_t> rampPcm(size_t samples) {
    std::vector<uint8_t> pcm;
    for (size_t i = 0; i < samples; ++i) {
        pcm.push_back(static_cast<uint8_t>(i));
        pcm.push_back(static_cast<uint8_t>(i >> 8));
    }
    return pcm;
}


TEST(MovieIndex, ReadsStreamsFramesAndSound) {
    // The index may give its offsets from the start of the file or relative to the frame data.
    // Both forms must yield the same result, because the checks below use the offsets directly as
    // positions in the file.
    for (bool absolute : {false, true}) {
        testkit::AviSpec spec = soundSpec();
        spec.absoluteIndex = absolute;
        const auto frames = testkit::numberedFrames(5, 10, 6);  // rows of 30 bytes padded to 32
        // 22050 * 5 * 2 / 25 gives 8820 samples, or 17640 bytes: 1764 samples for each of the five
        // frames.
        const auto pcm = rampPcm(22050 * 5 * 2 / 25);           // exactly the five frames' time
        const auto file = testkit::aviFile(spec, frames, pcm);
        MovieIndex index;
        ASSERT_EQ(readMovieIndex(file, &index), MovieResult::Ok) << absolute;
        EXPECT_EQ(index.videoStreams, 1);
        EXPECT_EQ(index.audioStreams, 1);
        EXPECT_EQ(index.rate, 25u);
        EXPECT_EQ(index.scale, 2u);
        EXPECT_FALSE(index.hasPalette());
        EXPECT_EQ(index.video.width, 10);
        EXPECT_EQ(index.video.height, 6);
        EXPECT_EQ(index.video.bitCount, 24);
        EXPECT_EQ(index.video.compression, kBitmapUncompressed);
        ASSERT_EQ(index.frames.size(), 5u);
        EXPECT_EQ(index.largestFrame, 32u * 6);
        for (size_t k = 0; k < frames.size(); ++k) {
            // The frame's last stored row is the picture's top row.
            const MovieChunk& f = index.frames[k];
            ASSERT_EQ(f.size, 32u * 6);
            const testkit::FrameColour c = testkit::numberedFrameColour(static_cast<int>(k));
            // Five rows of 32 bytes are skipped to reach the sixth, and byte 2 of a blue, green,
            // red pixel is its red. Each frame has its own number's colour, so this also proves
            // the order of the frames.
            EXPECT_EQ(file[f.offset + 5 * 32 + 2], c.red) << k;
        }
        EXPECT_EQ(index.audio.formatTag, kWaveFormatPcm);
        EXPECT_EQ(index.audio.samplesPerSec, 22050u);
        EXPECT_EQ(index.audio.blockAlign, 2);
        EXPECT_EQ(index.audio.bitsPerSample, 16);
        // The chunks, joined, are the sound.
        std::vector<uint8_t> joined;
        for (const MovieChunk& c : index.chunks)
            joined.insert(joined.end(), file.begin() + static_cast<ptrdiff_t>(c.offset),
                          file.begin() + static_cast<ptrdiff_t>(c.offset + c.size));
        EXPECT_EQ(joined, pcm);
        EXPECT_EQ(index.chunks.size(), 5u);
    }
}

// Without sound in the spec the file still reads as Ok, with no audio stream and an empty chunk
// list.
TEST(MovieIndex, CountsVideoStreamsAndPaletteFlag) {
    testkit::AviSpec spec;
    spec.videoStreams = 2;
    spec.videoFlags = MovieIndex::kVideoHasPalette;
    MovieIndex index;
    ASSERT_EQ(readMovieIndex(testkit::aviFile(spec, testkit::numberedFrames(2, 4, 4)), &index),
              MovieResult::Ok);
    EXPECT_EQ(index.videoStreams, 2);
    EXPECT_TRUE(index.hasPalette());
    EXPECT_EQ(index.audioStreams, 0);
    EXPECT_TRUE(index.chunks.empty());
}

// Each case spoils one thing in an otherwise good file of four frames. A refused file must also
// leave no frames behind, so a caller can't play part of it.
TEST(MovieIndex, DamagedAndLyingFiles) {
    using testkit::AviDamage;
    struct Case {
        AviDamage damage;
        MovieResult result;
        size_t frames;
    } cases[] = {
        {AviDamage::NoIndex, MovieResult::Ok, 0},  // plays as already ended
        {AviDamage::ZeroSizeFrame, MovieResult::Ok, 4},
        {AviDamage::FrameSizeTooLarge, MovieResult::Damaged, 0},
        {AviDamage::FrameOffsetPastEnd, MovieResult::Damaged, 0},
        {AviDamage::HugePicture, MovieResult::Damaged, 0},
        {AviDamage::ZeroScale, MovieResult::Damaged, 0},
        {AviDamage::ZeroRate, MovieResult::Damaged, 0},
        {AviDamage::ListSizeTooLarge, MovieResult::Damaged, 0},
        {AviDamage::Truncated, MovieResult::Damaged, 0},
        {AviDamage::NotAvi, MovieResult::NotAvi, 0},
        {AviDamage::IndexCountTooLarge, MovieResult::Damaged, 0},
        // The sound's format is the player's to judge.
        {AviDamage::AudioBlockAlignZero, MovieResult::Ok, 4},
    };
    const auto frames = testkit::numberedFrames(4, 8, 4);
    // 7350 samples, a little more than the 7056 that four frames last at 12.5 a second.
    const auto pcm = rampPcm(22050 * 4 / 12);
    for (const Case& c : cases) {
        const auto file = testkit::damagedAviFile(soundSpec(), frames, pcm, c.damage);
        // A new index for each case, so that the frame count can't come from the case before.
        MovieIndex index;
        EXPECT_EQ(readMovieIndex(file, &index), c.result) << static_cast<int>(c.damage);
        EXPECT_EQ(index.frames.size(), c.frames) << static_cast<int>(c.damage);
    }
    MovieIndex index;
    const auto zero = testkit::damagedAviFile(soundSpec(), frames, pcm, AviDamage::ZeroSizeFrame);
    ASSERT_EQ(readMovieIndex(zero, &index), MovieResult::Ok);
    // An empty frame keeps its place in the list instead of being left out, so the frames after it
    // keep their numbers and times. Frame 2 still has its full 96 bytes: rows of 24 bytes need no
    // padding.
    EXPECT_EQ(index.frames[1].size, 0u);
    EXPECT_EQ(index.frames[2].size, 8u * 3 * 4);
}

TEST(MovieIndex, ShortInputs) {
    MovieIndex index;
    const std::vector<uint8_t> empty;
    EXPECT_EQ(readMovieIndex(empty, &index), MovieResult::NotAvi);
    const auto file = testkit::aviFile({}, testkit::numberedFrames(2, 4, 4));
    // A RIFF file opens with 12 bytes: its tag, a size and the form type. 11 bytes miss that by
    // one, 12 hold nothing else, and the longer cuts stop soon after. Either refusal will do here,
    // as long as the result isn't Ok.
    for (size_t cut : {size_t{11}, size_t{12}, size_t{20}, size_t{100}}) {
        std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_NE(readMovieIndex(part, &index), MovieResult::Ok) << cut;
    }
    // Cut inside the frames: the header holds, the index is gone.
    std::vector<uint8_t> part(file.begin(), file.end() - 60);
    ASSERT_EQ(readMovieIndex(part, &index), MovieResult::Ok);
    EXPECT_TRUE(index.frames.empty());
}

TEST(MovieFile, OpensAnyExtensionAndServesChunks) {
    testkit::TempDir dir;
    const auto file = testkit::aviFile({}, testkit::numberedFrames(3, 4, 2));
    // The odd extension shows that the content decides, not the name.
    const std::string path = dir.write("trp.bne", file.data(), file.size());
    MovieFile movie;
    ASSERT_EQ(movie.open(path), MovieResult::Ok);
    ASSERT_EQ(movie.index().frames.size(), 3u);
    const auto bytes = movie.bytes(movie.index().frames[2]);
    // Two rows of 4 * 3 = 12 bytes, which need no padding.
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes[2], testkit::numberedFrameColour(2).red);
    // This range starts inside the file but runs 4 bytes past its end. It gives nothing at all,
    // not the 4 bytes that exist.
    EXPECT_TRUE(movie.bytes({file.size() - 4, 8}).empty());
    movie.close();
    EXPECT_FALSE(movie.isOpen());
    EXPECT_EQ(movie.open(dir.file("missing.avi")), MovieResult::CannotOpen);
    // 40 bytes keep the opening that marks the file as AVI, so the answer is Damaged and not
    // NotAvi.
    const std::string damaged = dir.write("bad.avi", file.data(), 40);
    EXPECT_EQ(movie.open(damaged), MovieResult::Damaged);
    EXPECT_FALSE(movie.isOpen());
}

}  // namespace movie_index_test
