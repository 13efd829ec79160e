// The graphics page and the detail detection.
#include "game/front_end/graphics_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/control_measures.h"
#include "engine/display_device.h"
#include "engine/ini.h"
#include "engine/sys_appl.h"
#include "engine/warning_log.h"
#include "game/app/fill_empty_hook.h"
#include "game/app/truck_settings.h"
#include "game/front_end/front_end_hooks.h"
#include "game/front_end/popup_screen.h"
#include "game/front_end/screen_factories.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/profile.h"
#include "platform/video.h"

namespace {

// Lets the player choose the display adapter, the screen size and two detail levels, and works out
// defaults by probing the machine. Answers for the hardware adapters are cached per size in the
// settings file; unknown sizes are probed, and a round that probed and found a usable size also
// sets the details. The results land in usable and reason, which the accept command checks before
// it saves the choice. The chosen size lives in the shared displayChoice().videoCode, which the
// page edits directly and puts back on cancel.
struct Size {
    int width, height;
    const char* key;
};
// The order is shared: index i is also usable[i], reason[i], sizeButtons_[i] and command
// kGraphicsSizeFirst + i, while the size group in the video code is i + 1. Inserting a size in the
// middle would change the meaning of saved codes.
constexpr Size kSizes[kSizeCount] = {
    {640, 480, "vpas"}, {800, 600, "vpam"}, {1024, 768, "vpal"}, {1600, 1200, "vpasl"}};

constexpr int kDepthCode = 2;
constexpr uint32_t kProbeFlags = 0x7600;
constexpr uint32_t kProbeTestBit = 0x8000;
constexpr int kDepthBits = 0xF;
// Bits 4 to 7 of the video code hold the size group: 290 is 0x122, so its group is 2, the 800 by
// 600 entry.
constexpr int kGroupShift = 4;
constexpr int kGroupBits = 0xF0;
// The accept command checks a size only in codes that carry this bit along with depth code 2.
constexpr int kNormalCodeBit = 0x100;
constexpr int kAllEffects = 1023;
constexpr size_t kAdapterNameBuffer = 130;
constexpr int kGraphicsTextColour = 4;
constexpr int kNameX = 329, kNameY = 257, kNameWidth = 255;
constexpr double kMinMhz = 300, kMaxMhz = 700;
constexpr const char* kNoAccelerator = "Your computer does not have graphic accelerator";
// The software device's name on the page, and its probe: the display mode
// alone, without the 3-D device.
constexpr const char* kSoftwareName = "SOFTWARE";
constexpr uint32_t kSoftwareProbeFlags = (kProbeFlags | kProbeTestBit) & ~kDisplayDirect3D;

GraphicsProbes probes;

// Sections count from 1: adapter 0 is DRV1.
std::string section(int adapter) {
    char text[16];
    std::snprintf(text, sizeof text, "DRV%d", adapter + 1);
    return text;
}

// True when the screen offers a mode of the size at all.
bool screenOffersSize(int width, int height) {
    for (const platform::DisplayMode& m : platform::displayModes())
        if (m.width == width && m.height == height) return true;
    return false;
}

ModeProbe deviceTest(int adapter, int width, int height, int depthCode, uint32_t flags) {
    ModeProbe result;
    // A size larger than the screen can show is refused as the device
    // would refuse it, without building a device to hear it say so (and
    // without its warning on every first start).
    if (!screenOffersSize(width, height)) {
        result.reason = kReasonNoMode;
        result.adapterName = displayDeviceName;
        return result;
    }
    wantedDeviceIndex = adapter;
    int format = 0;
    uint32_t texture = 0, local = 0;
    result.usable = findDisplayModeFormat(&format, width, height, depthCode, flags, &result.reason, &texture,
                                          &local) != 0;
    result.adapterName = displayDeviceName;
    result.textureMemory = texture;
    result.videoMemory = local;
    result.pixelFormat = format;
    return result;
}

[[noreturn]] void reportNoAccelerator() {
    warning(kNoAccelerator, 0);
    platform::showDialogMessage("ERROR", kNoAccelerator, platform::MessageIcon::Warning);
    // A process that cannot show any size has failed; its code says so.
    std::exit(kFatalExitCode);
}

// The built-in answer does not come back, but an installed one may return, and then the page
// carries on with its constructor or detection.
void noAccelerator() {
    (probes.noAccelerator ? probes.noAccelerator : reportNoAccelerator)();
}

int machineMhz() {
    return platform::processorMhz();
}

ModeProbe testMode(int adapter, int width, int height, int depthCode, uint32_t flags) {
    return (probes.testMode ? probes.testMode : deviceTest)(adapter, width, height, depthCode, flags);
}

int groupOf(int videoCode) {
    return (videoCode & kGroupBits) >> kGroupShift;
}

void writeEffect(const char* key, long value) {
    writeIniInt("EFFECTS", key, value, kTruckIni);
}

void redrawBase() {
    qvSysAppl* app = application();
    if (!app || !app->baseView) return;
    app->baseView->prepare();
    app->baseView->clearSurface(0);
    app->baseView->present2D();
    if (frontEndHooks().applyLoadPalette) frontEndHooks().applyLoadPalette();
}

}  // namespace

