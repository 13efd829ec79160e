// The sample world: writing it (time, and its size on disk as a counter),
// and a world frame of a new single game at 800 x 600 on Mesa's llvmpipe
// (SDL's offscreen driver, drawn on the calling thread), on the full world
// with its roads, land and towns beside the same world with the flat ground
// alone, in the same run. Beside each, in the same program run, its
// reference: the triangles of one of its frames, captured once, drawn from
// one buffer per texture kept on the device with the states of their first
// draw (what this GL can do with that geometry), and the ratio of the
// game's frame to it.
#include <benchmark/benchmark.h>

#include "bench_passes.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/game_link.h"
#include "engine/display_device.h"
#include "engine/main_wnd.h"
#include "engine/name_table.h"
#include "engine/warning_log.h"
#include "game/app/game_state.h"
#include "game/front_end/front_end_hooks.h"
#include "game/session/game_session.h"
#include "game/wiring/game_app.h"
#include "game/wiring/session_wiring.h"
#include "game/world/game_world.h"
#include "platform/app.h"
#include "platform/fs.h"
#include "platform/gfx.h"
#include "platform/gfx_reference.h"
#include "platform/profile.h"
#include "render/engine_install.h"
#include "render/render_context.h"
#include "testkit/gl_driver.h"
#include "testkit/sample_world.h"
#include "testkit/session_world.h"
#include "testkit/temp_dir.h"

namespace {

uintmax_t folderBytes(const std::filesystem::path& folder) {
    uintmax_t bytes = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) bytes += entry.file_size(ec);
    return bytes;
}

