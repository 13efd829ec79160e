// Settings look-ups: the start of a game reads thousands of keys from one
// settings file. Goal: 12,000 look-ups in one file under 20 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/profile.h"
#include "testkit/temp_dir.h"

static void BM_ProfileLookups(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    static const char* const kSections[] = {"ENV", "RENDER", "JOYSTICK", "CAR", "INSTALL", "EFFECTS"};
    std::string text;
    for (const char* section : kSections) {
        text += std::string("[") + section + "]\r\n";
        for (int k = 0; k < 40; ++k)
            text += "key" + std::to_string(k) + " = " + std::to_string(k * 7) + "\r\n";
    }
    dir.write("truck.ini", text);
    // A file changed within the last tick of the file-time clock is read
    // again on each look-up; measure the settled case the game meets.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    platform::profileFlushCache();

    static const char* const kKeys[] = {"key0", "KEY13", "key39", "key21", "missing"};
    for (auto _ : state) {
        long sum = 0;
        for (int i = 0; i < 12000; ++i) {
            sum += platform::profileGetString(".\\truck.ini", kSections[i % 6], kKeys[i % 5], "N", 96).size();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 12000);
}
BENCHMARK(BM_ProfileLookups)->Unit(benchmark::kMillisecond);