const GraphicsProbes& installedGraphicsProbes() {
    return probes;
}

void installGraphicsProbes(const GraphicsProbes& installed) {
    probes = installed;
}

void installGraphicsAnswers() {
    fillEmptyHook(&GraphicsProbes::testMode, probes, deviceTest);
    fillEmptyHook(&GraphicsProbes::processorMhz, probes, machineMhz);
    fillEmptyHook(&GraphicsProbes::noAccelerator, probes, reportNoAccelerator);
}

// The factor runs from 0 at 300 MHz to 1 at 700: 500 MHz gives 200 * 0.0025 = 0.5. The slope is 1
// / (700 - 300), so changing either limit means changing it too.
double measureCpuFactor() {
    const int mhz = (probes.processorMhz ? probes.processorMhz : machineMhz)();
    warning("MHZ=", mhz);
    if (mhz < kMinMhz) return 0;
    if (mhz > kMaxMhz) return 1;
    return (mhz - kMinMhz) * 0.0025;
}

// Detail grows with the logarithm of the memory: 8 MB gives 17, 16 MB gives 60, and 32 MB gives
// 104, cut to 100. For 4 MB the result is negative and becomes 0. Less than 1 MB returns early
// because the logarithm of 0 is minus infinity, which cannot be converted to int.
int videoDetailFor(uint32_t videoMemory) {
    const uint32_t megabytes = videoMemory / 1048576;
    if (megabytes == 0) return 0;
    const double g = (std::log(static_cast<double>(megabytes)) - 1.8) * 0.625 * 100;
    return std::clamp(static_cast<int>(g), 0, 100);
}

