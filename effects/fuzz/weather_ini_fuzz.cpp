// The reader of ".\weather.ini" over arbitrary file contents, and the preset
// values and blends over whatever it read: never a crash, and every switch
// word holds only the three switch bits.
#include <cstddef>
#include <cstdint>

#include "effects/weather_blend.h"
#include "effects/weather_presets.h"
#include "testkit/temp_dir.h"

namespace {

// Every input is read from the same file in a folder of its own.
testkit::TempDir& folder() {
    static testkit::TempDir dir(testkit::TempDir::Enter::Yes);
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    folder().write("weather.ini", data, size);
    if (readWeatherIni(kWeatherIniFile) != kWeatherPresets) __builtin_trap();
    for (uint32_t s : weatherPresets.switches) {
        if (s & ~(kWeatherRain | kWeatherSun | kWeatherThunder)) __builtin_trap();
    }
    weatherBlend = {0, 1, 5, 7, 0.5, 0.5};
    for (double hour : {0.0, 6.0, 14.0, 22.5}) {
        const double d = hour / 24;
        for (int family = 0; family < kWeatherColourFamilies; ++family)
            blendedColour(family, hour / 12 - 0.5, d, 0.7, 0);
        for (int family = 0; family < kWeatherNumberFamilies; ++family) blendedNumber(family, d, 0.3);
    }
    return 0;
}
