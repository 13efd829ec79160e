// The game's per-frame work around the world room: the still picture of a
// 1024 × 768 16-bit screen held in memory and read back from the frame the
// 3-D device presented (Mesa's software driver on SDL's offscreen driver;
// reported only), and the room's foreground extras over 500 moving bodies
// (the network copies' pass and the scan for the frame's turn-signal
// glows).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/display_device.h"
#include "game/app/game_state.h"
#include "game/app/still_picture.h"
#include "game/world/foreground_copies.h"
#include "game/world/game_world.h"
#include "platform/app.h"
#include "platform/gfx.h"
#include "render/group_nodes.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/gl_driver.h"

namespace {

void BM_StillCaptureMemory1024x768(benchmark::State& state) {
    Surface screen(1024, 768, 2, 0);
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            *reinterpret_cast<uint16_t*>(screen.at(x, y)) = static_cast<uint16_t>(x ^ y);
    for (auto _ : state) {
        captureStillPictureFrom(screen);
        benchmark::DoNotOptimize(stillPictureState().picture->pixels());
    }
    resetGameState();
}
BENCHMARK(BM_StillCaptureMemory1024x768)->Unit(benchmark::kMillisecond);

// ---- the still picture on the 3-D device

void BM_StillCaptureGl1024x768(benchmark::State& state) {
    constexpr int kWidth = 1024, kHeight = 768;
    std::unique_ptr<platform::Window> window = testkit::offscreenGlWindow(kWidth, kHeight);
    if (!window || !window->hasOpenGl()) {
        state.SkipWithError("no GL context here");
        return;
    }
    std::unique_ptr<platform::GfxDevice> device = platform::GfxDevice::create(*window, kWidth, kHeight, 16);
    if (!device) {
        state.SkipWithError("no 3-D device");
        return;
    }
    platform::GfxDevice* saved = d3dDevice;
    d3dDevice = device.get();
    setDisplayWindow(window.get());
    setKeepPresentedFrame(true);
    resetGameState();
    {
        Surface screen(kWidth, kHeight, 2, kSurfaceDevice);
        device->fillRect({0, 0, kWidth, kHeight}, 0xFF000000);
        device->fillRect({100, 100, 400, 300}, 0xFFF08040);
        device->present();
        for (auto _ : state) {
            captureStillPictureFrom(screen);
            benchmark::DoNotOptimize(stillPictureState().picture->pixels());
        }
    }
    resetGameState();
    setKeepPresentedFrame(false);
    releaseVideo();
    setDisplayWindow(nullptr);
    d3dDevice = saved;
}
BENCHMARK(BM_StillCaptureGl1024x768)->Unit(benchmark::kMillisecond);

struct Body : ForegroundBody {
    bool hasReceivedState() const override { return true; }
    void runAfterEvents() override { ++applied; }
    int applied = 0;
};

void BM_RoomExtras500Bodies(benchmark::State& state) {
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<ForegroundBody*> list;
    for (int i = 0; i < 500; ++i) {
        bodies.push_back(std::make_unique<Body>());
        list.push_back(bodies.back().get());
    }
    // The sort node holds the effects' sprites; no glow is left from the
    // last frame.
    qvGroupNode sort("__ThatSortNode");
    for (int i = 0; i < 100; ++i) sort.pushChild(0, new qvGroupNode("halo"));
    for (auto _ : state) {
        runForegroundCopies(list.data(), static_cast<int>(list.size()));
        benchmark::DoNotOptimize(bodies.front()->applied);
        benchmark::DoNotOptimize(removeWinkerGlows(&sort));
    }
}
BENCHMARK(BM_RoomExtras500Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
