// Reading the tech files of 80 vehicles, and loading the tech cache instead.
#include <ctime>
#include <string>

#include <benchmark/benchmark.h>

#include "physics/tech_cache.h"
#include "physics/tech_file.h"
#include "physics/trash_tech.h"
#include "platform/fs.h"
#include "platform/profile.h"
#include "testkit/tech_file_writer.h"
#include "testkit/temp_dir.h"

namespace {

// 80 vehicles in four tech files, with the keys a real vehicle carries.
void writeWorld(const testkit::TempDir& dir) {
    testkit::TechListWriter list;
    testkit::IniWriter files[4];
    for (int k = 0; k < 80; ++k) {
        std::string name = "veh" + std::to_string(k);
        // Vehicles are dealt out in turn: veh6 goes to tech2.tch with class 1, and each file gets
        // 20 of them.
        std::string file = "tech" + std::to_string(k % 4) + ".tch";
        list.addVehicle(static_cast<testkit::TechClass>(k % 5), name, file);
        testkit::IniWriter& f = files[k % 4];
        testkit::addMinimalVehicle(f, name);
        f.setFloat(name, "mass", 2000 + 100 * k)
            .setFloat(name, "maxrotmomentum", 900)
            .setVec(name, "I", 800, 300, 900);
        for (int g = 1; g <= 8; ++g) f.setFloat(name, "gear_trans_coeff" + std::to_string(g), 10.0 / g);
        // The bit masks give eight different corners of a 1 by 2 by 4 box: c = 5 gives (1, 0, 4)
        // and c = 8 gives (0, 0, 0).
        for (int c = 1; c <= 8; ++c) f.setVec(name, "Corner_Mark_" + std::to_string(c), c & 1, c & 2, c & 4);
    }
    // The trash objects go into the list's own file, so they must be added before its text is
    // written out.
    for (int n = 1; n <= 10; ++n) testkit::addTrashObject(list.ini(), n, 20, "box");
    dir.write("trucks.tch", list.text());
    for (int k = 0; k < 4; ++k) dir.write("tech" + std::to_string(k) + ".tch", files[k].text());
}

void BM_ReadTechFiles(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    writeWorld(dir);
    // Drops profile data cached earlier, as both benchmarks use the same relative file names in
    // different directories.
    platform::profileFlushCache();
    for (auto _ : state) {
        readTechFile(".\\trucks.tch");
        readTrashTech(".\\trucks.tch", false);
    }
}
BENCHMARK(BM_ReadTechFiles)->Unit(benchmark::kMillisecond);

void BM_LoadTechCache(benchmark::State& state) {
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    writeWorld(dir);
    // Sources written long before the cache, so the cache is trusted.
    double now = static_cast<double>(std::time(nullptr));
    // All five sources need the old time, and need it before the reads below that prepare the
    // caches.
    for (const char* f : {"trucks.tch", "tech0.tch", "tech1.tch", "tech2.tch", "tech3.tch"})
        platform::setFileTime(f, now - 1000);
    readTechFile(".\\trucks.tch");
    readTrashTech(".\\trucks.tch", false);
    for (auto _ : state) {
        // The trash cache is tried only if the tech cache loaded.
        bool ok = loadTechCache() && loadTrashCache();
        // Marks the run as failed, so that a quick refusal is not reported as a loading time.
        if (!ok) state.SkipWithError("cache not valid");
    }
}
BENCHMARK(BM_LoadTechCache)->Unit(benchmark::kMillisecond);

}  // namespace
