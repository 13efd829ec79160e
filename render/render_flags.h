// The process-wide render settings word: the system view copies its [RENDER]
// settings into it, and the render context, the material state and the
// drawing code read it.
#pragma once

#include <cstdint>

extern uint32_t globalRenderFlags;

constexpr uint32_t kRenderPointsOnly = 0x2;            // [RENDER] ponly
constexpr uint32_t kRenderFog = 0x4;                   // [RENDER] fog
constexpr uint32_t kRenderShadow = 0x8;                // [RENDER] shadow
constexpr uint32_t kRenderIntensityMap = 0x10;         // [RENDER] intenmap
constexpr uint32_t kRenderPaletteDisplay = 0x20;       // the display has 1 byte per pixel
constexpr uint32_t kRenderIntensity = 0x40;            // [RENDER] intensity: faces lit by normals
constexpr uint32_t kRenderAntialiasing = 0x80;         // [RENDER] antialiasing
constexpr uint32_t kRenderStereo = 0x100;              // two eyes
constexpr uint32_t kRenderZBuffer = 0x4000;            // [RENDER] zbuf
constexpr uint32_t kRenderAlphaMirror = 0x1000000;     // [RENDER] alphamir
constexpr uint32_t kRenderNoMultiTexture = 0x2000000;  // [RENDER] multitex not "on"
constexpr uint32_t kRenderNewKeying = 0x4000000;       // [RENDER] newkeying
constexpr uint32_t kRenderPlacedCamera = 0x40000000;   // the camera space is placed by other code