// The steps depend on each other: the settings are read first, then the controls are built around
// the fields, then the adapter is probed, and the video code is read last because a detection may
// have just written it.
GraphicsScreen::GraphicsScreen(qvView* parent, const SurfaceRect& rect)
    : GameScreen(parent, rect, kPanelTexture, menuFonts().menu.get()) {
    maxAdapterIndex = readIniInt("EFFECTS", "maxdrv", 3, kTruckIni);
    adapterIndex = std::max(0, readIniInt("ENV", "numdev", 1, kTruckIni) - 1);
    // Set before the software slot moves adapterIndex on: with numdev 1 and d3d off it stays 0
    // while adapterIndex becomes 1.
    wantedDeviceIndex = adapterIndex;
    // A game set to draw in software shows the software device, the last
    // adapter of the arrows, after the adapter whose window it draws
    // through ([ENV] `numdev` names that one).
    if (platform::profileGetString(kTruckIni, "ENV", "d3d", "on", 8) == "off") {
        softwareAdapter = ++adapterIndex;
        maxAdapterIndex = adapterIndex;
    }
    processorDetail = static_cast<int16_t>(readIniInt("EFFECTS", "dtl", 100, kTruckIni));
    videoDetail = static_cast<int16_t>(readIniInt("EFFECTS", "grf", 100, kTruckIni));

    setBackgroundPicture(findTexture("g\\backGraf.txr"), nullptr);
    setCursor(makeCursor(kCursorName));
    panel.addChild(makePlacedButton("g\\canc", kCommandCancel, 348, 452));
    panel.addChild(makePlacedButton("g\\detect", kGraphicsDetect, 348, 157));
    auto options = makeGroup(kControlTexture, "g\\backGrafOpt.txr");
    options->left = 310;
    options->top = 218;
    previousAdapter_ = options->addChild(makeMaskButton("aleft", kGraphicsPreviousAdapter, 324, 263));
    nextAdapter_ = options->addChild(makeMaskButton("aright", kGraphicsNextAdapter, 536, 263));
    auto sizes = makeGroup(kPanelNoPicture, nullptr);
    constexpr struct {
        const char* picture;
        int x, y;
    } kSizeButtons[kSizeCount] = {
        {"g\\small", 329, 293}, {"g\\med", 441, 293}, {"g\\large", 329, 330}, {"g\\huge", 441, 330}};
    for (int i = 0; i < kSizeCount; ++i)
        sizeButtons_[i] = sizes->addChild(makeRadioButton(kSizeButtons[i].picture, kGraphicsSizeFirst + i,
                                                          kSizeButtons[i].x, kSizeButtons[i].y, false));
    sizes->fitToContent();
    options->addChild(std::move(sizes));
    processorSlider_ =
        options->addChild(makeMaskSlider("aleft", "aright", &processorDetail, 349, 405, nullptr, 182));
    videoSlider_ = options->addChild(makeMaskSlider("aleft", "aright", &videoDetail, 349, 370, nullptr, 182));
    options->fitToContent();
    panel.addChild(std::move(options));
    previousAdapter_->disabled = 1;

    // The probes run once the controls exist: the detection sets them.
    if (!(softwareChosen() ? detectSoftwareModes() : detectAdapterModes(adapterIndex))) noAccelerator();
    int& videoCode = displayChoice().videoCode;
    videoCode = readIniInt("EFFECTS", "video", kVideo800, kTruckIni);
    // With 800 by 600 refused, a saved size of group 2 or more drops to 640 by 480: 0x122 becomes
    // 0x112. The other bits stay.
    if (!usable[1] && groupOf(videoCode) >= 2) videoCode = (videoCode & ~kGroupBits) | (1 << kGroupShift);
    checkSizeButton();
}

GameScreen* makeGraphicsScreen(qvView* parent, const SurfaceRect& rect) {
    return new GraphicsScreen(parent, rect);
}

// Answers for one size on one adapter, from the cache when it can. The return value is 1 if the
// device had to be asked and 0 if the cache replied, not whether the size works; that goes to
// isUsable, with the refusal in why.
int GraphicsScreen::checkVideoMode(int adapter, const char* key, int width, int height, int& isUsable,
                                   int& why) {
    const std::string drv = section(adapter);
    const int cached = readIniInt(drv.c_str(), key, kProbeUnknown, kTruckIni);
    switch (cached) {
        case kProbeUsable:
            isUsable = 1;
            adapterName = platform::profileGetString(kTruckIni, drv, "name", "", kAdapterNameBuffer);
            return 0;
        case kProbeNoMode:
            isUsable = 0;
            why = kReasonNoMode;
            return 0;
        // The cache does not keep the exact reason: a refusal other than a missing mode is read
        // back as lack of texture memory.
        case kProbeOther:
            isUsable = 0;
            why = kReasonTextureMemory;
            return 0;
        case kProbeUnknown:
            break;
        default:
            return 0;
    }
    const ModeProbe probe = testMode(adapter, width, height, kDepthCode, kProbeFlags | kProbeTestBit);
    isUsable = probe.usable ? 1 : 0;
    why = probe.usable ? 0 : probe.reason;
    if (probe.usable) {
        adapterName = probe.adapterName;
        platform::profileWriteString(kTruckIni, drv, "name", probe.adapterName);
        writeIniInt(drv.c_str(), "tmem", static_cast<long>(probe.textureMemory), kTruckIni);
        writeIniInt(drv.c_str(), "vmem", static_cast<long>(probe.videoMemory), kTruckIni);
        displayChoice().pixelFormat = probe.pixelFormat;
    }
    writeIniInt(drv.c_str(), key,
                probe.usable                    ? kProbeUsable
                : probe.reason == kReasonNoMode ? kProbeNoMode
                                                : kProbeOther,
                kTruckIni);
    return 1;
}

