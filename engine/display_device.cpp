// The display device over the platform's window, memory surfaces and 3-D
// device.
#include "engine/display_device.h"

#include <cstdio>
#include <cstring>

#include "engine/dx_errors.h"
#include "engine/warning_log.h"
#include "platform/app.h"
#include "platform/result_codes.h"

// Builds, changes and tears down the display, and brings frames to the platform window from a
// software back buffer, a 3-D device or a plain picture. A 3-D probe in createDirectDraw and the
// real set-up in initDisplay both fill a temporary DisplaySetup through enumDisplayDriver; the
// probe discards it, while initDisplay moves its objects into the static state and publishes raw
// pointers to them. The window and the size must be in that state before initDisplay runs. In
// software modes, presents and blits unlock the back buffer and then lock it again, so pointers
// into it do not outlast them.
DdObject* ddraw7 = nullptr;
DdObject* direct3D = nullptr;
platform::GfxDevice* d3dDevice = nullptr;
platform::VideoSurface* primarySurface = nullptr;
platform::VideoSurface* backSurface = nullptr;
platform::VideoSurface* zBufferSurface = nullptr;
platform::VideoPalette* displayPalette = nullptr;
DdPixelFormat pixelFormat565, pixelFormat555, pixelFormat4444, pixelFormatDuDv88;
// Except for textureMemoryKind's range of 0 to 3 these serve as capability answers.
// takeCapabilities writes them as soon as a device is picked, so a probe changes them as well.
int textureMemoryKind = 0, multiTexture = 0, texOpModulate = 0, texOpBlendCurrentAlpha = 0,
    trilinearFilter = 0, texOpBumpEnvMap = 0, texOpSelectArg2 = 0, texOpBlendFactorAlpha = 0;
uint32_t freeTextureMemory = 0;
int wantedDeviceIndex = 0;

namespace {
// Counts the display's rebuilds (see displayGeneration).
uint32_t displayGenerationCount = 0;
}  // namespace

// Compare for a difference, not for a step of one: a rebuild in setDisplayMode can count once in
// releaseDisplay and once in initDisplay.
uint32_t displayGeneration() {
    return displayGenerationCount;
}
int wantedZDepth = 0;
// While non-zero, neither relockBackBuffer nor acquireBackBuffer nor lockBackBuffer takes a new
// lock.
int backBufferLockSuspended = 0;
char displayDeviceName[256] = "";

