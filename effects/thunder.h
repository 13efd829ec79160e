// Thunder: while it is allowed, `thunders` throws a `LightningFlash` in
// front of the camera every `interval` seconds. The flash is the sprite of
// the moving bodies' `FlashEffect` with its run: its thunder sound once, at
// the end of its life, and the fog colour lit up for one frame.
#pragma once

#include <cstdint>
#include <string>

#include "engine/task_manager.h"
#include "moving/motion_effect.h"
#include "net/system_view.h"

class WeatherView;

// Bits of thunders::thunderFlags.
constexpr uint32_t kThunderDisabled = 0x1;
constexpr uint32_t kThunderFlashOn = 0x2;  // for a second after each flash

// The fog colour's palette entry and what a flash lights it up to.
constexpr int kFogColourEntry = 8;

class LightningFlash : public FlashEffect {
public:
    static constexpr float kSize = 20.0f;
    LightningFlash(NetSystemBase* world, WeatherView* view, qvNode* parent, float x, float y, float z,
                   float size, const char* materialName, const char* soundName);
    void run() override;

    WeatherView* view = nullptr;

private:
    uint8_t savedFog_[3] = {};
};

class thunders : public Task {
public:
    static constexpr int kPriority = 100;
    // Keeps its own copies of the names; the last flash time starts at the
    // world's total time. Attaches itself to the room's manager.
    thunders(NetSystemBase* world, WeatherView* view, const char* materialName, const char* soundName,
             double interval, double volume);
    void run() override;

    NetSystemBase* world = nullptr;
    WeatherView* view = nullptr;
    std::string soundName;
    std::string materialName;
    double lastFlashTime = 0;
    double interval = 10.0;
    double volume = 0.3;
    uint32_t thunderFlags = 0;
    // Flashes thrown so far.
    int flashes = 0;
};
