// Mixing 32 looping voices of mixed layouts and pitches into one second of
// 22,050 Hz stereo output.
#include "platform/audio.h"
#include "testkit/wave_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

// Times the mixer on 32 looping voices that cycle through four sample layouts. Each voice is
// filled through a buffer lock and started before the timed loop, so the loop measures rendering
// alone.
static void BM_Mix32VoicesOneSecond(benchmark::State& state) {
    platform::AudioMixer mixer(22050);
    const testkit::WaveSpec specs[] = {
        {22050, 16, 1, 1}, {11025, 8, 1, 1}, {22050, 16, 2, 1}, {44100, 8, 2, 1}};
    std::vector<std::unique_ptr<platform::SoundBuffer>> voices;
    for (int i = 0; i < 32; ++i) {
        const testkit::WaveSpec& spec = specs[i % 4];
        auto pcm = testkit::sinePcm(spec, 200 + 37 * i, 0.05, spec.rate / 2);
        auto b = mixer.createBuffer(platform::pcmFormat(spec.rate, spec.bits, spec.channels),
                                    static_cast<uint32_t>(pcm.size()));
        platform::SoundBuffer::Locked lk;
        b->lockAll(&lk);
        std::memcpy(lk.part1, pcm.data(), lk.size1);
        // Volumes run from 0 down to -900 and pans from -5000 to 4300. Only voice 0 plays at its
        // own rate; voice 4, for example, is set to 22050 + 388 = 22438.
        b->setVolume(-100 * (i % 10));
        b->setPan(-5000 + 300 * i);
        b->setFrequency(spec.rate + 97 * i);
        b->play(true);
        voices.push_back(std::move(b));
    }
    std::vector<int16_t> out(22050 * 2);
    for (auto _ : state) {
        mixer.render(out.data(), 22050);
        benchmark::DoNotOptimize(out.data());
    }
    // An item is one output frame of one voice, so an iteration counts 705,600.
    state.SetItemsProcessed(state.iterations() * 22050 * 32);
}
BENCHMARK(BM_Mix32VoicesOneSecond)->Unit(benchmark::kMillisecond);
