// The video player's two per-frame costs: decoding a 320 x 240 frame, and
// converting the picture into a 640 x 480 5-6-5 back buffer at twice its size.
#include "platform/clock.h"
#include "platform/movie_decoder.h"
#include "platform/movie_index.h"
#include "platform/video.h"
#include "sound/avi_player.h"
#include "testkit/avi_writer.h"
#include "testkit/temp_dir.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

std::vector<uint8_t> gradientVideo() {
    // The benchmarks need little footage: one decodes frame 0 alone, the other draws a single
    // picture over and over.
    const testkit::AviPicture picture = testkit::gradientPicture(320, 240);
    return testkit::aviFile({}, {picture, picture, picture});
}

}  // namespace

static void BM_DecodeFrame320x240(benchmark::State& state) {
    const std::vector<uint8_t> file = gradientVideo();
    platform::MovieIndex index;
    platform::readMovieIndex(file, &index);
    auto decoder = platform::MovieDecoder::create(index.video);
    // The decoder gives the size of its output, and the buffer is allocated once here, outside the
    // timed loop.
    std::vector<uint8_t> picture(decoder->pictureBytes());
    const platform::MovieChunk& frame = index.frames[0];
    for (auto _ : state) {
        // The offset counts from the start of the file bytes, so `file` has to outlive the loop.
        decoder->decode(file.data() + frame.offset, frame.size, picture.data());
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_DecodeFrame320x240)->Unit(benchmark::kMicrosecond);

static void BM_Draw320x240Into640x480At565(benchmark::State& state) {
    testkit::TempDir dir;
    const std::vector<uint8_t> file = gradientVideo();
    AviPlayer player;
    // The virtual clock goes on before the player opens and moves only by the explicit advance
    // below, so playback timing does not depend on the machine's speed. It is switched off at the
    // end because later benchmarks run in the same process.
    platform::setVirtualClock(true);
    player.open(dir.write("bench.avi", file.data(), file.size()), 24, AviPlayer::kScaleToRectangle, nullptr);
    platform::VideoSurface surface(640, 480, platform::PixelFormat::Rgb565);
    player.step(&surface, 0, 0, 640, 480);
    platform::advanceVirtualClock(150'000'000);  // the first frame is due
    player.step(&surface, 0, 0, 640, 480);
    // Both steps are done and the clock stands still, so the loop times `drawFrame` alone.
    for (auto _ : state) {
        player.drawFrame(&surface, 0, 0, 640, 480);
        benchmark::DoNotOptimize(surface.pixels());
    }
    player.close();
    platform::setVirtualClock(false);
}
BENCHMARK(BM_Draw320x240Into640x480At565)->Unit(benchmark::kMicrosecond);
