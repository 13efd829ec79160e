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
#include "game/controls_screen.h"
#include "game/game_screen.h"
#include "game/graphics_screen.h"
#include "game/main_menu_screen.h"
#include "platform/profile.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/texture.h"
#include "testkit/temp_dir.h"

namespace {

class App : public qvSysAppl {
public:
    App() : qvSysAppl("truck.ini", nullptr) { baseView = new qvView(800, 600, 2, 0); }
};

// Every texture a screen asks for, as a small grey picture; the menu's
// background a full-screen one.
std::map<std::string, std::unique_ptr<Texture>>& textures() {
    static std::map<std::string, std::unique_ptr<Texture>> t;
    return t;
}

void* lookUp(const char* name) {
    const std::string n = name;
    if (n.size() < 4 || n.compare(n.size() - 4, 4, ".txr") != 0) return nullptr;
    auto& slot = textures()[n];
    if (!slot) {
        const bool background = n == "m\\back_main.txr";
        slot = std::make_unique<Texture>(background ? 800 : 64, background ? 600 : 32, 2);
        slot->allocatePixels();
        std::fill(slot->pixels(), slot->pixels() + slot->dataSize(), static_cast<uint8_t>(0x5A));
    }
    return slot.get();
}

struct Scratch {
    Scratch() {
        dir.write("truck.ini", "[DRV1]\nname=Bench\nvpas=0\nvpam=0\nvpal=0\nvpasl=0\n");
        platform::profileFlushCache();
        installRenderInEngine();
        setPictureLookup(lookUp);
        for (auto* font : {&menuFonts().menu, &menuFonts().large}) {
            *font = std::make_unique<Font>();
            (*font)->setup(0, 32, 224, 6, 8);
        }
        registerFrontEndPage(kPageControls, makeControlsScreen);
        registerFrontEndPage(kPageGraphics, makeGraphicsScreen);
    }
    ~Scratch() {
        registerFrontEndPage(kPageControls, nullptr);
        registerFrontEndPage(kPageGraphics, nullptr);
        setPictureLookup(nullptr);
        releaseMenuFonts();
        textures().clear();
    }
    testkit::TempDir dir{testkit::TempDir::Enter::Yes};
};

void BM_MainMenuFrame800x600(benchmark::State& state) {
    Scratch scratch;
    auto app = std::make_unique<App>();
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
        auto app = std::make_unique<App>();
        auto* menu = new MainMenuScreen(app->baseView, {0, 0, 799, 599});
        app->registerView(menu);
        menu->execute();
        benchmark::DoNotOptimize(menu->popup(5));
    }
}
BENCHMARK(BM_BuildFrontEndScreens)->Unit(benchmark::kMillisecond);

}  // namespace
