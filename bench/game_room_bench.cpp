// The game's per-frame work around the world room: the still picture of a
// 1024 × 768 16-bit screen held in memory, and the room's foreground extras
// over 500 moving bodies (the network copies' pass and the scan for the
// frame's turn-signal glows).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/foreground_copies.h"
#include "game/game_state.h"
#include "game/game_world.h"
#include "game/still_picture.h"
#include "render/group_nodes.h"
#include "render/surface.h"
#include "render/texture.h"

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

struct Body : ForegroundBody {
    explicit Body(float x) : at(x, 0, 0) {}
    bool hasReceivedState() const override { return true; }
    void runAfterEvents() override { ++applied; }
    bool isRemoteCopy() const override { return true; }
    qvVector position() const override { return at; }
    qvVector receivedTarget() const override { return at; }
    void releaseLater() override {}
    qvVector at;
    int applied = 0;
};

void BM_RoomExtras500Bodies(benchmark::State& state) {
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<ForegroundBody*> list;
    for (int i = 0; i < 500; ++i) {
        bodies.push_back(std::make_unique<Body>(static_cast<float>(i % 300)));
        list.push_back(bodies.back().get());
    }
    // The sort node holds the effects' sprites; no glow is left from the
    // last frame.
    qvGroupNode sort("__ThatSortNode");
    for (int i = 0; i < 100; ++i) sort.pushChild(0, new qvGroupNode("halo"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(runForegroundCopies(list.data(), static_cast<int>(list.size()), qvVector()));
        benchmark::DoNotOptimize(removeWinkerGlows(&sort));
    }
}
BENCHMARK(BM_RoomExtras500Bodies)->Unit(benchmark::kMicrosecond);

}  // namespace