namespace {

// Result codes the set-up reports by name.
constexpr uint32_t kDdErrNoHwnd = 0x88760239;
// 2,097,152; a 3-D probe that creates its objects and finds less answers 0 with reason 5.
constexpr uint32_t kMinimumTextureMemory = 0x200000;
// A flip that keeps failing is given up after this many tries in one frame.
constexpr int kMaxFlipAttempts = 100;

// Owns the objects behind the published globals. An owner reset here needs its global set to null
// as well, as releaseDisplay does pair by pair.
struct DisplayState {
    int width = 0, height = 0, bytesPerPixel = 0;
    int stretchX = 1, stretchY = 1;
    // A texture depth of 0 means none was chosen yet; initDisplay then uses the display's depth.
    int textureBytesPerPixel = 0, textureFormat = 0;
    // presentationKind is 0 for a plain window picture, 1 for surfaces in a window and 2 for full
    // screen.
    int presentationKind = 0, direct3DActive = 0, flipChain = 0, flipPending = 0, displayIs565 = 0;
    // Non-null exactly while this code keeps the back buffer locked for drawing; lockBackBuffer
    // does not record its lock here.
    uint8_t* lockedBackBuffer = nullptr;
    int backBufferPitch = 0;
    platform::Window* window = nullptr;
    std::unique_ptr<platform::Presenter> presenter;
    platform::VideoPalette gdiPalette;
    // What the published pointers point at.
    std::unique_ptr<DdObject> dd;
    std::unique_ptr<platform::GfxDevice> device;
    std::unique_ptr<platform::VideoSurface> front, back, z;
    std::unique_ptr<platform::VideoPalette> palette;
    bool keepPresented = false;
    int failingFlips = 0;
};

DisplayState state;

// What one enumeration fills.
struct DisplaySetup {
    int width = 0, height = 0, bytesPerPixel = 0;
    uint32_t flags = 0;
    bool found = false;
    int zDepth = 0;
    uint32_t freeTextureMemory = 0;
    int textureFormats = 0;
    std::unique_ptr<DdObject> dd;
    bool d3d = false;
    std::unique_ptr<platform::GfxDevice> device;
    std::unique_ptr<platform::VideoSurface> front, back, z;
    std::unique_ptr<platform::VideoPalette> palette;
    bool haveDevice = false;
    platform::GfxDeviceInfo chosen;
    const char* message = "";
    // Starts as a failure, so a set-up that ends early cannot read as a success.
    uint32_t result = platform::kErrInvalidParams;
    DdPixelFormat f565, f555, f4444, fDuDv;
};

// The is565 choice matters only at two bytes. Three bytes give None, which setupDevice turns into
// an unsupported mode.
platform::PixelFormat formatOf(int bytesPerPixel, bool is565) {
    switch (bytesPerPixel) {
        case 1:
            return platform::PixelFormat::Indexed8;
        case 2:
            return is565 ? platform::PixelFormat::Rgb565 : platform::PixelFormat::Rgb555;
        case 4:
            return platform::PixelFormat::Xrgb8888;
        default:
            return platform::PixelFormat::None;
    }
}

// Lets the device go before the surfaces, and dd last, the order releaseDisplay keeps too. The
// message and result are left alone, because initDisplay reports them after this call.
void releaseSetup(DisplaySetup& s) {
    s.device.reset();
    s.palette.reset();
    s.z.reset();
    s.back.reset();
    s.front.reset();
    s.d3d = false;
    s.dd.reset();
}

// Device capabilities as the renderer reads them.
void takeCapabilities(const platform::GfxDeviceInfo& d) {
    // The first match wins: a device with both non-local and local texture memory gives 3.
    textureMemoryKind = d.textureNonLocalVideoMemory ? 3
                        : d.textureVideoMemory       ? 2
                        : d.textureSystemMemory      ? 1
                                                     : 0;
    // With one texture at a time, or separate memories per texture unit, multi-texturing is off
    // and both operations are recorded as present without asking the device.
    if (d.maxSimultaneousTextures < 2 || d.separateTextureMemories) {
        multiTexture = 0;
        texOpModulate = 1;
        texOpBlendCurrentAlpha = 1;
    } else {
        texOpModulate = d.texOpModulate;
        texOpBlendCurrentAlpha = d.texOpBlendCurrentAlpha;
        // Two textures at once are of use only with at least one of the two combining operations.
        multiTexture = (texOpModulate || texOpBlendCurrentAlpha) ? 1 : 0;
    }
    trilinearFilter = d.linearMipLinear;
    texOpBumpEnvMap = d.texOpBumpEnvMap;
    texOpSelectArg2 = d.texOpSelectArg2;
    texOpBlendFactorAlpha = d.texOpBlendFactorAlpha;
}

bool selectDeviceCallback(DisplaySetup& s) {
    // Counts only devices that pass the test below: an index of 1 picks the second hardware device
    // that can render at this depth, not the second in the list. An index beyond the last one
    // makes the search fail.
    int countdown = wantedDeviceIndex;
    for (const auto& d : platform::gfxEnumerateDevices(*s.dd->window)) {
        bool depthOk = false;
        for (int bits : d.renderBitDepths) depthOk |= bits == 8 * s.bytesPerPixel;
        if (!d.hardwareRasterization || !depthOk) continue;
        if (countdown > 0) {
            --countdown;
            continue;
        }
        auto offers = [&](int z) {
            for (int v : d.zBufferDepths)
                if (v == z) return true;
            return false;
        };
        s.zDepth = 0;
        // With no wish, the deepest z-buffer on offer is taken. A wish of 16 or 24 is met exactly
        // or not at all: there is no fallback, and the depth stays 0, which matchZFormatCallback
        // later refuses.
        if (wantedZDepth <= 0) {
            for (int z : {32, 24, 16, 8})
                if (offers(z)) {
                    s.zDepth = z;
                    break;
                }
        } else if ((wantedZDepth == 16 || wantedZDepth == 24) && offers(wantedZDepth)) {
            s.zDepth = wantedZDepth;
        }
        s.chosen = d;
        s.haveDevice = true;
        takeCapabilities(d);
        return true;
    }
    return false;
}

bool matchModeCallback(DisplaySetup& s) {
    // Three bytes per pixel give 0 here and so match no mode.
    const int bits = s.bytesPerPixel == 1 ? 8 : s.bytesPerPixel == 2 ? 16 : s.bytesPerPixel == 4 ? 32 : 0;
    if (bits == 0) return false;
    for (const auto& m : platform::displayModes())
        if (m.width == s.width && m.height == s.height && m.bitsPerPixel == bits) return true;
    return false;
}

int matchTextureFormatCallback(DisplaySetup& s, int bytesPerPixel) {
    int found = 0;
    for (const auto& f : platform::gfxTextureFormats(8 * bytesPerPixel)) {
        DdPixelFormat p{true, f.bitCount, f.red, f.green, f.blue, f.alpha};
        // The bump layout is recognised first and skips the colour comparisons, so it is never
        // filed as a colour format.
        if (f.bumpDuDv && f.bitCount == 16 && f.duMask == 0xFF && f.dvMask == 0xFF00) {
            s.fDuDv = p;
            found |= kTextureFormatDuDv88;
            continue;
        }
        // 5-5-5 counts only without alpha bits, so a 16-bit layout with one alpha bit is not taken
        // for it. The 5-6-5 test does not look at alpha.
        if (f.blue == 0x1F && f.green == 0x3E0 && f.red == 0x7C00 && f.alpha == 0) {
            s.f555 = p;
            found |= kTextureFormat555;
        } else if (f.blue == 0x0F && f.green == 0xF0 && f.red == 0xF00 && f.alpha == 0xF000) {
            s.f4444 = p;
            found |= kTextureFormat4444;
        } else if (f.blue == 0x1F && f.green == 0x7E0 && f.red == 0xF800) {
            s.f565 = p;
            found |= kTextureFormat565;
        }
    }
    return found;
}

// Whether the chosen device offers a z-buffer of the chosen depth.
bool matchZFormatCallback(const DisplaySetup& s) {
    // A depth of 0 never counts as offered, even if the device lists it.
    bool offered = false;
    for (int v : s.chosen.zBufferDepths) offered |= v == s.zDepth && s.zDepth != 0;
    return offered;
}

// Whether the display's 16-bit pixels are 5-6-5 follows the primary's own
// layout (any other 16-bit layout reads as 5-5-5).
void checkPrimaryPixelFormat(const platform::VideoSurface& primary) {
    if (primary.format() == platform::PixelFormat::Rgb565 ||
        primary.format() == platform::PixelFormat::Rgb555)
        state.displayIs565 = primary.format() == platform::PixelFormat::Rgb565 ? 1 : 0;
}

uint32_t setupDevice(DisplaySetup& s) {
    const bool full = (s.flags & kDisplayFullscreen) != 0;
    const bool d3d = (s.flags & kDisplayDirect3D) != 0;
    if (full) {
        // The mode is the desktop scaled: recording it is all a mode set does.
        s.dd->modeWidth = s.width;
        s.dd->modeHeight = s.height;
        s.dd->modeBits = 8 * s.bytesPerPixel;
    }
    // The surfaces are 5-6-5 at 16 bits: the 3-D device must offer that
    // texture layout, and the pictures of a software frame are packed so.
    const platform::PixelFormat format = formatOf(s.bytesPerPixel, true);
    if (format == platform::PixelFormat::None) {
        s.message = "can not set resolution";
        return platform::kErrUnsupportedMode;
    }
    // Has no pixels; it exists to carry the format that the next line reads.
    s.front = std::make_unique<platform::VideoSurface>(0, 0, format);
    checkPrimaryPixelFormat(*s.front);
    s.back = std::make_unique<platform::VideoSurface>(s.width, s.height, format);
    // The z-buffer flag has no effect without the 3-D flag.
    if ((s.flags & kDisplayZBuffer) && d3d) {
        if (!matchZFormatCallback(s)) {
            s.message = "can not create zbuffer";
            return platform::kErrInvalidPixelFormat;
        }
        // An empty surface that marks the z-buffer as wanted: the depth reaches the device below
        // only when s.z is set.
        s.z = std::make_unique<platform::VideoSurface>(0, 0, platform::PixelFormat::None);
    }
    // At one byte per pixel the palette starts black, so nothing shows until setPalette fills it.
    if (s.bytesPerPixel < 2) {
        s.palette = std::make_unique<platform::VideoPalette>();
        const uint8_t black[3 * 256] = {};
        s.palette->setEntries(0, 256, black);
    }
    if (d3d) {
        uint32_t rc = 0;
        s.device = platform::GfxDevice::create(*s.dd->window, s.width, s.height, s.z ? s.zDepth : 0, &rc);
        if (!s.device) {
            s.message = "can not create d3d device";
            return rc;
        }
        s.textureFormats = matchTextureFormatCallback(s, s.bytesPerPixel);
        // Both layouts are required, since the textures with and without alpha need one each; a
        // device lacking either is refused even though it was created.
        if (!(s.textureFormats & kTextureFormat565) || !(s.textureFormats & kTextureFormat4444)) {
            s.message = "can not find 565 or 4444 texture format";
            return platform::kErrInvalidParams;
        }
    }
    return platform::kResultOk;
}

// The driver's description, cut after its third word, as the display's name.
void readDeviceName(const platform::GfxDeviceInfo& device) {
    // Cut to the array's 255 characters. A description with fewer than three blanks is kept whole.
    std::snprintf(displayDeviceName, sizeof displayDeviceName, "%s", device.description.c_str());
    int blanks = 0;
    for (char* p = displayDeviceName; *p; ++p)
        if (*p == ' ' && ++blanks == 3) {
            *p = 0;
            break;
        }
}

// The one driver: the main window's output.
bool enumDisplayDriver(DisplaySetup& s) {
    // Drops whatever an earlier try left, so the same set-up can be filled again.
    releaseSetup(s);
    s.found = false;
    s.freeTextureMemory = 0;
    s.result = platform::kErrInvalidParams;
    s.haveDevice = false;
    s.dd = std::make_unique<DdObject>();
    s.dd->window = state.window;
    if (!s.dd->window || s.dd->window->destroyed()) {
        s.message = "fail in SetCoop...";
        s.result = kDdErrNoHwnd;
        return false;
    }
    s.dd->exclusive = (s.flags & kDisplayFullscreen) != 0;
    uint32_t rc = platform::kResultOk;
    if (s.flags & kDisplayDirect3D) {
        s.d3d = true;
        if (!selectDeviceCallback(s)) {
            s.message = "can not find device";
            rc = platform::kErrInvalidParams;
        } else {
            // Full screen needs a mode of exactly this size and depth; a 3-D window does not
            // depend on the mode list.
            s.found = (s.flags & kDisplayFullscreen) ? matchModeCallback(s) : true;
            if (!s.found) {
                s.message = "can not find video mode";
                rc = platform::kErrInvalidParams;
            } else if (s.flags & kDisplayCreateObjects) {
                rc = setupDevice(s);
                // Measured after the device and surfaces exist, and only when they are created.
                // Without kDisplayCreateObjects it stays 0, which is why createDirectDraw does not
                // compare it then.
                if (rc == platform::kResultOk) s.freeTextureMemory = availableTextureMemory(s.dd.get());
            }
        }
    } else {
        // Without 3-D the mode must be on offer even for a window.
        s.found = matchModeCallback(s);
        if (!s.found) {
            s.message = "can not find video mode";
            rc = platform::kErrInvalidParams;
        } else if (s.flags & kDisplayCreateObjects) {
            rc = setupDevice(s);
        }
    }
    s.result = rc;
    if (rc == platform::kResultOk) {
        readDeviceName(s.chosen);
        return true;
    }
    s.dd->exclusive = false;
    return false;
}

void applyWindowLayout() {
    if (!state.window) return;
    // A 320 by 240 picture stretched by 2 each way asks for a logical client of 640 by 480.
    const int lw = state.width * state.stretchX, lh = state.height * state.stretchY;
    switch (state.presentationKind) {
        case 0:
            state.window->setLogicalClient(lw, lh, platform::ClientScaling::Origin);
            break;
        case 1:
            state.window->setLogicalClient(lw, lh, platform::ClientScaling::Stretch);
            break;
        default:
            state.window->setLogicalClient(lw, lh, platform::ClientScaling::Letterbox);
            break;
    }
}

platform::Presenter* presenter() {
    // Made on first use and bound to one window. The keep flag is passed on at each call, so a
    // presenter made after setKeepPresentedFrame gets it too.
    if (!state.window || state.window->destroyed()) return nullptr;
    if (!state.presenter) state.presenter = std::make_unique<platform::Presenter>(*state.window);
    state.presenter->setKeepBackBuffer(state.keepPresented);
    return state.presenter.get();
}

// Locks the back buffer again after a present or a blit, unless the 3-D
// device draws into it or the video player holds it.
void relockBackBuffer() {
    if (state.direct3DActive || backBufferLockSuspended || !backSurface) return;
    // The pitch is fetched again with each lock, so it belongs to the pointer stored here.
    state.lockedBackBuffer = backSurface->lock(&state.backBufferPitch);
}

// Unlocks before a blit or present; false when the unlock failed and the
// caller must stop.
bool unlockForBlit() {
    if (!state.lockedBackBuffer) return true;
    // The pointer is non-null at this point, so a failed unlock answers false and leaves the lock
    // recorded as held.
    if (!backSurface || platform::failed(backSurface->unlock())) return !state.lockedBackBuffer;
    state.lockedBackBuffer = nullptr;
    return true;
}

uint32_t rawToArgb(uint32_t raw) {
    switch (state.bytesPerPixel) {
        case 1:
            return 0xFF000000u | (displayPalette ? displayPalette->rgb(static_cast<int>(raw)) : 0u);
        case 2: {
            uint32_t r = (raw >> 11) & 31, g = (raw >> 5) & 63, b = raw & 31;
            // Scales the 5 and 6 bit channels to 0 to 255 with rounding: red 31 gives 255, red 16
            // gives 4095 / 31 = 132, and green 32 gives 8191 / 63 = 130.
            return 0xFF000000u | (((r * 255 + 15) / 31) << 16) | (((g * 255 + 31) / 63) << 8) |
                   ((b * 255 + 15) / 31);
        }
        default:
            return 0xFF000000u | (raw & 0xFFFFFF);
    }
}

}  // namespace

