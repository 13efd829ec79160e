// The world preview: what `rovan` shows until the game's own screens, module
// views and system view land. A view over the whole screen that loads the
// world's terrain from "ENV\" and flies a camera slowly over its hills, lit
// by the sun and moon and fogged in the colours that the weather presets of
// ".\weather.ini" give for the hour, with the hours passing. (The weather
// task itself needs the sky module's nodes, which come with the game's
// world; the preview reads the presets alone.) The arrow keys
// steer the camera. A world without height files shows the sky alone.
#pragma once

#include <memory>

#include "effects/weather_presets.h"
#include "engine/view.h"
#include "game/preview_flight.h"
#include "render/material.h"

class RenderContext;
class Terrain;

// The sky of an hour as the weather presets give it in fine weather, on the
// presets' daily curve of the sun: the fog colour (also the sky's), the
// world's ambient light, the sun and moon lamps and where the sun stands,
// and the fog's start and end and the far plane. Colours are 0 … 1.
struct PreviewSky {
    WeatherColour fog, ambient, sun, moon;
    qvVector towardsSun{0, 0, 1};
    double fogStart = 0, fogEnd = 0, farPlane = 0;
};
// The presets must have been read (readWeatherIni).
PreviewSky previewSkyAt(double hour);

class WorldPreview : public qvView {
public:
    // The hour the preview starts at and the real minutes a game day lasts.
    static constexpr double kStartHour = 9.0;
    static constexpr double kDayMinutes = 12.0;

    // Over the whole of the base view. Loads the terrain when its three
    // height files are there and starts the weather clock.
    explicit WorldPreview(qvView* base);
    ~WorldPreview() override;

    // One frame: the clock, the weather, the flight, then the sky and the
    // terrain drawn through the view's render context.
    void execute() override;
    // Arrow keys down and up steer the flight; 1 when the key was one.
    int filterEvent(const InputEvent& event) override;
    void setMode(int width, int height, int depth, uint32_t displayFlags) override;
    // With full statistics: the hour, the terrain's triangles and the far
    // plane, one line above `y`; the line above it.
    int drawStatistics(qvView* baseView, int y) override;

    // The world's terrain, or null when its height files are missing.
    Terrain* terrain() const;
    const PreviewFlight& flight() const { return *flight_; }
    // The hour shown and its sky.
    double hour() const { return hour_; }
    const PreviewSky& sky() const { return sky_; }
    // The context of the last frame drawn (null before one, or in a view
    // whose surface is not the renderer's).
    const RenderContext* context() const { return context_.get(); }

private:
    void drawScene();

    double hour_ = kStartHour;
    PreviewSky sky_;
    std::unique_ptr<PreviewFlight> flight_;
    std::unique_ptr<RenderContext> context_;
    MaterialRecord ground_[3];
    double lastTime_ = -1;
    bool keyLeft_ = false, keyRight_ = false, keyUp_ = false, keyDown_ = false;
    uint32_t savedRenderFlags_ = 0;
};
