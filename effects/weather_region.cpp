/*
 * The whole process shares one record, built on first use; a reset overwrites it in place, so held
 * references stay valid.
 */
#include "effects/weather_region.h"

#include "effects/weather_blend.h"

WeatherRegion& weatherRegion() {
    static WeatherRegion region;
    return region;
}

void resetWeatherRegion() {
    weatherRegion() = WeatherRegion{};
}

int currentWeatherPreset() {
    return weatherBlend.regionTo;
}

void setEmitterContext(double value) {
    weatherRegion().emitterValue = static_cast<float>(value);
}
