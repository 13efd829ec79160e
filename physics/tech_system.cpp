// Wear, repair and upgrades of one vehicle system.
#include "physics/tech_system.h"

#include <cmath>
#include <cstdio>

#include "physics/car_tech.h"
#include "physics/fatal_report.h"

namespace {

// NaN is tested first because both range comparisons are false for it and it would pass through
// unchanged.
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
    // Levels are added in order: a call may redefine a known level or append the next one, but not
    // skip ahead.
    if (lvl < 0 || lvl >= kLevels || lvl > levelCount) return;
    if (lvl == levelCount) ++levelCount;
    wornValue[lvl] = worn;
    freshValue[lvl] = fresh;
    // Stored as a rate so that wear needs one multiplication; a lifetime of 0 gives rate 0 instead
    // of a division by zero.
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
            // Equal ends would divide by zero, so the state then stays as it is. Otherwise 50 left
            // in a tank of 100 becomes state 0.25 in a tank of 200.
            if (freshValue[lvl] != wornValue[lvl]) {
                // value() still reads the old level here, which is why `level` is assigned only
                // after the switch.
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
    // With a single possible value no state can be worked out from x, so the system counts as new.
    if (worn == fresh) {
        stateValue = 1.0f;
        return;
    }
    // The worn value may be the larger one, so the ends are sorted for the clamp; the division
    // below works in either direction.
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
    // x is in the unit of the lifetime: with a lifetime of 60, x = 15 takes 0.25 off the state.
    stateValue = clampState(stateValue - x * wearRate[level]);
}

// Sets the state from the total use since new, whatever it was before, while wear() subtracts from
// the present state.
void TechSystem::setAge(float x) {
    stateValue = clampState(1.0f - x * wearRate[level]);
}

void setupVehicleTechSystems(TechSystem tech[MAX_CARV_TECHSYS], const _Car_V_STR& rec) {
    // init() has to come first: setLevel() compares against levelCount, which must start at 0.
    for (int i = 0; i < MAX_CARV_TECHSYS; ++i) tech[i].init();
    const float torque = rec.maxRotMomentum;
    const float tank = rec.tank;
    const float endurance = rec.fuelTime;  // seconds of full throttle at maximum power
    const float drag = rec.engineFriction;

    tech[TS_ENGINE].setLevel(0, 0.15f * torque, torque, 1.0f);
    tech[TS_ENGINE].setLevel(1, 0.25f * torque, 1.4f * torque, 1.0f);
    tech[TS_ENGINE].upgradeMode = 3;  // an upgrade keeps the engine's condition
    tech[TS_FUEL].setLevel(0, 0.0f, tank, endurance);
    // Tank and endurance double together, so the same wear uses up the same amount of fuel at both
    // levels.
    tech[TS_FUEL].setLevel(1, 0.0f, 2.0f * tank, 2.0f * endurance);
    tech[TS_FUEL].upgradeMode = 2;  // a bigger tank keeps the fuel in it
    tech[TS_TYRES].setLevel(0, 0.6f, 1.0f, 30000.0f);
    tech[TS_TYRES].setLevel(1, 0.8f, 1.0f, 60000.0f);
    tech[TS_TYRES].setLevel(2, 0.8f, 1.0f, 60000.0f);
    tech[TS_BRAKES].setLevel(0, 0.1f, 1.0f, 60.0f);
    tech[TS_BRAKES].setLevel(1, 0.5f, 1.0f, 120.0f);
    tech[TS_BRAKE_RESERVE].setLevel(0, 0.0f, 1.0f, 10.0f);
    tech[TS_BRAKE_RESERVE].setLevel(1, 0.0f, 1.0f, 20.0f);
    tech[TS_FUEL_ECONOMY].setLevel(0, 1.0f, 1.0f, 1.0f);
    // Worn and fresh are equal, so the value is 0.8 in any state.
    tech[TS_FUEL_ECONOMY].setLevel(1, 0.8f, 0.8f, 1.0f);
    tech[TS_ENGINE_BRAKE].setLevel(0, 0.0f, 0.0f, 0.0f);
    tech[TS_ENGINE_BRAKE].setLevel(1, 0.25f * drag, 2.0f * drag, 0.0f);
}
