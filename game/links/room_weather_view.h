// RoomWeatherView: what the weather, its sky and the glass drops ask of the
// world room they run in, answered from the room itself: the view
// parameters they write each frame (fog, far plane, ambient light,
// backdrop), the colour tables of the first module and of the drawing
// surface, the modules' road material slots and material tables, the
// background node, the camera's room and extents, and whether a module is
// still loading in the background.
#pragma once

#include "effects/weather_view.h"

class qvSystem;

class RoomWeatherView : public WeatherView {
public:
    explicit RoomWeatherView(qvSystem& room) : room_(room) {}

    void setViewParams(const WeatherViewParams& params) override;
    Palette* fogPalette() override;
    Palette* surfacePalette() override;
    int moduleCount() override;
    MaterialRecord* roadMaterial(int module, int slot) override;
    int materialCount(int module) override;
    MaterialRecord* material(int module, int index) override;
    Texture* moduleTexture(qvModule* module, int index) override;
    bool moduleLoadPending() override;
    qvNode* backgroundNode() override;
    qvNode* cameraRoom() override;
    bool cameraExtents(float& horizontal, float& vertical) override;
    // The game's room sets no view option: the lightning lights up the fog.
    uint32_t optionFlags() override { return 0; }
    int bytesPerPixel() override;

    // The far distance the session gave the world's camera at its start:
    // the weather's far plane reaches further in clear weather, but never
    // cuts the view nearer than this.
    void keepFarPlane(double distance) { cameraFar_ = distance; }

private:
    qvModule* moduleAt(int index) const;

    qvSystem& room_;
    double cameraFar_ = 0;
};
