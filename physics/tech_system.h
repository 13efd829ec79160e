// One wearing, upgradable system of a vehicle (engine, fuel tank, tyres,
// brakes...): a state between 0 (worn out, empty) and 1 (new, full) mapped
// onto a physical value per upgrade level.
#pragma once

struct TechSystem {
    static constexpr int kLevels = 3;

    float wornValue[kLevels];
    float freshValue[kLevels];
    float wearRate[kLevels];  // 1 / lifetime, 0 for a system that never wears
    float stateValue;
    int level;
    int levelCount;
    // What a level change does to the state: 0 renew, 1 empty, 2 keep the
    // absolute value, anything else keep the state.
    int upgradeMode;

    void init();
    void setLevel(int lvl, float worn, float fresh, float lifetime);
    void set_upgrade(int lvl);
    float value() const { return wornValue[level] + (freshValue[level] - wornValue[level]) * stateValue; }
    void setValue(float x);
    float newValue() const { return freshValue[level]; }
    float state() const { return stateValue; }
    void setState(float s);
    void wear(float x);
    void setAge(float x);
};

struct _Car_V_STR;

// The seven systems every physical vehicle carries, by index.
enum TechSystemIndex {
    TS_ENGINE = 0,
    TS_FUEL = 1,
    TS_TYRES = 2,
    TS_BRAKES = 3,
    TS_BRAKE_RESERVE = 4,
    TS_FUEL_ECONOMY = 5,
    TS_ENGINE_BRAKE = 6,
    MAX_CARV_TECHSYS = 7,
};

// The levels of a physical vehicle's seven systems from its tech record:
// peak torque, fuel (tank and endurance), tyres, brakes, brake reserve,
// fuel economy and engine brake; every system new.
void setupVehicleTechSystems(TechSystem tech[MAX_CARV_TECHSYS], const _Car_V_STR& rec);