void setDisplayWindow(platform::Window* window) {
    // The presenter is bound to the old window, so it goes when the window changes; presenter()
    // makes a new one when needed.
    if (window != state.window) state.presenter.reset();
    state.window = window;
}
platform::Window* displayWindow() {
    return state.window;
}

uint32_t availableLocalVideoMemory(DdObject* dd) {
    // Only the presence of dd counts; the figure itself comes from the platform.
    return dd ? static_cast<uint32_t>(platform::availableVideoMemory()) : 0;
}
uint32_t availableTextureMemory(DdObject* dd) {
    return dd ? static_cast<uint32_t>(platform::availableTextureMemory()) : 0;
}

// Builds a set-up only to give an answer and releases it before returning. A 3-D probe can still
// leave traces: the capability globals, displayDeviceName and, when it creates surfaces, the 5-6-5
// flag in the state.
int createDirectDraw(int width, int height, int bytesPerPixel, uint32_t flags, int* reason,
                     uint32_t* textureMemory, uint32_t* localVideoMemory) {
    if (reason) *reason = 0;
    // No flags means a plain window picture, for which only the depth matters.
    if (flags == 0) return (bytesPerPixel == 1 || bytesPerPixel == 2 || bytesPerPixel == 4) ? 1 : 0;
    if (flags & kDisplayProbeRefused) return 0;
    DisplaySetup s;
    s.width = width;
    s.height = height;
    s.bytesPerPixel = bytesPerPixel;
    s.flags = flags;
    if (flags & kDisplayDirect3D) {
        if (!enumDisplayDriver(s)) {
            warning(ddErrorText(s.result, s.message), 0);
            if (reason) *reason = 3;
            releaseSetup(s);
            return 0;
        }
        int answer = 0;
        // The minimum applies only when objects were created, because the memory was not measured
        // otherwise. A probe without them succeeds and reports 0 texture memory.
        if (s.freeTextureMemory >= kMinimumTextureMemory || !(flags & kDisplayCreateObjects)) {
            if (textureMemory) *textureMemory = s.freeTextureMemory;
            if (localVideoMemory) *localVideoMemory = availableLocalVideoMemory(s.dd.get());
            answer = 1;
        } else if (reason) {
            *reason = 5;
        }
        releaseSetup(s);
        return answer;
    }
    // DirectDraw alone: a blitter is always there; the mode must be offered.
    if (!state.window || state.window->destroyed()) {
        warning("DirectDraw not found", 0);
        if (reason) *reason = 1;
        return 0;
    }
    s.found = matchModeCallback(s);
    if (!s.found && reason) *reason = 3;
    return s.found ? 1 : 0;
}