void BM_WriteSampleWorld(benchmark::State& state) {
    // A folder of its own: benchmarks of several builds may run at once.
    const testkit::TempDir dir;
    const std::filesystem::path folder = dir.path();
    uintmax_t bytes = 0;
    for (auto _ : state) {
        if (!testkit::writeSampleWorldFiles(folder.string(), testkit::kSamplePlayerLorry)) {
            state.SkipWithError("the sample world could not be written");
            break;
        }
        state.PauseTiming();
        bytes = folderBytes(folder);
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_WriteSampleWorld)->Unit(benchmark::kMillisecond)->Iterations(benchPasses(2));

std::unique_ptr<GameApp> startApplication() {
    NameTable::clear();
    resetGameState();
    platform::noteFileSystemChange();
    platform::profileFlushCache();
    auto app = std::make_unique<GameApp>();
    if (app->InitInstance() != 1) return nullptr;
    platform::pumpMessages();
    return app;
}

double processMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

struct FrameTimes {
    std::vector<double> ms;
    double min() const { return ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end()); }
    double median() const {
        if (ms.empty()) return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// Frames of the reference as the game's frames are shown: the whole target
// cleared, the captured triangles drawn, the target presented.
FrameTimes referenceFrames(platform::GfxDevice& device, const platform::GfxReference& reference, int frames,
                           uint32_t clearColour) {
    FrameTimes times;
    const platform::PixelRect whole{0, 0, device.width(), device.height()};
    for (int k = 0; k < frames; ++k) {
        const double start = processMilliseconds();
        device.beginScene();
        device.clear(&whole, 1, platform::kGfxClearTarget | platform::kGfxClearZBuffer, clearColour, 1.0f);
        device.drawReference(reference);
        device.endScene();
        device.present();
        times.ms.push_back(processMilliseconds() - start);
    }
    return times;
}

void endApplication(std::unique_ptr<GameApp>& app) {
    app.reset();
    uninstallSessionWiring();
    shutdownAI();
    installGameLink(nullptr);
    NameTable::clear();
    resetSession();
    resetGameState();
}

// Frames of a new single game on the sample world; with `flat` its world
// module is the rooms' flat ground alone, as the world was before its land.
void worldFrames(benchmark::State& state, bool flat) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    setenv("LP_NUM_THREADS", "0", 1);
    installRenderInEngine();
    const testkit::TempDir dir;
    const std::filesystem::path folder = dir.path();
    bool ok = testkit::writeSampleWorld(folder.string(), testkit::kSamplePlayerLorry);
    if (ok && flat) ok = testkit::writeSimWorldModule((folder / "ENV").string());
    if (!ok) {
        state.SkipWithError("the sample world could not be written");
        return;
    }
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    setWarningLogName("warn.log");
    {
        // The first start of an installation writes the tech cache.
        std::unique_ptr<GameApp> first = startApplication();
        endApplication(first);
    }
    std::unique_ptr<GameApp> app = startApplication();
    if (!app) {
        state.SkipWithError("the application did not start");
    } else {
        SessionSteps& steps = sessionSteps();
        steps.playMovie = [](const char*, int mode) {
            if (mode == kNewGameMovieMode) beginNewGame(0);
        };
        frontEndHooks().startGame(nullptr, 1);
        // The world loads and settles.
        for (int k = 0; k < 50; ++k) {
            platform::pumpMessages();
            app->OnIdle(0);
        }
        const uint64_t submits = d3dDevice ? d3dDevice->submits() : 0;
        const uint64_t drawCalls = d3dDevice ? d3dDevice->drawCalls() : 0;
        const uint64_t readBacks = d3dDevice ? d3dDevice->readBacks() : 0;
        FrameTimes game;
        game.ms.reserve(static_cast<size_t>(state.max_iterations));
        for (auto _ : state) {
            const double start = processMilliseconds();
            platform::pumpMessages();
            app->OnIdle(0);
            game.ms.push_back(processMilliseconds() - start);
        }
        // What the frames asked of the GL device, per frame.
        if (d3dDevice && state.iterations() > 0) {
            const double frames = static_cast<double>(state.iterations());
            state.counters["submits"] = static_cast<double>(d3dDevice->submits() - submits) / frames;
            state.counters["GL draws"] = static_cast<double>(d3dDevice->drawCalls() - drawCalls) / frames;
            state.counters["read-backs"] = static_cast<double>(d3dDevice->readBacks() - readBacks) / frames;
        }
        // One more frame, captured, and its reference drawn as many times.
        if (d3dDevice && state.iterations() > 0) {
            d3dDevice->beginCapture();
            platform::pumpMessages();
            app->OnIdle(0);
            const std::unique_ptr<platform::GfxReference> reference = d3dDevice->endCapture();
            if (reference) {
                const uint64_t drawCallsBefore = d3dDevice->drawCalls();
                const FrameTimes drawn = referenceFrames(*d3dDevice, *reference,
                                                         static_cast<int>(state.iterations()), 0xFF000000u);
                state.counters["frame min ms"] = game.min();
                state.counters["frame median ms"] = game.median();
                state.counters["reference min ms"] = drawn.min();
                state.counters["reference median ms"] = drawn.median();
                state.counters["frame / reference"] = drawn.median() > 0 ? game.median() / drawn.median() : 0;
                state.counters["reference GL draws"] =
                    static_cast<double>(d3dDevice->drawCalls() - drawCallsBefore) /
                    static_cast<double>(state.iterations());
                state.counters["reference triangles"] = reference->triangles();
            }
        }
        // What the last frame handed to the device, so that the frames of
        // the two worlds (and of one world over time) can be told apart by
        // their load, not only by their time.
        if (GameWorld* world = app->world(); world && world->renderContext()) {
            const RenderStatistics& drawn = world->renderContext()->lastFrame();
            state.counters["faces"] = drawn.faces;
            state.counters["material sets"] = RenderStatistics::total(drawn.materialSets);
        }
        if (app->world()) app->world()->close();
        leaveGame();
        endApplication(app);
    }
    std::filesystem::current_path(home);
}

void BM_WorldFrame800x600Flat(benchmark::State& state) {
    worldFrames(state, true);
}
BENCHMARK(BM_WorldFrame800x600Flat)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(benchPasses(100));

void BM_WorldFrame800x600Land(benchmark::State& state) {
    worldFrames(state, false);
}
BENCHMARK(BM_WorldFrame800x600Land)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(benchPasses(100));

}  // namespace
