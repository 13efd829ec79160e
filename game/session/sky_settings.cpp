/*
 * Maps a module name to its background and weather preset, and chooses the drop drawing mode and
 * the sky mirror's picture. It also writes into shared data: applySkyRegion changes the global
 * weather region, and enableRoadReflection edits the module's materials in place.
 */
#include "game/session/sky_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/weather_blend.h"
#include "effects/weather_region.h"
#include "render/material.h"
#include "render/world_module.h"

namespace {

constexpr const char* kRoadReflectPrefix = "mat_refl_road";
// Must equal the length of the prefix above, so that strncmp matches on the beginning of a name
// alone.
constexpr size_t kRoadReflectPrefixLength = 13;

bool named(const char* module, const char* name) {
    return module && std::strcmp(module, name) == 0;
}

}  // namespace

SkyRegion skyRegionOf(const char* module) {
    if (named(module, "tr") || named(module, "aa") || named(module, "db"))
        return {true, named(module, "db") ? 5 : 6};
    if (named(module, "da") || named(module, "ab")) return {false, 7};
    return {false, -1};
}

void applySkyRegion(const SkyRegion& region) {
    weatherRegion().mountain = region.mountain ? 1 : 0;
    if (region.preset >= 0) setWeatherState(region.preset, static_cast<float>(weatherBlend.regionBlend));
}

int glassDrawModeFor(bool directGlass, int textureState, int detail1, int detail2) {
    return directGlass && textureState >= 3 && detail1 > 90 && detail2 > 90 ? 1 : 0;
}

int skyMirrorChild(double daylight, int children) {
    // A NaN or infinite level has no defined conversion to int, so it is refused before the cast.
    if (children <= 0 || !std::isfinite(daylight)) return 0;
    // With 8 children, 0.5 shows child 4; 1.0 would give 8 and is held at 7.
    return std::clamp(static_cast<int>(daylight * children), 0, children - 1);
}

int enableRoadReflection(qvModule& module) {
    int changed = 0;
    MaterialRecord* materials = module.materials();
    for (int i = 0; i < module.materialCount(); ++i) {
        MaterialRecord& m = materials[i];
        if (std::strncmp(m.name, kRoadReflectPrefix, kRoadReflectPrefixLength) != 0) continue;
        m.flags |= kMaterialReflect;
        m.reflection = static_cast<float>(kRoadReflection);
        ++changed;
    }
    return changed;
}

double SplashVolume::step(double speed, uint32_t contactFlags) {
    // Written as a negation so that a NaN speed is refused too. The stored volume stays, and the
    // next splash goes on from it.
    if ((contactFlags & 0x3) != 0x3 || !(speed > 5)) return -1;
    // From silence at speed 20 the volume is 0.05, then 0.0975, nearing 1.
    volume_ = speed * 0.05 * 0.05 + 0.95 * volume_;
    return volume_;
}