// Collects the answers in found and why and copies them to the page only when a size is usable, so
// a failed adapter leaves the page's sizes intact. Returns 1 on success, and wantedDeviceIndex
// then stays at the adapter.
int GraphicsScreen::detectAdapterModes(int adapter) {
    const int previous = wantedDeviceIndex;
    wantedDeviceIndex = adapter;
    int found[kSizeCount] = {}, why[kSizeCount] = {};
    // A size whose cached value is unknown keeps the page's flags.
    for (int i = 0; i < kSizeCount; ++i) {
        found[i] = usable[i];
        why[i] = reason[i];
    }
    auto checkAll = [&] {
        int probed = 0;
        for (int i = 0; i < kSizeCount; ++i)
            probed |=
                checkVideoMode(adapter, kSizes[i].key, kSizes[i].width, kSizes[i].height, found[i], why[i]);
        return probed;
    };
    auto anyUsable = [&] { return std::any_of(found, found + kSizeCount, [](int u) { return u != 0; }); };
    int probed = checkAll();
    // When the cache alone refuses every size, its answers are reset to unknown and the device is
    // asked once more, so an adapter that has become available since is found.
    if (!probed && !anyUsable()) {
        const std::string drv = section(adapter);
        for (const Size& s : kSizes) writeIniInt(drv.c_str(), s.key, kProbeUnknown, kTruckIni);
        probed = checkAll();
    }
    // An adapter with no usable size (one that is not there) leaves the
    // details and the chosen size as they were: detecting them from it
    // would choose a size no adapter shows.
    if (!anyUsable()) {
        wantedDeviceIndex = previous;
        return 0;
    }
    // Details are chosen afresh only after a real probe; answers from the cache leave the saved
    // settings alone.
    if (probed) autoDetectDetail(found);
    // The pixel format is not cached in the file, so without a probe it comes from the current
    // display, if that has one.
    if (!probed && displayPixelFormat() != 0) displayChoice().pixelFormat = displayPixelFormat();
    takeSizes(found, why);
    return 1;
}

// Asks for each size anew, without the cache, and changes the page only once one is usable. A
// refusal is recorded as a missing mode whatever the probe said.
int GraphicsScreen::detectSoftwareModes() {
    int found[kSizeCount] = {}, why[kSizeCount] = {};
    int pixelFormat = 0;
    // The software device draws through the window of the adapter in use:
    // the probe asks that one (a probe makes its adapter the engine's
    // device, and the software slot has no device of its own to make).
    const int inUse = wantedDeviceIndex;
    for (int i = 0; i < kSizeCount; ++i) {
        const ModeProbe probe =
            testMode(inUse, kSizes[i].width, kSizes[i].height, kDepthCode, kSoftwareProbeFlags);
        found[i] = probe.usable ? 1 : 0;
        why[i] = probe.usable ? 0 : kReasonNoMode;
        if (probe.usable) pixelFormat = probe.pixelFormat;
    }
    if (std::none_of(found, found + kSizeCount, [](int u) { return u != 0; })) return 0;
    // The details stay as the person or the last detection set them: the
    // software device has no memory of its own to judge them by.
    adapterName = kSoftwareName;
    if (pixelFormat != 0) displayChoice().pixelFormat = pixelFormat;
    takeSizes(found, why);
    return 1;
}

void GraphicsScreen::takeSizes(const int found[kSizeCount], const int why[kSizeCount]) {
    for (int i = 0; i < kSizeCount; ++i) {
        usable[i] = found[i];
        reason[i] = why[i];
    }
}

