// The head-up display's frame and the road map: the board, pager and banner
// of one frame on an 800 × 600 16-bit screen; building the map of 2,000
// roads; drawing a map of 50,000 pieces.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/world/ai_life_cycle.h"
#include "ai/world/ai_player.h"
#include "engine/pixel_formats.h"
#include "game/app/game_state.h"
#include "game/front_end/game_screen.h"
#include "game/hud/hud_link.h"
#include "game/hud/message_banner.h"
#include "game/hud/pager.h"
#include "game/hud/road_map.h"
#include "platform/fs.h"
#include "render/font.h"
#include "render/surface.h"
#include "render/texture.h"
#include "testkit/recording_hud_link.h"
#include "testkit/road_network_builder.h"
#include "testkit/sample_font.h"
#include "testkit/temp_dir.h"

namespace {

// A truck at 20 m/s in third gear with a low tank, its player in a race
// with an order: every board item shows.
class BusyLink : public testkit::RecordingHudLink {
public:
    // One field in milliseconds drives all the clocks, so they cannot drift apart: now = 16 reads
    // as 0.016 in the two that divide by 1000.
    double gameTimeMs() override { return now; }
    double worldClock() override { return now / 1000.0; }
    double worldTime() override { return now / 1000.0; }
    int worldFrameCount() override { return frames; }
    HudTruck truck() override {
        HudTruck t;
        t.present = t.physical = true;
        t.kind = kVehicleKindTractor;
        t.trailerCoupled = true;
        t.speed = 20;
        t.gear = 4;
        t.engineSpeed = 2100;
        t.warning = 1;
        t.fuelState = 0.01;
        t.damageLevel = 0.3;
        return t;
    }
    HudPlayer player() override {
        HudPlayer p;
        p.attached = p.competing = true;
        p.place = 2;
        p.racers = 4;
        p.raceTime = 321;
        p.orders = 2;
        p.orderTime = 95;
        p.flags = static_cast<int>(kPlayerRacing);
        p.indicator = 3;
        p.raceProximity = 50;
        return p;
    }
    // The benchmark loop moves both fields on before each frame; nothing in this class changes
    // them.
    double now = 0;
    int frames = 0;
};

void BM_HudFrame800x600(benchmark::State& state) {
    testkit::TempDir dir;
    const std::vector<uint8_t> fontFile = testkit::sampleMenuFont();
    const std::string path = dir.write("matrix.fon", fontFile.data(), fontFile.size());
    // The same file is loaded twice, since the pager takes two separate fonts.
    std::unique_ptr<Font> matrix = loadFont(path), icon = loadFont(path);
    Texture tablo(640, 60, 2);
    Texture top(400, 50, 2);
    Surface screen(800, 600, 2, 0);
    BusyLink link;
    // The link is a local object, so it has to be uninstalled before this function returns, or the
    // display would keep a pointer to a dead object.
    installHudLink(&link);
    Pager pager;
    pager.setResources({matrix.get(), icon.get()}, nullptr, nullptr, &tablo);
    MessageBanner banner;
    banner.setResources(&top, matrix.get(), matrix.get());
    for (auto _ : state) {
        link.now += 16;
        ++link.frames;
        // The recording link gathers sounds; emptying the list each frame keeps it from growing
        // with the number of iterations.
        link.sounds.clear();
        // A new text is printed only when the pager is idle, so a message runs on over many frames
        // instead of starting again in each.
        if (pager.revealCount() == kRevealIdle) pager.print("Delivery paid: $12,345 for 20 t of bricks");
        showScreenMessage(kBannerZone, "Speed camera ahead", 0, 0);
        // The board is drawn every frame, as on the frames after a reset.
        pager.resetBoard();
        pager.step(link.now);
        // The banner is stepped in seconds, the pager above in milliseconds.
        banner.step(link.now / 1000.0, 5);
        pager.draw(screen, 800);
        banner.draw(screen);
    }
    installHudLink(nullptr);
    resetGameState();
}
BENCHMARK(BM_HudFrame800x600)->Unit(benchmark::kMicrosecond);

// A 32 × 32 grid: 1,984 roads of 100 m.
void BM_BuildRoadMap2000Roads(benchmark::State& state) {
    // The folder is entered because the paths below are relative.
    testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    platform::makeDirectory("ENV");
    // The number of roads follows from the grid: 32 rows of 31 links and 32 columns of 31 links
    // make 1,984.
    testkit::RoadNetworkBuilder::grid(32, 32, 100.0).save("ENV/grid.way");
    loadAIWorld("ENV", nullptr);
    for (auto _ : state) {
        buildRoadMap();
        benchmark::DoNotOptimize(roadMap().pieces.data());
    }
    // The counters are read before the shared map is emptied below, which leaves nothing of it for
    // the next benchmark.
    state.counters["roads"] = static_cast<double>(roadMap().roadPieces.size());
    state.counters["pieces"] = static_cast<double>(roadMap().pieces.size());
    roadMap() = RoadMap{};
    shutdownAI();
}
BENCHMARK(BM_BuildRoadMap2000Roads)->Unit(benchmark::kMillisecond);

// Straight roads across the map, 50,000 pieces, drawn whole.
class GridRoads : public RoadMapSource {
public:
    int firstRoad() override { return 0; }
    // Roads are numbered 0 to 124; -1 ends the list.
    int nextRoad(int road) override { return road + 1 < 125 ? road + 1 : -1; }
    bool hidden(int) override { return false; }
    // The walk's state lives in the object, so only one road can be walked at a time, and every
    // walk starts here.
    void startWalk(int road, double& x, double& y) override {
        at_ = 0;
        road_ = road;
        point(x, y);
    }
    // Moves along the road and returns the distance that did not fit, 0 while there is road left.
    // From 995, a step of 8 stops at 1000 and returns 3.
    double advance(double distance, double& x, double& y) override {
        const double to = std::min(1000.0, at_ + distance);
        const double left = at_ + distance - to;
        at_ = to;
        point(x, y);
        return left;
    }

private:
    // at_ runs from 0 to 1000 and is y itself, while x leans by a fifth of it: road 124 goes from
    // (992, 0) to (1192, 1000).
    void point(double& x, double& y) const {
        x = road_ * 8.0 + at_ * 0.2;
        y = at_;
    }
    int road_ = 0;
    double at_ = 0;
};

void BM_DrawRoadMap50000Pieces(benchmark::State& state) {
    GridRoads roads;
    buildRoadMap(roads);
    // The display choice is shared by the program, so it is put back to its defaults at the end.
    displayChoice().pixelFormat = kPixelFormat565;
    Surface screen(800, 600, 2, 0);
    RoadMapScene scene;
    for (auto _ : state) {
        drawRoadMap(screen, static_cast<int>(state.range(0)), scene);
        // Makes the compiler treat the pixels as read, so the drawing cannot be dropped.
        benchmark::ClobberMemory();
    }
    state.counters["pieces"] = static_cast<double>(roadMap().pieces.size());
    roadMap() = RoadMap{};
    displayChoice() = DisplayChoice{};
}
// The two arguments reach drawRoadMap() through range(0) and give one result line each.
BENCHMARK(BM_DrawRoadMap50000Pieces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
