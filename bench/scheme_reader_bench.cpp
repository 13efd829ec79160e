// The Scheme reader on a 2 MB data file of nested lists, numbers and
// strings (goal: at least 40 MB/s), on a literal of 300,000 digits (the most
// its integers hold; 18 s when it took one digit at a time), and the release
// of a 1,000,000-pair list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_pair.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "testkit/scheme_writer.h"
#include "testkit/temp_dir.h"

namespace {

// Records like the game's data files: one top-level list holding many
// nested records.
std::string dataFileText(std::size_t bytes) {
    std::string text = "(world\n";
    for (int i = 0; text.size() < bytes; ++i) {
        text += "  (town \"Town number " + std::to_string(i) + "\" (id " + std::to_string(i) + ") (pos " +
                std::to_string(i * 13.25) + " -" + std::to_string(i % 977) +
                ".5 1.25e2)\n    (goods (wood 12 0.75) (coal " + std::to_string(i % 50) +
                " 1/3) (oil #x1F 2.5)) #(a b c) ; comment\n    (flags #t #f \"text with \\\"quotes\\\"\"))\n";
    }
    text += ")\n";
    return text;
}

void BM_SchemeReadDataFile(benchmark::State& state) {
    schemeLog = nullptr;
    testkit::TempDir dir;
    std::string text = dataFileText(2 * 1024 * 1024);
    std::string path = dir.write("world.sch", text);
    SchemeKernel kernel;
    for (auto _ : state) {
        SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
        SchemeRef datum = readDatum(kernel, port);
        benchmark::DoNotOptimize(datum);
        // Releasing the data is measured on its own below.
        state.PauseTiming();
        datum.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SchemeReadDataFile)->Unit(benchmark::kMillisecond);

void BM_SchemeReadLongLiteral(benchmark::State& state) {
    schemeLog = nullptr;
    testkit::TempDir dir;
    const std::string path = dir.write("literal.sch", "1" + std::string(299999, '7') + "\n");
    SchemeKernel kernel;
    for (auto _ : state) {
        SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
        SchemeRef datum = readDatum(kernel, port);
        benchmark::DoNotOptimize(datum);
    }
}
BENCHMARK(BM_SchemeReadLongLiteral)->Unit(benchmark::kMillisecond);

void BM_SchemeReleaseMillionPairList(benchmark::State& state) {
    SchemeKernel kernel;
    for (auto _ : state) {
        state.PauseTiming();
        SchemeRef list;
        for (int i = 0; i < 1000000; ++i) list = makePair(kernel, makeIntegerNumber(0, i), list);
        state.ResumeTiming();
        list.reset();
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_SchemeReleaseMillionPairList)->Unit(benchmark::kMillisecond);

}  // namespace
