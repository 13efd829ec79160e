// The session's sky, weather and glass settings: which background and
// weather preset a world module shows, how the drops on the glass are
// drawn, the sky mirror's picture by the daylight, the road reflection of a
// loaded module, the splash sound of a vehicle in water.
#pragma once

#include <cstdint>

class qvModule;

// The background and weather of a world module: "tr", "aa" and "db" are
// mountains (preset 5 for "db", 6 for the others), "da" and "ab" show the
// main background with preset 7, the rest the main background with the
// preset unchanged (-1).
struct SkyRegion {
    bool mountain = false;
    int preset = -1;
};
SkyRegion skyRegionOf(const char* module);
// Puts a region into the weather: the mountain flag and the preset.
void applySkyRegion(const SkyRegion& region);

// Drops are drawn through a locked surface (mode 1) only on a device that
// can, with texture state 3 or 4 and both graphics details above 90.
int glassDrawModeFor(bool directGlass, int textureState, int detail1, int detail2);

// The child of "skyMirrorKey" shown at a daylight level (0 to 1) among
// `children`: the whole part of level × children, kept below the count.
int skyMirrorChild(double daylight, int children);

// Every material of the module whose name begins with "mat_refl_road" gets
// the reflect flag and the reflection 0.65; the number changed.
int enableRoadReflection(qvModule& module);
constexpr double kRoadReflection = 0.65;

// The splash of a vehicle in water: with both contact bits 0x1 and 0x2 and
// a speed above 5 the volume moves 5 percent toward speed × 0.05; the
// volume to play then, or a negative value when nothing plays.
class SplashVolume {
public:
    double step(double speed, uint32_t contactFlags);
    double volume() const { return volume_; }
    void reset() { volume_ = 0; }

private:
    double volume_ = 0;
};
