// The evaluator: summing one million integers in a local tail-recursive
// loop (goal: under 0.3 s), and a recursive (fib 25).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "scheme/scheme_kernel.h"
#include "scheme/scheme_messages.h"
#include "scheme/scheme_number.h"
#include "scheme/scheme_port.h"
#include "scheme/scheme_reader.h"
#include "testkit/temp_dir.h"

namespace {

// The first datum of `text`, read through a file port.
SchemeRef readProgram(SchemeKernel& kernel, const std::string& text) {
    testkit::TempDir dir;
    std::string path = dir.write("program.sch", text);
    SchemePortPtr port = makeFilePort(path.c_str(), kPortRead);
    return readDatum(kernel, port);
}

void runProgram(benchmark::State& state, const char* definition, const char* call, double expected) {
    schemeLog = nullptr;
    SchemeKernel kernel(nullptr, "no-init-file-here.sch");
    kernel.evaluate(readProgram(kernel, definition));
    for (auto _ : state) {
        // A fresh copy of the call each time: the evaluator rewrites the
        // names of the code it runs.
        SchemeRef result = kernel.evaluate(readProgram(kernel, call));
        if (result.type() != kTypeNumber || static_cast<SchemeNumber*>(result.object())->real != expected) {
            state.SkipWithError("wrong result");
            break;
        }
    }
}

void BM_SchemeSumMillionIntegers(benchmark::State& state) {
    // What a named let expands to: a local procedure called in tail
    // position.
    runProgram(state,
               "(define (sum-to limit)"
               "  ((lambda ()"
               "     (define (loop i acc) (if (= i limit) acc (loop (+ i 1) (+ acc i))))"
               "     (loop 0 0))))",
               "(sum-to 1000000)", 499999500000.0);
}
BENCHMARK(BM_SchemeSumMillionIntegers)->Unit(benchmark::kMillisecond);

void BM_SchemeFib25(benchmark::State& state) {
    runProgram(state, "(define (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))", "(fib 25)", 75025.0);
}
BENCHMARK(BM_SchemeFib25)->Unit(benchmark::kMillisecond);

}  // namespace
