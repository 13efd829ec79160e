// The world preview: the terrain under the weather's sky, seen from a slow
// flight. It stands in until the game's screens and system view exist.
#include "game/world_preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "effects/weather_blend.h"
#include "engine/display_device.h"
#include "engine/game_clock.h"
#include "engine/sys_appl.h"
#include "platform/fs.h"
#include "platform/gfx.h"
#include "platform/window_messages.h"
#include "render/light_source.h"
#include "render/palette.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "terrain/terrain_render_target.h"
#include "terrain/terrain_world.h"

namespace {

// Palette entries the preview writes its colours into, far above the grey
// ramp's basic colours that the 2-D overlay draws with.
constexpr int kFogEntry = 250;
constexpr int kLowlandEntry = 251;
constexpr int kMiddleEntry = 252;
constexpr int kUplandEntry = 253;

// The ground's own colours (red, green, blue): meadow below the terrain's
// upper height, heath above.
constexpr int kLowland[3] = {92, 150, 60};
constexpr int kUpland[3] = {132, 146, 82};

// The view's pyramid at distance 1, as the program's own cameras have.
constexpr float kPyramidX = 1.0f;
constexpr float kPyramidY = 0.75f;
constexpr double kNearPlane = 1.0;

// The statistics line's colour and height, as the frame's own lines.
constexpr int kStatisticsColour = 7;
constexpr int kStatisticsLine = 10;

// Seconds between the frames' clock readings, bounded: a slow first frame
// or a pause is not flown through in one jump.
constexpr double kLongestFrame = 0.25;

// A lamp too dark to light anything is left out.
constexpr float kLampOnLevel = 0.01f;

// The presets' day: its curve starts at 02:00; the sun stands highest
// (curve 1.5) at 14:00 and its elevation is the curve × 36°.
constexpr double kTwoPi = 6.283185307179586;
constexpr double kCurveStart = 2.0;
constexpr double kElevationPerCurve = 0.6283185307179586;

bool heightFilesPresent() {
    for (int k = 0; k < kTerrainFileCount; ++k) {
        const std::string path = "ENV\\terrain" + std::to_string(k) + ".raw";
        if (!platform::fileExists(path)) return false;
    }
    return true;
}

uint8_t colourByte(float component) {
    return static_cast<uint8_t>(std::lround(std::clamp(component, 0.0f, 1.0f) * 255.0f));
}

LightSource directionalLight(const qvVector& towardsLight, const WeatherColour& colour) {
    LightSource light;
    light.kind = kLightDirectional;
    light.direction = -towardsLight;  // the way the light travels
    light.red = colour.r;
    light.green = colour.g;
    light.blue = colour.b;
    return light;
}

bool lampOn(const WeatherColour& colour) {
    return colour.r + colour.g + colour.b >= kLampOnLevel;
}

}  // namespace

PreviewSky previewSkyAt(double hour) {
    if (!std::isfinite(hour)) hour = WorldPreview::kStartHour;
    double curve = std::fmod(hour - kCurveStart, 24.0);
    if (curve < 0) curve += 24.0;
    const double day = curve / 24.0;
    const double sunHeight = std::sin(day * kTwoPi - kTwoPi / 4) + 0.5;
    constexpr double kFine = 0;
    PreviewSky sky;
    sky.fog = blendedColour(kWeatherFog, sunHeight, day, kFine, 0);
    sky.ambient = blendedColour(kWeatherAmbient, sunHeight, day, kFine, 0);
    sky.sun = blendedColour(kWeatherSunLamp, sunHeight, day, kFine, 1);
    sky.moon = blendedColour(kWeatherMoonLamp, sunHeight, day, kFine, 0);
    const double azimuth = -kTwoPi * day, elevation = sunHeight * kElevationPerCurve;
    sky.towardsSun = qvVector(static_cast<float>(std::cos(elevation) * std::cos(azimuth)),
                              static_cast<float>(std::cos(elevation) * std::sin(azimuth)),
                              static_cast<float>(std::sin(elevation)));
    sky.fogStart = blendedNumber(kWeatherFogStart, day, kFine);
    sky.fogEnd = blendedNumber(kWeatherFogEnd, day, kFine);
    sky.farPlane = blendedNumber(kWeatherFarPlane, day, kFine) * sky.fogEnd;
    return sky;
}

WorldPreview::WorldPreview(qvView* base) : qvView(base, 0, 0, 0, 0, base->surface()->flags()) {
    if (heightFilesPresent()) {
        startTerrainWorld(false);
        const int colours[3] = {kLowlandEntry, kMiddleEntry, kUplandEntry};
        const char* names[3] = {"ter000", "ter050", "ter100"};
        MaterialRecord* materials[3];
        for (int k = 0; k < 3; ++k) {
            std::snprintf(ground_[k].name, sizeof ground_[k].name, "%s", names[k]);
            ground_[k].colourIndex = colours[k];
            materials[k] = &ground_[k];
        }
        gameTerrain()->setMaterials(materials, 3);
    }
    flight_ = std::make_unique<PreviewFlight>(gameTerrain());
    if (Terrain* t = gameTerrain()) {
        const qvMatrix p = flight_->placement();
        t->initView(p.row[3], p.row[1], p.row[2]);
    }

    // A missing file gives the presets' defaults.
    readWeatherIni(kWeatherIniFile);
    resetWeatherBlend();
    sky_ = previewSkyAt(hour_);

    savedRenderFlags_ = globalRenderFlags;
    globalRenderFlags |= kRenderZBuffer | kRenderFog;
}

