// Control benchmarks: drawing a panel of captioned buttons and routing
// pointer moves through it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/button.h"
#include "engine/screen_panel.h"
#include "render/engine_install.h"
#include "render/font.h"
#include "render/picture_file.h"
#include "render/surface.h"
#include "testkit/sample_font.h"

namespace {

// A panel of 50 captioned buttons in ten rows of five over 800 x 600, drawn
// with the sample menu font; the renderer's measures installed.
struct ButtonPanel {
    ButtonPanel() : fontBytes(testkit::sampleMenuFont()) {
        font = readPictureFont(*PictureFile::fromMemory(fontBytes));
        installRenderInEngine();
        panel = std::make_unique<ScreenPanel>("", kControlFill, font.get(), 4, 0, 0, 799, 599);
        panel->states[kStateNormal].fillColour = 1;
        auto grid = std::make_unique<ControlContainer>();
        for (int i = 0; i < 50; ++i) {
            auto* b = grid->addChild(
                std::make_unique<Button>(("BUTTON " + std::to_string(i)).c_str(), kControlFill, i + 1));
            for (int s = 0; s < 4; ++s) {
                b->states[s].fillColour = 2;
                b->states[s].textColour = s & 1 ? 5 : 0;
                b->states[s].lightColour = 4;
            }
            b->layout();
            b->right = 140;
            b->bottom = 40;
        }
        grid->layoutGrid(-10, 16, 16);
        grid->left = grid->top = 8;
        panel->addChild(std::move(grid));
        surface.setPalette(&defaultSurfacePalette());
    }
    // The panel made its font the controls' default: a later panel's
    // controls must not find it once it is gone.
    ~ButtonPanel() {
        setDefaultControlFonts(nullptr, nullptr);
        uninstallRenderFromEngine();
    }

    std::vector<uint8_t> fontBytes;
    std::unique_ptr<Font> font;
    std::unique_ptr<ScreenPanel> panel;
    Surface surface{800, 600, 2, 0};
};

// The whole panel drawn into a 16-bit memory frame (goal: under 0.5 ms).
void BM_Draw50CaptionedButtons(benchmark::State& state) {
    ButtonPanel p;
    for (auto _ : state) {
        p.panel->paint(p.surface);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Draw50CaptionedButtons)->Unit(benchmark::kMicrosecond);

// 10,000 pointer moves sweeping over the buttons, each routed through the
// panel and the grid to the button under it (goal: under 5 ms).
void BM_Route10000MouseMoves(benchmark::State& state) {
    ButtonPanel p;
    InputEvent e;
    e.message = 0x200;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            e.x = static_cast<int16_t>((i * 7) % 800);
            e.y = static_cast<int16_t>((i * 13) % 600);
            benchmark::DoNotOptimize(p.panel->handleEvent(e));
        }
    }
}
BENCHMARK(BM_Route10000MouseMoves)->Unit(benchmark::kMillisecond);

}  // namespace