// Derives the settings from the processor and the video memory, writing both details to the file,
// the field and the slider so that the three agree.
void GraphicsScreen::autoDetectDetail(const int sizeUsable[kSizeCount]) {
    writeEffect("eff", kAllEffects);
    const int p = static_cast<int>(measureCpuFactor() * 100);
    writeEffect("dtl", p);
    processorDetail = static_cast<int16_t>(p);
    if (processorSlider_) processorSlider_->setThumb(p);
    // Always the first adapter's memory, whichever adapter was probed.
    const int g = videoDetailFor(static_cast<uint32_t>(readIniInt("DRV1", "vmem", 0, kTruckIni)));
    writeEffect("grf", g);
    videoDetail = static_cast<int16_t>(g);
    if (videoSlider_) videoSlider_->setThumb(g);
    // Either weak part lowers the traffic: 50 for the processor and 60 for the video give 30.
    const int traffic = p * g / 100;
    writeEffect("trafs", traffic);
    writeEffect("trafm", traffic);
    // 1024 by 768 remains only when neither 640 by 480 nor 800 by 600 is usable. With 16 MB the
    // detail is 60, so 800 by 600 is taken if 1024 by 768 works as well; with 8 MB it is 17 and
    // 640 by 480 comes first.
    int code = kVideo1024;
    if (g > 50 && sizeUsable[1] && sizeUsable[2])
        code = kVideo800;
    else if (sizeUsable[0])
        code = kVideo640;
    else if (sizeUsable[1])
        code = kVideo800;
    displayChoice().videoCode = code;
    writeEffect("video", code);
    checkSizeButton();
}

// Needed after the code changes by other means than the size buttons; a group outside 1 to 4
// leaves them all released.
void GraphicsScreen::checkSizeButton() {
    const int group = groupOf(displayChoice().videoCode);
    for (int i = 0; i < kSizeCount; ++i) {
        if (!sizeButtons_[i]) continue;
        if (i + 1 == group)
            sizeButtons_[i]->stateFlags |= kControlPressed;
        else
            sizeButtons_[i]->stateFlags &= ~kControlPressed;
    }
}

// Takes the copies that cancel puts back, so they date from this opening of the page.
void GraphicsScreen::activate() {
    GameScreen::activate();
    savedVideoDetail_ = videoDetail;
    savedProcessorDetail_ = processorDetail;
    savedVideoCode_ = displayChoice().videoCode;
    checkSizeButton();
}

// The arrows are set before the base class runs, and the name is drawn after it so that it lies on
// top. Without the large font the name is left out.
void GraphicsScreen::execute() {
    previousAdapter_->disabled = adapterIndex == 0 ? 1 : 0;
    nextAdapter_->disabled = adapterIndex >= maxAdapterIndex ? 1 : 0;
    GameScreen::execute();
    Font* large = menuFonts().large.get();
    if (!large) return;
    const int x = kNameX + (kNameWidth - textWidthOf(large, adapterName.c_str())) / 2;
    surface()->drawTextClipped(*large, x, kNameY + fontHeightOf(large), kNameWidth, kGraphicsTextColour,
                               adapterName.c_str());
}

// Records the mode before leaving it; afterAdapterChange needs that record, so the two calls
// enclose every detection started by a command.
void GraphicsScreen::switchAdapterDisplay() {
    pageMode_ = currentVideoMode();
    switchDisplay(800, 600, 1, 0);
}

void GraphicsScreen::afterAdapterChange() {
    // Back to the mode the page was shown in, on the device that holds the
    // front end's pictures; a mode without the 3-D device would leave them
    // undrawable and the window black.
    if (pageMode_.width > 0)
        restoreVideoMode(pageMode_);
    else
        switchDisplay(800, 600, 1, 0xE00);
    redrawBase();
}

