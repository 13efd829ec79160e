// Damage channels of a physical vehicle and its state vector.
#include "physics/damage_channel.h"

#include "physics/tech_system.h"

namespace {

// Starts from a default DamageChannel, so level and value return to 0 even if the channel carried
// damage.
void setChannel(DamageChannel& c, int maxLevel, int minLevel, float sensitivity) {
    c = DamageChannel();
    c.maxLevel = maxLevel;
    c.minLevel = minLevel;
    c.sensitivity = sensitivity;
}

float atMost(float v, float limit) {
    return v < limit ? v : limit;
}

}  // namespace

void initDamageChannels(DamageChannel damage[MAX_CARV_DAMAGE]) {
    setChannel(damage[DC_ENGINE], 3, 0, 1.0f / 60.0f);
    setChannel(damage[DC_GEAR_BOX], 2, 0, 1.0f / 90.0f);
    setChannel(damage[DC_STEERING], 3, -3, 1.0f / 60.0f);
    for (int i = 0; i < MAX_W; ++i) {
        setChannel(damage[DC_RIM + i], 3, 0, 0.05f);
        setChannel(damage[DC_WHEEL + i], 2, -2, 1.0f / 60.0f);
        setChannel(damage[DC_TYRE + i], 1, 0, 1.0f / 60.0f);
    }
}

void wheelDamage(DamageChannel damage[MAX_CARV_DAMAGE], int wheel, float a) {
    // An index past the wheels would land in the next group: DC_RIM + 8 is 11, the first DC_WHEEL
    // entry.
    if (wheel < 0 || wheel >= MAX_W) return;
    DamageChannel& rim = damage[DC_RIM + wheel];
    rim.value = atMost(rim.value + a * rim.sensitivity, 1.0f);
    rim.updateLevel();
    // The second channel grows away from 0 on the side it already leans to.
    DamageChannel& side = damage[DC_WHEEL + wheel];
    // Level 0 counts as the negative side, so a new channel goes down: a = 45 gives -0.75, and 2 *
    // -0.75 truncates to level -1.
    float v = side.value + a * side.sensitivity * (side.level <= 0 ? -1.0f : 1.0f);
    side.value = v < -1.0f ? -1.0f : atMost(v, 1.0f);
    side.updateLevel();
    DamageChannel& tyre = damage[DC_TYRE + wheel];
    // With maxLevel 1 the level stays 0 until the value reaches the cap, since 0.9 truncates to 0.
    tyre.value = atMost(tyre.value + a * tyre.sensitivity, 1.0f);
    tyre.updateLevel();
}

int clearDamageValues(float values[MAX_CARV_DAMAGE]) {
    for (int i = 0; i < MAX_CARV_DAMAGE; ++i) values[i] = 0.0f;
    return MAX_CARV_DAMAGE;
}

int _Car_V_reset_state(float state[kCarStateSize]) {
    clearDamageValues(state);
    state[MAX_CARV_DAMAGE] = 0.0f;  // odometer
    // kCarStateSize leaves room for seven entries after the odometer, so MAX_CARV_TECHSYS must not
    // exceed 7.
    for (int i = 0; i < MAX_CARV_TECHSYS; ++i) state[MAX_CARV_DAMAGE + 1 + i] = 1.0f;
    return kCarStateSize;
}
