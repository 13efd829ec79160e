// Reading little-endian records through the checked cursor.
#include "platform/byte_reader.h"
#include "platform/byte_writer.h"

#include <benchmark/benchmark.h>

static void BM_ByteReaderRecords(benchmark::State& state) {
    platform::ByteWriter w;
    // A record takes 4 + 4 + 2 = 10 bytes, 40,960 in all. The reads below must keep this order and
    // these widths, since nothing in the bytes marks a field.
    for (int i = 0; i < 4096; ++i) {
        w.u32(i);
        w.f32(i * 0.5f);
        w.u16(static_cast<uint16_t>(i));
    }
    for (auto _ : state) {
        platform::ByteReader r(w.data().data(), w.size());
        uint64_t sum = 0;
        while (!r.atEnd()) {
            sum += r.u32();
            sum += static_cast<uint64_t>(r.f32());
            sum += r.u16();
        }
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w.size()));
}
BENCHMARK(BM_ByteReaderRecords);