void GraphicsScreen::onScreenCommand(int id) {
    MainMenuScreen* menu = mainMenu();
    int& videoCode = displayChoice().videoCode;
    switch (id) {
        case kCommandAccept: {
            const int group = groupOf(videoCode);
            // On refusal the page stays open, nothing is written and the menu's switchAllowed is
            // cleared. Message 4 stands for missing texture memory, 2 for another reason.
            if ((videoCode & kNormalCodeBit) && (videoCode & kDepthBits) == kDepthCode) {
                const bool known = group >= 1 && group <= kSizeCount;
                if (!known || !usable[group - 1]) {
                    const int message = known && reason[group - 1] == kReasonTextureMemory ? 4 : 2;
                    showPopup(menu ? menu->popup(kPopupMessage) : nullptr, message);
                    if (menu) menu->switchAllowed = 0;
                    return;
                }
            }
            const bool wasActive = isActiveView();
            close();
            if (menu) {
                menu->currentPage = nullptr;
                if (wasActive) menu->open();
            }
            // The constructor reads these entries back: software slot 1 drawing through adapter 0
            // is saved as numdev 1 with d3d off, and returns as slot 1.
            writeEffect("video", videoCode);
            // The software device draws through the adapter before it: the
            // engine still opens that one's window.
            writeIniInt("ENV", "numdev", (softwareChosen() ? wantedDeviceIndex : adapterIndex) + 1,
                        kTruckIni);
            // The software device draws without the 3-D device; the next
            // start reads which.
            platform::profileWriteString(kTruckIni, "ENV", "d3d", softwareChosen() ? "off" : "on");
            writeEffect("grf", videoDetail);
            writeEffect("dtl", processorDetail);
            return;
        }
        case kCommandCancel:
            close();
            if (menu) {
                menu->currentPage = nullptr;
                menu->open();
            }
            videoDetail = savedVideoDetail_;
            processorDetail = savedProcessorDetail_;
            videoCode = savedVideoCode_;
            return;
        // With the cached answers reset, the call for adapter 0 below has to probe, and success
        // also chooses the details and the size again. The software slot is forgotten until the
        // arrows reach it again.
        case kGraphicsDetect: {
            maxAdapterIndex = 3;
            writeEffect("maxdrv", 3);
            adapterIndex = 0;
            softwareAdapter = -1;
            wantedDeviceIndex = 0;
            writeIniInt("ENV", "numdev", 1, kTruckIni);
            writeEffect("slarge", 1);
            for (int a = 0; a < 3; ++a) {
                const std::string drv = section(a);
                for (const Size& s : kSizes)
                    if (readIniInt(drv.c_str(), s.key, kProbeUnknown, kTruckIni) != kProbeUnknown)
                        writeIniInt(drv.c_str(), s.key, kProbeUnknown, kTruckIni);
            }
            switchAdapterDisplay();
            if (!detectAdapterModes(0)) noAccelerator();
            afterAdapterChange();
            return;
        }
        case kGraphicsPreviousAdapter:
            if (adapterIndex <= 0) return;
            switchAdapterDisplay();
            --adapterIndex;
            if (!detectAdapterModes(adapterIndex)) {
                ++adapterIndex;
                fatalError("Previus Adapter not responded");
            }
            afterAdapterChange();
            return;
        case kGraphicsNextAdapter:
            if (adapterIndex >= maxAdapterIndex) return;
            switchAdapterDisplay();
            ++adapterIndex;
            if (!detectAdapterModes(adapterIndex)) {
                // No adapter answers here: the software device takes the
                // place, the last of the arrows; where it shows no size
                // either, the page stays on the adapter before.
                if (detectSoftwareModes()) {
                    softwareAdapter = adapterIndex;
                } else {
                    --adapterIndex;
                }
                // With only adapter 0 present, going on to 1 makes slot 1 the software device and
                // the last one; if software shows no size either, index and limit both become 0.
                // The limit is saved for the next start.
                maxAdapterIndex = adapterIndex;
                writeEffect("maxdrv", maxAdapterIndex);
            }
            afterAdapterChange();
            return;
        default:
            // The fourth size turns 0x122 into 0x142. Only the group changes here; whether the
            // size is usable is left to the accept command.
            if (id >= kGraphicsSizeFirst && id < kGraphicsSizeFirst + kSizeCount)
                videoCode = (videoCode & ~kGroupBits) | ((id - kGraphicsSizeFirst + 1) << kGroupShift);
            return;
    }
}
