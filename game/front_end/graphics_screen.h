// The graphics page of the main menu: the display adapter, the game's
// screen size and two detail sliders (processor and video memory). Each
// adapter is probed once for the sizes it can show and the results are kept
// in ".\truck.ini" ([DRVn] `vpas`, `vpam`, `vpal`, `vpasl`: -1 not probed,
// 0 usable, 1 no such mode, 2 another reason); after a probe the details
// are set from the processor's clock and the adapter's video memory.
//
// The page is built with the main menu; its chosen video code and pixel
// format are the record `displayChoice()` every screen reads.
#pragma once

#include <cstdint>
#include <string>

#include "game/front_end/game_screen.h"
#include "game/front_end/main_menu_screen.h"

class RadioButton;
class ScrollBar;

// Sizes: 640 by 480, 800 by 600, 1024 by 768, 1600 by 1200.
constexpr int kSizeCount = 4;
// Probe results kept in the settings.
constexpr int kProbeUnknown = -1;
constexpr int kProbeUsable = 0;
constexpr int kProbeNoMode = 1;
constexpr int kProbeOther = 2;
// Reasons a size cannot be used.
constexpr int kReasonNoMode = 3;
constexpr int kReasonTextureMemory = 5;

// Video codes of the three sizes the detection chooses from.
constexpr int kVideo640 = 274;
constexpr int kVideo800 = 290;
constexpr int kVideo1024 = 306;

// The page's commands.
constexpr int kGraphicsDetect = 132;
constexpr int kGraphicsPreviousAdapter = 133;
constexpr int kGraphicsNextAdapter = 134;
constexpr int kGraphicsSizeFirst = 135;

// One display-mode test of an adapter.
struct ModeProbe {
    bool usable = false;
    int reason = 0;
    std::string adapterName;
    uint32_t textureMemory = 0;
    uint32_t videoMemory = 0;
    int pixelFormat = 0;
};
// How the page tests a mode and measures the processor; the game answers
// each with the display device and the processor clock (null entries use
// the same); tests install fakes.
struct GraphicsProbes {
    ModeProbe (*testMode)(int adapter, int width, int height, int depthCode, uint32_t flags) = nullptr;
    int (*processorMhz)() = nullptr;
    // No usable size at all: the report and the end of the process (a
    // test's fake may return; the page then goes on without a size).
    void (*noAccelerator)() = nullptr;
};
void installGraphicsProbes(const GraphicsProbes& probes);
// The installed entries (the wiring check reads them).
const GraphicsProbes& installedGraphicsProbes();
// Fills every empty entry with the game's own answer: the display device's
// test, the processor's clock and the report that ends the process.
void installGraphicsAnswers();

// The processor factor 0 to 1 from the clock: 0 up to 300 MHz, 1 from
// 700 MHz, linear between (MHz "MHZ=" goes to the warning log).
double measureCpuFactor();
// The video detail from the video memory in bytes.
int videoDetailFor(uint32_t videoMemory);

class GraphicsScreen : public GameScreen {
public:
    GraphicsScreen(qvView* parent, const SurfaceRect& rect);

    bool acceptsOnSwitch() const override { return true; }
    void activate() override;
    void execute() override;
    int filterEvent(const InputEvent& event) override { return frontEndFilterEvent(*this, event); }
    void onScreenCommand(int id) override;

    // 1 when it probed, 0 when it took the cached value.
    int checkVideoMode(int adapter, const char* key, int width, int height, int& usable, int& reason);
    // 1 when at least one size is usable.
    int detectAdapterModes(int adapter);
    // The software device's sizes: those the screen shows, probed each
    // time (nothing to cache: no device is built); 1 when one is usable.
    int detectSoftwareModes();
    void autoDetectDetail(const int usable[kSizeCount]);
    // Whether the adapter shown is the software device.
    bool softwareChosen() const { return adapterIndex == softwareAdapter; }

    int adapterIndex = 0;
    int maxAdapterIndex = 3;
    // The software rasteriser is offered as the adapter after the last one
    // that answers ([ENV] `d3d` off); -1 until the arrows reach it or the
    // settings chose it.
    int softwareAdapter = -1;
    int16_t processorDetail = 100;
    int16_t videoDetail = 100;
    int usable[kSizeCount] = {};
    int reason[kSizeCount] = {};
    std::string adapterName;

private:
    void takeSizes(const int found[kSizeCount], const int why[kSizeCount]);
    void checkSizeButton();
    void switchAdapterDisplay();
    void afterAdapterChange();

    int16_t savedVideoDetail_ = 100;
    int16_t savedProcessorDetail_ = 100;
    int savedVideoCode_ = kVideo800;
    // The display mode before an adapter probe switched it.
    SavedVideoMode pageMode_;
    RadioButton* sizeButtons_[kSizeCount] = {};
    Control* previousAdapter_ = nullptr;
    Control* nextAdapter_ = nullptr;
    ScrollBar* processorSlider_ = nullptr;
    ScrollBar* videoSlider_ = nullptr;
};

GameScreen* makeGraphicsScreen(qvView* parent, const SurfaceRect& rect);
