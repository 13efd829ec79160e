// The patch installer: copying a patch's files into the game folder and
// counting the space a copy list needs.
// Goals: 1,000 files of 64 KB copied under 2 s; the space of a 10,000-line
// list counted under 50 ms. Both are bound by the file system: compare with
// the time the machine takes for the same number of bare stat calls.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include "bench_passes.h"

#include <filesystem>
#include <string>
#include <vector>

#include "patch/copy_list.h"
#include "patch/copy_thread.h"
#include "platform/fs.h"
#include "testkit/patch_folder_writer.h"
#include "testkit/temp_dir.h"

namespace {

// A patch folder and a game folder; every second file of the patch is one
// the game already has.
struct PatchAndGame {
    testkit::TempDir root;
    PatchFolders folders;

    PatchAndGame(int files, std::size_t size) {
        testkit::PatchFolderSpec patch;
        testkit::GameFolderSpec game;
        patch.listLines.push_back("data\\");
        for (int i = 0; i < files; ++i) {
            const std::string name = "data/file" + std::to_string(i) + ".dat";
            patch.listLines.push_back("data\\file" + std::to_string(i) + ".dat");
            patch.files.push_back({name, std::string(size, static_cast<char>('a' + i % 26))});
            if (i % 2 == 0) game.files.push_back({name, "old"});
        }
        folders = {root.file("patch"), root.file("game")};
        testkit::writePatchFolder(folders.source, patch);
        testkit::writeGameFolder(folders.game, game);
    }
};

}  // namespace

// The files of the patches (the smoke writes fewer).
constexpr int kCopiedFiles = benchSize(1000, 100);
constexpr int kCountedFiles = benchSize(10000, 1000);

// Arg 0: the game lacks every file (a patch that adds files); arg 1: the
// game has every file (a patch that replaces them).
static void BM_CopyThousandFiles(benchmark::State& state) {
    const bool replace = state.range(0) != 0;
    PatchAndGame fixture(kCopiedFiles, 64 * 1024);
    const double copyMB = computeRequiredSpace(fixture.folders).copyMB;
    const std::string data = fixture.folders.game + "/data";
    for (auto _ : state) {
        state.PauseTiming();
        if (replace) {
            CopyThread(fixture.folders, copyMB).run();
        } else {
            std::filesystem::remove_all(data);
        }
        platform::noteFileSystemChange();
        platform::flushFileSystem(fixture.folders.game);
        state.ResumeTiming();
        CopyThread copy(fixture.folders, copyMB);
        benchmark::DoNotOptimize(copy.run());
    }
    state.SetItemsProcessed(state.iterations() * kCopiedFiles);
}
BENCHMARK(BM_CopyThousandFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(benchPasses(3));

static void BM_ComputeRequiredSpace(benchmark::State& state) {
    PatchAndGame fixture(kCountedFiles, 100);
    for (auto _ : state) benchmark::DoNotOptimize(computeRequiredSpace(fixture.folders));
    state.SetItemsProcessed(state.iterations() * kCountedFiles);
}
BENCHMARK(BM_ComputeRequiredSpace)->Unit(benchmark::kMillisecond);

// The floor under the count above: one bare stat call for each of the
// 10,000 files, as the machine gives it.
static void BM_StatBaseline(benchmark::State& state) {
    PatchAndGame fixture(kCountedFiles, 100);
    for (auto _ : state) {
        long found = 0;
        for (int i = 0; i < kCountedFiles; ++i) {
            struct stat st;
            found += ::stat((fixture.folders.source + "/data/file" + std::to_string(i) + ".dat").c_str(),
                            &st) == 0;
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_StatBaseline)->Unit(benchmark::kMillisecond);
