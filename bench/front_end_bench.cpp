// The front end: one frame of the main menu on an 800 × 600 16-bit screen
// (its background picture, the button panel and the software cursor's
// view), and building every front-end screen (the main menu, the
// key-binding and graphics pages with cached probes, the six popups and the
// video screen), each from a fresh application in a scratch folder.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "engine/sys_appl.h"
#include "game/front_end/controls_screen.h"
#include "game/front_end/game_screen.h"
#include "game/front_end/graphics_screen.h"
#include "game/front_end/main_menu_screen.h"
#include "platform/profile.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/texture.h"
#include "screen_bench_support.h"
#include "testkit/temp_dir.h"

namespace {

struct Scratch {
    Scratch() {
        dir.write("truck.ini", "[DRV1]\nname=Bench\nvpas=0\nvpam=0\nvpal=0\nvpasl=0\n");
        platform::profileFlushCache();
        registerFrontEndPage(kPageControls, makeControlsScreen);
        registerFrontEndPage(kPageGraphics, makeGraphicsScreen);
    }
    ~Scratch() {
        registerFrontEndPage(kPageControls, nullptr);
        registerFrontEndPage(kPageGraphics, nullptr);
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
    // Made after the folder is entered, gone before it is left.
    ScreenBenchPictures pictures{"m\\back_main.txr"};
};

void BM_MainMenuFrame800x600(benchmark::State& state) {
    Scratch scratch;
    auto app = std::make_unique<ScreenBenchApp>();
    auto* menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
    app->registerView(menu);
    menu->execute();  // the first drawing: popups, video screen, no intro
    for (auto _ : state) {
        menu->prepare();
        menu->execute();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MainMenuFrame800x600)->Unit(benchmark::kMillisecond);

void BM_BuildFrontEndScreens(benchmark::State& state) {
    Scratch scratch;
    for (auto _ : state) {
        auto app = std::make_unique<ScreenBenchApp>();
        auto* menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        menu->execute();
        benchmark::DoNotOptimize(menu->popup(5));
    }
}
BENCHMARK(BM_BuildFrontEndScreens)->Unit(benchmark::kMillisecond);

}  // namespace