int findDisplayModeFormat(int* format, int width, int height, int bytesPerPixel, uint32_t flags, int* reason,
                          uint32_t* textureMemory, uint32_t* localVideoMemory) {
    // The format is written only on success. At two bytes it follows displayIs565 in the state, so
    // it must be read after the probe, which can set that flag.
    int ok = createDirectDraw(width, height, bytesPerPixel, flags, reason, textureMemory, localVideoMemory);
    if (ok && format) {
        switch (bytesPerPixel) {
            case 1:
                *format = kPixelFormatPalette8;
                break;
            case 2:
                *format = state.displayIs565 ? kPixelFormat565 : kPixelFormat555;
                break;
            case 3:
            case 4:
                *format = kPixelFormatTrueColour;
                break;
            default:
                *format = kPixelFormatNone;
                break;
        }
    }
    return ok;
}

void fallbackDisplayMode(int* width, int* height, int* bytesPerPixel, uint32_t* flags) {
    if (width) *width = 640;
    if (height) *height = 480;
    if (bytesPerPixel) *bytesPerPixel = 2;
    if (flags) *flags = 0x3E00;
}

int setWindowMode(int width, int height, int bytesPerPixel, int, int stretchX, int stretchY) {
    state.width = width;
    state.height = height;
    state.bytesPerPixel = bytesPerPixel;
    state.stretchX = stretchX < 1 ? 1 : stretchX;
    state.stretchY = stretchY < 1 ? 1 : stretchY;
    // Only the recorded size and the window's layout change here; the surfaces are made in
    // initDisplay.
    applyWindowLayout();
    return 0;
}

