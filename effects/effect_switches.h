// The effect switches: the two graphics settings (graphics level grf and
// detail level dtl, percent) turned into one 0/1 switch per effect family
// and a few plain levels, recomputed when a room is loaded or entered and
// read by every effect. A switch counts as on above 0.5.
#pragma once

struct EffectSwitches {
    float sparksSwitch = 0;
    float sparks2Switch = 0;
    float carPartsSwitch = 0;
    float vapourSwitch = 0;
    float dustSwitch = 0;
    float windDustSwitch = 0;
    float windLeavesSwitch = 0;
    float vapourTrailSwitch = 0;
    float fireBurstSwitch = 0;
    float dropsSwitch = 0;
    float rainSwitch = 0;
    float snowSwitch = 0;
    float lampSwitch = 0;
    float reflectionSwitch = 0;
    // Copies of the graphics level G.
    float burningLevel = 0;
    float blastLevel = 0;
    float blastFireLevel = 0;
    float fireLevel = 0;
    // A copy of the detail level D.
    float shadowDetail = 0;
};

// The switches of the current room.
extern EffectSwitches effectSwitches;

inline bool switchOn(float value) {
    return value > 0.5f;
}

// The switches for the settings: G = grf × 0.01 and D = dtl × 0.01, each
// switch on when G and D lie strictly above its two thresholds. Settings
// outside 0 … 100 (a hand-edited settings file) are held to 0 … 100.
EffectSwitches effectLevelsFor(int grf, int dtl);
// Recomputes `effectSwitches` from the settings the game gives.
void applyEffectLevels();
