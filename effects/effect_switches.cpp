// The effect switches and their thresholds.
#include "effects/effect_switches.h"

#include <algorithm>

#include "effects/effects_link.h"

// Turns the two percent settings into the switches and levels the effects read. applyEffectLevels
// asks the link for the settings and replaces this whole struct with what effectLevelsFor
// computes, so no value from earlier settings survives. effectLevelsFor itself changes no shared
// state; it walks the threshold table.
EffectSwitches effectSwitches;

namespace {

struct Threshold {
    // A switch with no row in the table stays 0.
    float EffectSwitches::*member;
    double graphics;  // on when G is above this
    double detail;    // and D above this
};

// Compared in double: 50 × 0.01 is then exactly the threshold 0.5 and so
// not above it, while 51 × 0.01 is.
constexpr Threshold kThresholds[] = {
    {&EffectSwitches::sparksSwitch, 0, 0},         {&EffectSwitches::sparks2Switch, 0, 0},
    {&EffectSwitches::carPartsSwitch, 0, 0},       {&EffectSwitches::vapourSwitch, 0, 0.2},
    {&EffectSwitches::dustSwitch, 0.2, 0.8},       {&EffectSwitches::windDustSwitch, 0.2, 0.8},
    {&EffectSwitches::windLeavesSwitch, 0.2, 0.8}, {&EffectSwitches::vapourTrailSwitch, 0.2, 0.5},
    {&EffectSwitches::fireBurstSwitch, 0.2, 0.5},  {&EffectSwitches::dropsSwitch, 0.5, 0.2},
    {&EffectSwitches::rainSwitch, 0.5, 0.5},       {&EffectSwitches::snowSwitch, 0.5, 0.5},
    {&EffectSwitches::lampSwitch, 0.5, 0.5},       {&EffectSwitches::reflectionSwitch, 0.5, 0.5},
};

constexpr int kSettingMax = 100;
constexpr double kPercent = 0.01;

}  // namespace

EffectSwitches effectLevelsFor(int grf, int dtl) {
    const double g = std::clamp(grf, 0, kSettingMax) * kPercent;
    const double d = std::clamp(dtl, 0, kSettingMax) * kPercent;
    EffectSwitches s;
    // At 60 and 60 rain (0.5, 0.5) is on and dust (0.2, 0.8) is off. As the comparison is strict,
    // a setting of 0 turns off even the rows with thresholds 0.
    for (const Threshold& t : kThresholds) s.*t.member = g > t.graphics && d > t.detail ? 1.0f : 0.0f;
    s.burningLevel = s.blastLevel = s.blastFireLevel = s.fireLevel = static_cast<float>(g);
    s.shadowDetail = static_cast<float>(d);
    return s;
}

void applyEffectLevels() {
    const EffectSettings settings = effectsLink().gameSettings();
    effectSwitches = effectLevelsFor(settings.grf, settings.dtl);
}
