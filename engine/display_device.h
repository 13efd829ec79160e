// The display device: finds a video output and a 3-D device that can show
// the configured mode, creates the primary surface, back buffer, z-buffer,
// palette and 3-D device, presents each finished frame, keeps the back
// buffer locked for software drawing between presents, switches and probes
// modes, and releases everything at shutdown (the first step of the release
// chain). One process-wide state, main thread only.
//
// The output sits on the platform layer: a memory back buffer shown in the
// main window (presentation kinds 0 and 1, and 2 without 3-D), or the 3-D
// device's target (kinds 1 and 2 with 3-D). Full screen is the desktop
// scaled; the flags word, pixel-format codes, capability words and report
// texts are the ones the rest of the engine expects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/pixel_formats.h"
#include "platform/gfx.h"
#include "platform/video.h"

namespace platform {
class Window;
}

// Display flags.
constexpr uint32_t kDisplayProbeRefused = 0x0100;
constexpr uint32_t kDisplayDirectDraw = 0x0200;
constexpr uint32_t kDisplayFullscreen = 0x0400;
constexpr uint32_t kDisplayFullscreenSetting = 0x0800;
constexpr uint32_t kDisplayDirect3D = 0x1000;
constexpr uint32_t kDisplayFlip = 0x2000;
constexpr uint32_t kDisplayZBuffer = 0x4000;
constexpr uint32_t kDisplayCreateObjects = 0x8000;

// A texture pixel format as the texture code creates textures from it.
struct DdPixelFormat {
    bool valid = false;
    int bitCount = 0;
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// The video-output object of one driver: the window it shows in, its
// cooperative level and the full-screen mode it set.
struct DdObject {
    platform::Window* window = nullptr;
    bool exclusive = false;
    int modeWidth = 0, modeHeight = 0, modeBits = 0;
};

// Published objects (null when absent).
extern DdObject* ddraw7;
extern DdObject* direct3D;  // the 3-D side of the same driver while 3-D is used
extern platform::GfxDevice* d3dDevice;
extern platform::VideoSurface* primarySurface;
extern platform::VideoSurface* backSurface;
extern platform::VideoSurface* zBufferSurface;
extern platform::VideoPalette* displayPalette;
extern DdPixelFormat pixelFormat565, pixelFormat555, pixelFormat4444, pixelFormatDuDv88;
extern int textureMemoryKind, multiTexture, texOpModulate, texOpBlendCurrentAlpha, trilinearFilter,
    texOpBumpEnvMap, texOpSelectArg2, texOpBlendFactorAlpha;
extern uint32_t freeTextureMemory;

// Written by the application before the first enumeration.
extern int wantedDeviceIndex;
extern int wantedZDepth;
// Set by the video player while it shows a palettised video.
extern int backBufferLockSuspended;
extern char displayDeviceName[256];

// The window the device shows in (set by the main window).
void setDisplayWindow(platform::Window* window);
platform::Window* displayWindow();

// Set-up, probing and mode changes.
int createDirectDraw(int width, int height, int bytesPerPixel, uint32_t flags, int* reason,
                     uint32_t* textureMemory, uint32_t* localVideoMemory);
int findDisplayModeFormat(int* format, int width, int height, int bytesPerPixel, uint32_t flags, int* reason,
                          uint32_t* textureMemory, uint32_t* localVideoMemory);
void fallbackDisplayMode(int* width, int* height, int* bytesPerPixel, uint32_t* flags);
int setWindowMode(int width, int height, int bytesPerPixel, int ignored, int stretchX, int stretchY);
void chooseTextureFormat(int bytesPerPixel, int ignored);
int initDisplay(uint32_t flags);
void setDisplayMode(int width, int height, int bytesPerPixel, int flags);
void releaseDisplay();
void releaseVideo();
int windowFrameSize(int part);
uint32_t availableLocalVideoMemory(DdObject* dd);
uint32_t availableTextureMemory(DdObject* dd);

// Queries.
int displayPixelFormat();
int displayBytesPerPixel();
int displayWidth();
int displayHeight();
int displayStretchX();
int displayStretchY();
int textureBytesPerPixel();
int textureFormat();
int backBufferPitch();
int presentationKind();
int direct3DActive();
// Grows each time the display's surfaces and device are released or made
// again (a mode switch). A scene begun on the device of one generation is
// ended only on that device: a view that switched the mode while drawing
// has no scene open on the new one.
uint32_t displayGeneration();
int displayIs565();
uint8_t* lockedBackBuffer();

// Frame output.
void presentFrame(int ignored = 0);
void waitForFlip();
uint8_t* acquireBackBuffer(int ignored = 0);
uint8_t* lockBackBuffer(int* pitch);
uint32_t unlockBackBuffer();
void fillBackBufferRect(int left, int top, int right, int bottom, uint32_t colour);
void blitToBackBuffer(int sourceX, int sourceY, int destX, int destY, int width, int height,
                      platform::VideoSurface* source);
std::unique_ptr<platform::VideoSurface> createOffscreenSurface(int pixelsPerRow, int rows,
                                                               const uint8_t* source);
void setPalette(const uint8_t* rgb, int first, int count);
void setPaletteQuads(const uint8_t* bgrx, int first, int count);
void initGdiPalette();
void drawDib(const uint8_t* pixels);

// The palette the window's pictures are shown through in the current kind
// (the window palette in kinds 0 and 1, the display palette in kind 2).
const platform::VideoPalette* currentDisplayPalette();

// Tests and screenshots: the presented picture stays in the window's back
// buffer instead of being swapped to the screen.
void setKeepPresentedFrame(bool keep);
// The window's back buffer as 0x00RRGGBB rows (empty without a window).
std::vector<uint32_t> readPresentedFrame(int* width, int* height);
// Makes the next n flips fail (tests of the bounded flip retry).
void failNextFlips(int n);
