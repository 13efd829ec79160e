// Wear, repair and upgrades of one vehicle system.
#include "physics/tech_system.h"

#include <cmath>
#include <cstdio>

#include "physics/fatal_report.h"

namespace {

float clampState(float s) {
    if (std::isnan(s)) return 0.0f;
    if (s < 0.0f) return 0.0f;
    if (s > 1.0f) return 1.0f;
    return s;
}

}  // namespace

void TechSystem::init() {
    for (int i = 0; i < kLevels; ++i) {
        wornValue[i] = 0.0f;
        freshValue[i] = 1.0f;
        wearRate[i] = 1.0f;
    }
    level = 0;
    levelCount = 0;
    upgradeMode = 0;
    stateValue = 1.0f;
}

void TechSystem::setLevel(int lvl, float worn, float fresh, float lifetime) {
    if (lvl < 0 || lvl >= kLevels || lvl > levelCount) return;
    if (lvl == levelCount) ++levelCount;
    wornValue[lvl] = worn;
    freshValue[lvl] = fresh;
    wearRate[lvl] = lifetime == 0.0f ? 0.0f : 1.0f / lifetime;
}

void TechSystem::set_upgrade(int lvl) {
    if (lvl < 0 || lvl >= kLevels || lvl > levelCount) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "TechSystem::set_upgrade  new upgrade=%d, when upgrade total number =%d", lvl,
                      levelCount);
        fatalDynamicError(text);
    }
    if (lvl == level) return;
    switch (upgradeMode) {
        case 0:
            stateValue = 1.0f;
            break;
        case 1:
            stateValue = 0.0f;
            break;
        case 2:
            if (freshValue[lvl] != wornValue[lvl]) {
                float v = value();
                float s = (v - wornValue[lvl]) / (freshValue[lvl] - wornValue[lvl]);
                if (s > 1.0f) s = 1.0f;
                if (s < 0.0f) s = 0.0f;
                stateValue = s;
            }
            break;
        default:
            break;
    }
    level = lvl;
}

void TechSystem::setValue(float x) {
    float worn = wornValue[level];
    float fresh = freshValue[level];
    if (worn == fresh) {
        stateValue = 1.0f;
        return;
    }
    float lo = worn < fresh ? worn : fresh;
    float hi = worn < fresh ? fresh : worn;
    if (x < lo) x = lo;
    if (x > hi) x = hi;
    stateValue = (x - worn) / (fresh - worn);
}

void TechSystem::setState(float s) {
    stateValue = clampState(s);
}

void TechSystem::wear(float x) {
    stateValue = clampState(stateValue - x * wearRate[level]);
}

void TechSystem::setAge(float x) {
    stateValue = clampState(1.0f - x * wearRate[level]);
}