void chooseTextureFormat(int bytesPerPixel, int) {
    if (!d3dDevice) {
        state.textureBytesPerPixel = bytesPerPixel;
        // Without a device only two-byte textures set a format, always 5-5-5; at other depths the
        // previous format stays.
        if (bytesPerPixel == 2) state.textureFormat = kTextureFormat555;
        return;
    }
    // A throwaway set-up that only receives the layouts. One the device does not offer is
    // published as a default DdPixelFormat and replaces the earlier value.
    DisplaySetup s;
    state.textureFormat = matchTextureFormatCallback(s, bytesPerPixel);
    pixelFormat565 = s.f565;
    pixelFormat555 = s.f555;
    pixelFormat4444 = s.f4444;
    pixelFormatDuDv88 = s.fDuDv;
    state.textureBytesPerPixel = bytesPerPixel;
}

int initDisplay(uint32_t flags) {
    ++displayGenerationCount;
    // A plain window picture needs no surfaces, so this path creates and publishes nothing. It
    // does not release earlier objects either; setDisplayMode calls releaseDisplay first.
    if (!(flags & (kDisplayDirectDraw | kDisplayFullscreen))) {
        // A window picture's 16-bit pixels are always 5-5-5.
        state.displayIs565 = 0;
        state.presentationKind = 0;
        applyWindowLayout();
        return 0;
    }
    DisplaySetup s;
    s.width = state.width;
    s.height = state.height;
    s.bytesPerPixel = state.bytesPerPixel;
    // Without this flag the driver would only be probed and setupDevice would not run.
    s.flags = flags | kDisplayCreateObjects;
    if (!enumDisplayDriver(s)) {
        releaseSetup(s);
        fatalError(ddErrorText(s.result, s.message));
    }
    state.dd = std::move(s.dd);
    state.device = std::move(s.device);
    state.front = std::move(s.front);
    state.back = std::move(s.back);
    state.z = std::move(s.z);
    state.palette = std::move(s.palette);
    // The raw pointers are read from the state, because the moves above have emptied those in s.
    ddraw7 = state.dd.get();
    // Both globals name the same object; direct3D is null when the display was made without 3-D.
    direct3D = s.d3d ? state.dd.get() : nullptr;
    d3dDevice = state.device.get();
    if (d3dDevice) d3dDevice->setKeepBackBuffer(state.keepPresented);
    primarySurface = state.front.get();
    backSurface = state.back.get();
    zBufferSurface = state.z.get();
    displayPalette = state.palette.get();
    state.presentationKind = (flags & kDisplayFullscreen) ? 2 : 1;
    if (state.window) state.window->setFullscreen(state.presentationKind == 2);
    if (flags & kDisplayDirect3D) {
        state.direct3DActive = 1;
        pixelFormat565 = s.f565;
        pixelFormat555 = s.f555;
        pixelFormat4444 = s.f4444;
        pixelFormatDuDv88 = s.fDuDv;
        // Has to come after d3dDevice is published, since without it this would take the branch
        // for no device. The depth set by an earlier mode change is kept; 0 falls back to the
        // display's.
        chooseTextureFormat(state.textureBytesPerPixel ? state.textureBytesPerPixel : state.bytesPerPixel,
                            -1);
    } else {
        state.direct3DActive = 0;
    }
    state.flipPending = 0;
    state.flipChain = (flags & kDisplayFlip) ? 1 : 0;
    freeTextureMemory = s.freeTextureMemory;
    // Uses the new presentationKind to pick the scaling, so it follows the assignments above.
    applyWindowLayout();
    return 0;
}

