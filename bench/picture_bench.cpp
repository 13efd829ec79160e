// Picture benchmarks: loading textures and a full-screen translucent blit.
#include <benchmark/benchmark.h>

#include <vector>

#include "render/picture_reader.h"
#include "render/surface.h"
#include "testkit/picture_writer.h"

namespace {

// 300 textures of 256 x 256 at 16 bits from memory (goal: under 100 ms).
void BM_Load300Textures(benchmark::State& state) {
    testkit::TgaPicture p;
    p.width = p.height = 256;
    p.pixelBits = 16;
    p.pixels.assign(256 * 256 * 2, 0x5a);
    const std::vector<uint8_t> bytes = testkit::tgaFile(p);
    for (auto _ : state) {
        for (int i = 0; i < 300; ++i) {
            auto file = PictureFile::fromMemory(bytes);
            auto texture = readTexture(*file, "bench", 0);
            benchmark::DoNotOptimize(texture.get());
        }
    }
}
BENCHMARK(BM_Load300Textures)->Unit(benchmark::kMillisecond);

// A 1024 x 768 16-bit picture blitted at half opacity (goal: under 1 ms).
void BM_TranslucentBlit1024x768(benchmark::State& state) {
    Surface screen(1024, 768, 2, 0);
    Texture picture(1024, 768, 2);
    for (size_t i = 0; i < picture.dataSize(); ++i) picture.pixels()[i] = static_cast<uint8_t>(i * 13);
    screen.setDrawMode(kDrawTranslucent);
    screen.setAlpha(0.5f);
    for (auto _ : state) {
        screen.blitImage(0, 0, picture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TranslucentBlit1024x768)->Unit(benchmark::kMicrosecond);

}  // namespace
