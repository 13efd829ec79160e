// Presenting a full-HD software frame, and one empty engine frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/sys_appl.h"
#include "platform/app.h"
#include "platform/video.h"
#include "testkit/temp_dir.h"

namespace {

void presentFrame(benchmark::State& state, platform::PixelFormat format) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::WindowSpec spec;
    spec.width = 1920;
    spec.height = 1080;
    auto window = platform::Window::create(spec);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    platform::Presenter presenter(*window);
    // The swap of a headless window copies the whole picture once more.
    presenter.setKeepBackBuffer(state.range(0) != 0);
    platform::VideoSurface frame(1920, 1080, format);
    frame.fill({0, 0, 1920, 1080}, 0x1234);
    platform::VideoPalette palette;
    // The first presents compile the driver's shaders and paths.
    for (int i = 0; i < 3; ++i) presenter.present(frame, &palette);
    for (auto _ : state) presenter.present(frame, &palette);
    // Count the whole transfer, not only its queueing.
    int w = 0, h = 0;
    benchmark::DoNotOptimize(presenter.readBackBuffer(&w, &h));
    state.SetItemsProcessed(state.iterations());
}

void BM_PresentFrame1080p565(benchmark::State& state) {
    presentFrame(state, platform::PixelFormat::Rgb565);
}
void BM_PresentFrame1080p8(benchmark::State& state) {
    presentFrame(state, platform::PixelFormat::Indexed8);
}
void BM_PresentFrame1080p32(benchmark::State& state) {
    presentFrame(state, platform::PixelFormat::Xrgb8888);
}
BENCHMARK(BM_PresentFrame1080p565)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentFrame1080p8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentFrame1080p32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A windowed program drawing in memory with only its base view: the frame
// clears, dispatches nothing and presents.
void BM_EmptyEngineFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("ROVAN_HEADLESS", "1", 1);
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    dir.write("truck.ini", "[ENV]\nfullscreen=off\nd3d=off\nxres=320\nyres=240\n");
    qvSysAppl app("truck.ini", nullptr);
    app.InitInstance();
    long n = 0;
    for (auto _ : state) app.OnIdle(n++);
    app.quitFlag = 1;
    app.OnIdle(n);
}
BENCHMARK(BM_EmptyEngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