void setDisplayMode(int width, int height, int bytesPerPixel, int flags) {
    // Kept before the new values are stored, for the comparison that decides on a rebuild.
    const int oldWidth = state.width, oldHeight = state.height, oldBpp = state.bytesPerPixel;
    state.width = width;
    state.height = height;
    // A depth of -1 keeps both the display's and the textures' present depth.
    if (bytesPerPixel != -1) {
        state.bytesPerPixel = bytesPerPixel;
        state.textureBytesPerPixel = bytesPerPixel;
    }
    uint32_t f;
    // Flags of -1 mean the present kind of display: they are put together again from
    // presentationKind and direct3DActive. Other flags, such as the flip chain, are not carried
    // over from the state.
    if (flags == -1) {
        f = state.presentationKind == 2 ? 0x600 : state.presentationKind == 1 ? 0x200 : 0;
        if (state.direct3DActive) f |= kDisplayDirect3D;
    } else {
        f = static_cast<uint32_t>(flags);
    }
    const int kind = (f & kDisplayFullscreen) ? 2 : (f & kDisplayDirectDraw) ? 1 : 0;
    const int d3d = (f & kDisplayDirect3D) ? 1 : 0;
    // The surfaces are made again also when only the size or depth changes:
    // keeping a back buffer of the old size under a view of the new one
    // would have the software renderer write past it.
    const bool resized = width != oldWidth || height != oldHeight || state.bytesPerPixel != oldBpp;
    if (kind != state.presentationKind || d3d != state.direct3DActive || (resized && ddraw7)) {
        // The flags in f must be ready before this call, because releaseDisplay sets
        // presentationKind and direct3DActive to 0.
        releaseDisplay();
        initDisplay(f);
    }
    applyWindowLayout();
}

void releaseDisplay() {
    // ddraw7 tells whether surfaces were built, so a second call, or one for a plain window
    // picture, does nothing and does not count a generation.
    if (!ddraw7) return;
    ++displayGenerationCount;
    state.device.reset();
    d3dDevice = nullptr;
    state.palette.reset();
    displayPalette = nullptr;
    state.z.reset();
    zBufferSurface = nullptr;
    // Points into the back surface's memory, so it is dropped before the surface goes.
    state.lockedBackBuffer = nullptr;
    state.back.reset();
    backSurface = nullptr;
    state.front.reset();
    primarySurface = nullptr;
    direct3D = nullptr;
    // Reads presentationKind, which is why that is reset only further down.
    if (state.window && !state.window->destroyed() && state.presentationKind == 2)
        state.window->setFullscreen(false);
    state.dd.reset();
    ddraw7 = nullptr;
    state.presentationKind = 0;
    state.direct3DActive = 0;
}

void releaseVideo() {
    releaseDisplay();
    // releaseDisplay keeps the presenter, so a mode change goes on using it; only here, or with a
    // new window, is it dropped.
    state.presenter.reset();
}

int windowFrameSize(int) {
    // The platform sizes a window by its client area; frames come on top.
    return 0;
}

// Three and four bytes both report true colour. At two bytes the answer follows displayIs565,
// which initDisplay clears for a plain window picture.
int displayPixelFormat() {
    switch (state.bytesPerPixel) {
        case 1:
            return kPixelFormatPalette8;
        case 2:
            return state.displayIs565 ? kPixelFormat565 : kPixelFormat555;
        case 3:
        case 4:
            return kPixelFormatTrueColour;
        default:
            return kPixelFormatNone;
    }
}
int displayBytesPerPixel() {
    return state.bytesPerPixel;
}
int displayWidth() {
    return state.width;
}
int displayHeight() {
    return state.height;
}
int displayStretchX() {
    return state.stretchX;
}
int displayStretchY() {
    return state.stretchY;
}
int textureBytesPerPixel() {
    return state.textureBytesPerPixel;
}
int textureFormat() {
    return state.textureFormat;
}
// The pitch from the last lock this code took for itself; use it with the pointer from
// lockedBackBuffer.
int backBufferPitch() {
    return state.backBufferPitch;
}
int presentationKind() {
    return state.presentationKind;
}
int direct3DActive() {
    return state.direct3DActive;
}
int displayIs565() {
    return state.displayIs565;
}
// Ask again after a present, fill or blit, since those unlock the buffer and may lock it at
// another address.
uint8_t* lockedBackBuffer() {
    return state.lockedBackBuffer;
}