WorldPreview::~WorldPreview() {
    context_.reset();
    forgetRememberedMaterial();
    globalRenderFlags = savedRenderFlags_;
    endTerrainWorld();
}

Terrain* WorldPreview::terrain() const {
    return gameTerrain();
}

void WorldPreview::setMode(int width, int height, int depth, uint32_t displayFlags) {
    qvView::setMode(width, height, depth, displayFlags);
    // The context draws into one surface for its life.
    context_.reset();
}

int WorldPreview::filterEvent(const InputEvent& event) {
    const bool down = event.message == platform::kWmKeyDown;
    if (!down && event.message != platform::kWmKeyUp) return 0;
    switch (event.key) {
        case platform::kVkLeft:
            keyLeft_ = down;
            break;
        case platform::kVkRight:
            keyRight_ = down;
            break;
        case platform::kVkUp:
            keyUp_ = down;
            break;
        case platform::kVkDown:
            keyDown_ = down;
            break;
        default:
            return 0;
    }
    return 1;
}

int WorldPreview::drawStatistics(qvView* baseView, int y) {
    qvSysAppl* app = application();
    // The menu font is the renderer's Font: the renderer loads it.
    if (!baseView || !app || !app->menuFont) return y;
    const Terrain* t = gameTerrain();
    char text[96];
    std::snprintf(text, sizeof text, "preview %02d:%02d, %u terrain triangles, far %d",
                  static_cast<int>(hour_), static_cast<int>(std::fmod(hour_, 1.0) * 60),
                  t && t->core() ? static_cast<unsigned>(t->core()->forest().triangleCount()) : 0u,
                  context_ ? static_cast<int>(context_->farPlane) : 0);
    baseView->surface()->drawTextClipped(*static_cast<const Font*>(app->menuFont), 50, y,
                                         baseView->width() - 50, kStatisticsColour, text);
    return y - kStatisticsLine;
}

void WorldPreview::execute() {
    const double now = gameTime() / 1000.0;
    const double step = lastTime_ < 0 ? 0 : std::clamp(now - lastTime_, 0.0, kLongestFrame);
    lastTime_ = now;
    hour_ = std::fmod(hour_ + step * 24 / (kDayMinutes * 60), 24.0);
    sky_ = previewSkyAt(hour_);
    flight_->steer((keyRight_ ? 1 : 0) - (keyLeft_ ? 1 : 0), (keyUp_ ? 1 : 0) - (keyDown_ ? 1 : 0));
    flight_->advance(step);
    drawScene();
}

void WorldPreview::drawScene() {
    Surface* target = dynamic_cast<Surface*>(surface());
    if (!target) return;
    Palette* palette = target->palette();
    if (!context_) {
        context_ = std::make_unique<RenderContext>(target);
        if (palette) {
            palette->setEntry(kLowlandEntry, kLowland[0], kLowland[1], kLowland[2]);
            palette->setEntry(kMiddleEntry, kLowland[0], kLowland[1], kLowland[2]);
            palette->setEntry(kUplandEntry, kUpland[0], kUpland[1], kUpland[2]);
        }
    }
    RenderContext& ctx = *context_;

    // The fog's colour is also the sky's behind the hills.
    const WeatherColour& fog = sky_.fog;
    if (palette) palette->setEntry(kFogEntry, colourByte(fog.r), colourByte(fog.g), colourByte(fog.b));
    if (d3dDevice && ctx.device()) {
        const uint32_t sky = 0xFF000000u | (uint32_t{colourByte(fog.r)} << 16) |
                             (uint32_t{colourByte(fog.g)} << 8) | colourByte(fog.b);
        int left = 0, top = 0;
        target->rootOrigin(left, top);
        const platform::PixelRect whole{left, top, left + target->width(), top + target->height()};
        d3dDevice->clear(&whole, 1, platform::kGfxClearTarget | platform::kGfxClearZBuffer, sky, 1.0f);
    }

    ctx.beginFrame(-1);
    ctx.nearPlane = kNearPlane;
    const double fogEnd = sky_.fogEnd > sky_.fogStart ? sky_.fogEnd : sky_.fogStart + 1;
    ctx.farPlane = std::max(sky_.farPlane, fogEnd);
    ctx.setCamera(inverse(flight_->placement()), scaleMatrix(2 / kPyramidX, 1, 2 / kPyramidY));
    setDefaultRenderStates();
    ctx.pushMatrix(identityMatrix, 0);
    ctx.setAmbient(sky_.ambient.r, sky_.ambient.g, sky_.ambient.b);
    ctx.setFog(sky_.fogStart, fogEnd, kFogEntry);
    if (lampOn(sky_.sun)) ctx.addLight(directionalLight(sky_.towardsSun, sky_.sun));
    // The moon stands opposite the sun.
    if (lampOn(sky_.moon)) ctx.addLight(directionalLight(-sky_.towardsSun, sky_.moon));

    if (Terrain* t = gameTerrain()) {
        const qvMatrix p = flight_->placement();
        t->setView(p.row[3], p.row[1], p.row[2]);
        RenderContextTarget drawing(ctx);
        t->update(&drawing, true);
    }
    ctx.popMatrix();
    ctx.endFrame();
}
