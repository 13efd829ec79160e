// RecordingWeatherView: the room view the weather, its sky and the glass
// drops ask, with every answer set by the test: it keeps the view
// parameters written, answers with the palettes, modules, road materials,
// textures, camera and last frame the test gives it. Tests derive from it
// or set its fields.
//
// Header only: tests that use it link the effects library.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/weather_view.h"
#include "render/material.h"
#include "render/palette.h"

namespace testkit {

class RecordingWeatherView : public WeatherView {
public:
    void setViewParams(const WeatherViewParams& p) override {
        params = p;
        ++paramWrites;
    }
    Palette* fogPalette() override { return hasPalettes ? &fog : nullptr; }
    Palette* surfacePalette() override { return hasPalettes ? &surface : nullptr; }
    int moduleCount() override { return static_cast<int>(modules.size()); }
    MaterialRecord* roadMaterial(int m, int slot) override {
        return modules[static_cast<size_t>(m)].roads[slot];
    }
    int materialCount(int m) override {
        return static_cast<int>(modules[static_cast<size_t>(m)].materials.size());
    }
    MaterialRecord* material(int m, int i) override {
        return &modules[static_cast<size_t>(m)].materials[static_cast<size_t>(i)];
    }
    Texture* moduleTexture(qvModule*, int index) override {
        return index >= 0 && index < static_cast<int>(textures.size()) ? textures[static_cast<size_t>(index)]
                                                                       : nullptr;
    }
    bool moduleLoadPending() override { return loadPending; }
    bool blendAlphaOperations() override { return reflectiveRoads; }
    qvNode* backgroundNode() override { return background; }
    qvNode* cameraRoom() override { return room; }
    bool cameraExtents(float& h, float& v) override {
        h = horizontal;
        v = vertical;
        return hasCamera;
    }
    uint32_t optionFlags() override { return options; }
    int bytesPerPixel() override { return depth; }
    bool readLastFrame(FramePixels& frame) override {
        if (framePixels.empty()) return false;
        frame.width = frameWidth;
        frame.height = frameHeight;
        frame.pixels = framePixels.data();
        return true;
    }

    struct Module {
        MaterialRecord* roads[6] = {};
        std::vector<MaterialRecord> materials;
    };

    WeatherViewParams params;
    int paramWrites = 0;
    bool hasPalettes = true;
    Palette fog, surface;
    std::vector<Module> modules;
    std::vector<Texture*> textures;
    bool loadPending = false;
    bool reflectiveRoads = true;
    qvNode* background = nullptr;
    qvNode* room = nullptr;
    bool hasCamera = true;
    float horizontal = 1.0f, vertical = 0.75f;
    uint32_t options = 0;
    int depth = 2;
    int frameWidth = 0, frameHeight = 0;
    std::vector<uint32_t> framePixels;
};

}  // namespace testkit