void waitForFlip() {
    state.flipPending = 0;
}

void presentFrame(int) {
    if (state.presentationKind == 0) return;
    // The surface must be unlocked before it is shown; if that fails the frame is skipped and the
    // lock stays recorded.
    if (!unlockForBlit()) return;
    // Memory surfaces are never lost: the restore path has nothing to do.
    uint32_t rc = platform::kResultOk;
    // The device presents its own buffer, while software modes hand the back surface to the
    // presenter.
    if (state.direct3DActive && d3dDevice) {
        rc = d3dDevice->present();
    } else if (platform::Presenter* p = presenter(); p && backSurface) {
        const platform::VideoPalette* pal = currentDisplayPalette();
        if (state.presentationKind == 2 && state.flipChain) {
            // Retried while it fails, but not for ever.
            int attempts = 0;
            do {
                waitForFlip();
                // Tries made to fail by failNextFlips are used up here, one per pass. With 3 of
                // them the fourth pass presents. With 150, the first frame spends 100 and gives up
                // with a warning, and the next spends 50 and presents on its 51st pass.
                if (state.failingFlips > 0) {
                    --state.failingFlips;
                    rc = platform::kErrWasStillDrawing;
                } else {
                    rc = p->present(*backSurface, pal);
                }
            } while (platform::failed(rc) && ++attempts < kMaxFlipAttempts);
            if (platform::failed(rc)) {
                char text[300];
                std::snprintf(text, sizeof text, "flip fail %s", ddErrorText(rc, nullptr));
                warning(text, 0);
            } else {
                state.flipPending = 1;
            }
        } else {
            // In a window, or full screen without a flip chain, the frame is tried once and a
            // failure is not reported.
            rc = p->present(*backSurface, pal);
        }
    }
    (void)rc;
    relockBackBuffer();
}

uint8_t* acquireBackBuffer(int) {
    // Null in 3-D modes, where the device draws into its own buffer.
    if (state.presentationKind == 0 || state.direct3DActive) return nullptr;
    // A buffer that is already locked is handed out again without a second lock. While locking is
    // suspended the present pointer is returned, which may be null.
    if (state.lockedBackBuffer || backBufferLockSuspended) return state.lockedBackBuffer;
    if (!backSurface) fatalError(ddErrorText(platform::kErrGeneric, "attach"));
    state.lockedBackBuffer = backSurface->lock(&state.backBufferPitch);
    return state.lockedBackBuffer;
}

uint8_t* lockBackBuffer(int* pitch) {
    if (state.presentationKind == 0 || backBufferLockSuspended || !backSurface) return nullptr;
    // This lock is not recorded in the state, so unlockForBlit will not undo it; the caller pairs
    // it with unlockBackBuffer.
    return backSurface->lock(pitch);
}

uint32_t unlockBackBuffer() {
    if (state.presentationKind == 0 || !backSurface) return 0;
    return backSurface->unlock();
}

void fillBackBufferRect(int left, int top, int right, int bottom, uint32_t colour) {
    if (!unlockForBlit()) return;
    // Right and bottom are exclusive, so they are cut to the size itself: 0 to 640 fills a row of
    // 640 pixels.
    if (right > state.width) right = state.width;
    if (bottom > state.height) bottom = state.height;
    uint32_t rc = platform::kResultOk;
    // The device takes an ARGB colour, so the raw pixel value is converted for it; the software
    // surface takes the raw value as it is.
    if (state.direct3DActive && d3dDevice)
        rc = d3dDevice->fillRect({left, top, right, bottom}, rawToArgb(colour));
    else if (backSurface)
        rc = backSurface->fill({left, top, right, bottom}, colour);
    if (platform::failed(rc)) warning(ddErrorText(rc, "vbrect"), 0);
    relockBackBuffer();
}

void blitToBackBuffer(int sourceX, int sourceY, int destX, int destY, int width, int height,
                      platform::VideoSurface* source) {
    if (!source || !unlockForBlit()) return;
    // The rectangle's right and bottom are exclusive: x 10 with width 20 ends at 30.
    const platform::PixelRect r{sourceX, sourceY, sourceX + width, sourceY + height};
    uint32_t rc = platform::kResultOk;
    if (state.direct3DActive && d3dDevice)
        rc = d3dDevice->blitFrom(destX, destY, *source, r, false, currentDisplayPalette());
    else if (backSurface)
        rc = backSurface->blit(destX, destY, *source, r, false);
    if (platform::failed(rc)) warning(ddErrorText(rc, nullptr), 0);
    relockBackBuffer();
}

