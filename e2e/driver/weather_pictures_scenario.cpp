// The weather and the time of day a person sees: a new single game from the
// menu with the hour and the weather the run's settings chose ([EFFECTS]
// `timestart` and the single game page's weather slider `weats`), a few
// seconds of it, then the cab view and the outside view behind the truck
// saved into the run's gallery. What the pictures and the weather show is
// written as one line the test compares between runs:
//   e2e: weather: hour=<h> bad=<level> light=<scene light> wet=<road>
//        rain=<0|1> drops=<drop texels> cab=<brightness> outside=<brightness>
//        glow=<pixels of the street lamp's burning head>
//        twins=<the most street lamp halos a frame drew as twins>
#include <cstdint>
#include <cstdio>
#include <string>

#include "e2e/driver/land_checks.h"
#include "e2e/driver/scenarios.h"
#include "e2e/driver/screen_picture.h"
#include "effects/sort_node.h"
#include "effects/weather.h"
#include "effects/wipers.h"
#include "game/session/session_sky.h"
#include "game/wiring/session_wiring.h"
#include "platform/window_messages.h"
#include "render/surface.h"
#include "testkit/street_lamp_glows.h"

namespace e2e {

namespace {

// Enough frames (of 40 ms) for the weather to blend and the drops to
// gather on the glass, and for a view to settle after its key.
constexpr int kWeatherFrames = 40;
constexpr int kSettleFrames = 10;
// The picture's world part: below the top panels, above the lower ones.
const Area kWorldRegion{0.0, 0.08, 1.0, 0.85};
// Where the street lamp beside town AA's loading point stands in the view
// behind the truck at the start: its head above the truck's roof, on the
// right.
const Area kLampArea{0.45, 0.2, 0.9, 0.55};

// The pixels of a burning lamp's head in the area.
int glowPixels(const Picture& p, const Area& area) {
    int n = 0;
    const int x0 = static_cast<int>(area.left * p.width), x1 = static_cast<int>(area.right * p.width);
    const int y0 = static_cast<int>(area.top * p.height), y1 = static_cast<int>(area.bottom * p.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += litLampPixel(p.at(x, y));
    return n;
}

// The texels of the front glass's drop layer that hold a drop.
int dropTexels() {
    SessionWipers* wipers = sessionWipers();
    if (!wipers || !wipers->dropLayer || !wipers->dropLayer->hasPixels()) return -1;
    Surface& layer = *wipers->dropLayer;
    int n = 0;
    for (int y = layer.clipTop(); y < layer.height(); ++y)
        for (int x = layer.clipLeft(); x < layer.width(); ++x) {
            const uint8_t* texel = layer.at(x, y);
            bool set = false;
            for (int i = 0; i < layer.bytesPerPixel(); ++i) set = set || texel[i] != 0;
            n += set;
        }
    return n;
}

// The twins the collector has handed to the street lamps' glow switches:
// a twin keeps the switch it last stood for, so the count is the most
// lamp halos any frame so far drew.
int lampTwins() {
    TwinsCollector0* collector = twinsCollector();
    if (!collector) return -1;
    const std::string prefix = testkit::kStreetLampGlowPrefix;
    int n = 0;
    for (int i = 0; i < TwinsCollector0::kTwins; ++i) {
        const qvNode* shown = collector->twin(i).switchNode;
        const char* name = shown ? shown->getName() : nullptr;
        n += name && std::string(name).rfind(prefix, 0) == 0;
    }
    return n;
}

Picture moment(GameDriver& driver, Gallery& gallery, const std::string& name, const std::string& caption) {
    Picture picture = gallery.take(name, caption);
    driver.check(!picture.empty(), "no picture of the device at " + name);
    return picture;
}

}  // namespace

int weatherPicturesScenario(GameDriver& driver, const ScenarioArgs& args) {
    // Each run of a test keeps its pictures in a folder of its own beside
    // the test's.
    const std::string name = args.text("name", "weather");
    Gallery gallery(args.text("pictures") + "-" + name);
    startNewSingleGame(driver);
    driver.frames(kWeatherFrames);
    const weatherandtime* weather = currentWeather();
    driver.check(weather != nullptr, "the world has no weather");

    const Picture cab = moment(driver, gallery, name + "-cab", "The cab view, " + name);
    const int drops = dropTexels();
    driver.press('V');
    driver.frames(kSettleFrames);
    const Picture outside = moment(driver, gallery, name + "-outside", "Behind the truck, " + name);

    weather = currentWeather();
    driver.check(weather != nullptr, "the weather ended with the view's key");
    char line[320];
    std::snprintf(line, sizeof line,
                  "weather: hour=%.2f bad=%.3f light=%.3f wet=%.3f rain=%d drops=%d cab=%.1f outside=%.1f "
                  "glow=%d twins=%d at frame %ld after",
                  weather->hour, weather->badWeather, static_cast<double>(weather->sceneLight),
                  static_cast<double>(weather->roadWetness),
                  weather->glassDrops && (weather->glassDrops->glassFlags & kGlassRaining) ? 1 : 0, drops,
                  meanBrightness(cab, kWorldRegion), meanBrightness(outside, kWorldRegion),
                  glowPixels(outside, kLampArea), lampTwins(), driver.frameCount());
    noteTime(line);

    driver.altF4();
    return driver.finish(kQuitFrames);
}

}  // namespace e2e
