// The weather blend state and the mixing of the presets.
#include "effects/weather_blend.h"

#include "engine/warning_log.h"

// Holds the one blend state its users share and turns it into mixed colours and numbers. Each
// query hands a per-preset lookup to one mixing template, which reads the state at that moment, so
// a change made by the setters shows in the next query.
WeatherBlend weatherBlend;

namespace {

constexpr double kNoWeight = 0.01;
constexpr double kFullWeight = 0.99;
constexpr double kSwitchToCycle = 0.95;

double snap(double factor) {
    if (factor < kNoWeight) return 0;
    if (factor >= kFullWeight) return 1;
    return factor;
}

// (1 − t)·a + t·b over the presets, each evaluated only when it weighs.
template <class Value, class Get>
Value mixPresets(Get get) {
    // Both factors are snapped first, so near an end only one preset of a pair is evaluated. With
    // cycleBlend 0.995 and regionBlend 0.5, only regionTo and cycleTo are looked up, and their
    // values are averaged.
    const double cb = snap(weatherBlend.cycleBlend);
    const double rb = snap(weatherBlend.regionBlend);
    auto side = [&](int from, int to) {
        if (cb == 0) return get(from);
        if (cb == 1) return get(to);
        return mixValues(get(from), get(to), cb);
    };
    if (rb == 0) return side(weatherBlend.regionFrom, weatherBlend.regionTo);
    if (rb == 1) return side(weatherBlend.cycleFrom, weatherBlend.cycleTo);
    return mixValues(side(weatherBlend.regionFrom, weatherBlend.regionTo),
                     side(weatherBlend.cycleFrom, weatherBlend.cycleTo), rb);
}

}  // namespace

void resetWeatherBlend() {
    weatherBlend = WeatherBlend{};
}

bool setWeatherState(int preset, float blend) {
    if (preset < 0 || preset >= kWeatherPresets) {
        warning("weather preset out of range", preset);
        return false;
    }
    // With both ends on the same preset, cycleBlend no longer moves this side. The daily side
    // keeps its presets.
    weatherBlend.regionFrom = weatherBlend.regionTo = preset;
    weatherBlend.regionBlend = blend;
    return true;
}

int switchingPreset() {
    return weatherBlend.regionBlend > kSwitchToCycle ? weatherBlend.cycleTo : weatherBlend.regionTo;
}

WeatherColour blendedColour(int family, double sunHeight, double dayFraction, double badness, int mode) {
    return mixPresets<WeatherColour>(
        [&](int preset) { return presetValue(family, preset, sunHeight, dayFraction, badness, mode); });
}

double blendedNumber(int family, double dayFraction, double badness) {
    return mixPresets<double>([&](int preset) { return presetValue(family, preset, dayFraction, badness); });
}