std::unique_ptr<platform::VideoSurface> createOffscreenSurface(int pixelsPerRow, int rows,
                                                               const uint8_t* source) {
    const int w = state.width;
    const int bpp = state.textureBytesPerPixel;
    // Uses the textures' depth, not the display's. While that depth is still 0 the format is None
    // and no surface is made.
    const platform::PixelFormat format = formatOf(bpp, state.displayIs565 != 0);
    if (w <= 0 || pixelsPerRow <= 0 || rows <= 0 || !source) {
        warning("inv par", 0);
        return nullptr;
    }
    if (format == platform::PixelFormat::None) {
        warning("inv pf", 0);
        return nullptr;
    }
    // An image wider than the display is cut into strips stacked below each other. At a display
    // width of 640, an image of 1500 by 100 needs 2139 / 640 = 3 bands and a surface of 640 by
    // 300.
    const int bands = (pixelsPerRow + w - 1) / w;
    auto surface = std::make_unique<platform::VideoSurface>(w, rows * bands, format);
    int pitch = 0;
    uint8_t* dst = surface->lock(&pitch);
    // Source rows are packed without padding, while the surface's rows are a pitch apart, so each
    // row is copied by itself.
    const size_t sourceRow = static_cast<size_t>(pixelsPerRow) * bpp;
    for (int k = 0; k < bands; ++k) {
        const int first = k * w;
        // The last band holds what is left: in the example above it starts at column 1280 and
        // copies 220 columns. The rest of its rows is not written here.
        const int columns = pixelsPerRow - first < w ? pixelsPerRow - first : w;
        for (int j = 0; j < rows; ++j)
            std::memcpy(dst + static_cast<size_t>(k * rows + j) * pitch,
                        source + static_cast<size_t>(j) * sourceRow + static_cast<size_t>(first) * bpp,
                        static_cast<size_t>(columns) * bpp);
    }
    surface->unlock();
    return surface;
}

void setPalette(const uint8_t* rgb, int first, int count) {
    // Only palettes that start at entry 0 are taken; a partial update from a later entry is
    // ignored.
    if (!rgb || first != 0 || count <= 0) return;
    // Full screen writes to the display's palette, the other kinds to gdiPalette, the same split
    // currentDisplayPalette uses when it picks one to show.
    if (state.presentationKind == 2) {
        // The lock is given up before the palette changes and is not taken back here;
        // acquireBackBuffer or the relock after the next present does that.
        if (state.lockedBackBuffer && backSurface) {
            backSurface->unlock();
            state.lockedBackBuffer = nullptr;
        }
        if (displayPalette) displayPalette->setEntries(0, count, rgb);
        return;
    }
    if (state.presentationKind == 1 && state.lockedBackBuffer && backSurface) {
        backSurface->unlock();
        state.lockedBackBuffer = nullptr;
    }
    state.gdiPalette.setEntries(0, count, rgb);
}

void setPaletteQuads(const uint8_t* bgrx, int first, int count) {
    // Works only in full screen; in a window the call leaves gdiPalette as it is.
    if (state.presentationKind != 2 || !bgrx || first != 0 || count <= 0) return;
    if (state.lockedBackBuffer && backSurface) {
        backSurface->unlock();
        state.lockedBackBuffer = nullptr;
    }
    // displayPalette exists only at one byte per pixel, so at other depths the colours are
    // dropped.
    if (displayPalette) displayPalette->setQuads(0, count, bgrx);
}

void initGdiPalette() {
    state.gdiPalette = platform::VideoPalette();  // a grey ramp
}

const platform::VideoPalette* currentDisplayPalette() {
    // Full screen at more than one byte per pixel has no display palette and gets gdiPalette, so
    // the result is never null.
    if (state.presentationKind == 2 && displayPalette) return displayPalette;
    return &state.gdiPalette;
}

void drawDib(const uint8_t* pixels) {
    if (!pixels || state.width <= 0 || state.height <= 0) return;
    // A 16-bit window picture is 5-5-5, as device-independent bitmaps are.
    const platform::PixelFormat format = formatOf(state.bytesPerPixel, false);
    // Three bytes per pixel have no format here, so such a picture is not shown.
    if (format == platform::PixelFormat::None) return;
    // The picture must be the display's full size with rows packed at width times bytes per pixel,
    // as that product is passed for the pitch.
    if (platform::Presenter* p = presenter())
        p->present(pixels, state.width, state.height, state.width * state.bytesPerPixel, format,
                   &state.gdiPalette);
}

void setKeepPresentedFrame(bool keep) {
    // Stored as well as passed on, because initDisplay gives it to a device made later and
    // presenter() to a new presenter.
    state.keepPresented = keep;
    if (state.presenter) state.presenter->setKeepBackBuffer(keep);
    if (d3dDevice) d3dDevice->setKeepBackBuffer(keep);
}

std::vector<uint32_t> readPresentedFrame(int* width, int* height) {
    platform::Presenter* p = presenter();
    // Without a live window the result is empty and width and height are left untouched.
    if (!p) return {};
    return p->readBackBuffer(width, height);
}

void failNextFlips(int n) {
    // Takes effect only in the full-screen flip loop of presentFrame; a new call replaces what is
    // left of the old count.
    state.failingFlips = n;
}
