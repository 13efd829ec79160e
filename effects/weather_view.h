// What the weather task and its sky and glass tasks need of the room view
// beyond the system view's clock, tasks and camera: the view parameters they
// write, the colour tables and road materials of the modules, the nodes the
// thunder hangs its flashes under, the camera's extents, the view's option
// flags and depth, and the last frame shown. The game's room answers every
// question (a new one breaks its build until it does); tests derive from
// the recording view (testkit/recording_weather_view.h).
#pragma once

#include <cstdint>
#include <vector>

class Palette;
class Texture;
class qvModule;
class qvNode;
struct MaterialRecord;

// The view parameters the weather sets every frame.
struct WeatherViewParams {
    double fogEnd = 0;
    double fogStart = 0;
    double farPlane = 0;
    double light[3] = {0, 0, 0};  // ambient red, green, blue
    int fogLevels = 8;            // the fog colour's palette entry
    int background = 0;           // the background selector
};

// A frame as 0x00RRGGBB pixels, top row first.
struct FramePixels {
    int width = 0;
    int height = 0;
    const uint32_t* pixels = nullptr;
};

// The room view's option flag that keeps the lightning flash from lighting
// up the fog.
constexpr uint32_t kViewNoFlashFog = 0x40;

class WeatherView {
public:
    virtual ~WeatherView() = default;

    virtual void setViewParams(const WeatherViewParams& params) = 0;
    // The first colour table of the world's first module (the fog colour is
    // its entry 8); null when there is none.
    virtual Palette* fogPalette() = 0;
    // The colour table of the world's drawing surface (entry 4 is the road
    // wetness grey).
    virtual Palette* surfacePalette() = 0;

    // The world's modules in list order: their six road material slots
    // ("mat_road", "mat_road0" … "mat_road4"; null where unnamed) and their
    // material tables.
    virtual int moduleCount() = 0;
    virtual MaterialRecord* roadMaterial(int module, int slot) = 0;
    virtual int materialCount(int module) = 0;
    virtual MaterialRecord* material(int module, int index) = 0;
    // Texture `index` of a module's texture table, or null.
    virtual Texture* moduleTexture(qvModule* module, int index) = 0;
    // Whether a background module load is waiting to be finished.
    virtual bool moduleLoadPending() = 0;
    // Whether the device offers both the blend-factor-alpha and the
    // blend-current-alpha texture operations (road reflections by the
    // reflect value); the display device's capabilities by default.
    virtual bool blendAlphaOperations();

    // "Background_object", the scene root drawn in the scene pass, or null.
    virtual qvNode* backgroundNode() = 0;
    // The room node the camera is in, or null.
    virtual qvNode* cameraRoom() = 0;
    // The camera's horizontal and vertical view extents (its pyramid at
    // distance 1); false when there is no camera.
    virtual bool cameraExtents(float& horizontal, float& vertical) = 0;
    virtual uint32_t optionFlags() = 0;
    // Bytes per pixel of the view.
    virtual int bytesPerPixel() = 0;

    // The last frame shown, read back from the display: the 3-D device's
    // target, else the locked 16-bit back buffer. False when neither can be
    // read; the pixels stay valid until the next call.
    virtual bool readLastFrame(FramePixels& frame);

private:
    std::vector<uint32_t> frame_;
};
