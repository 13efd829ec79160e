// The vehicle's damage table, weights, state block and own tech systems.
#include "vehicles/vehicle/vehicle_damage.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "physics/fatal_report.h"
#include "render/node.h"

namespace {

// Builds the table of body damage zones, turns each zone's signed deformation into a switch child
// to show, and weighs zone and car damage into one sum. The zone constants, the table entries, the
// weights and the start of the state block all share one zone index, so their order must agree.
// setDeformation only stores a value and its index; the model changes when applyDamageTable runs
// afterwards.
struct Zone {
    const char* name;
    int maximum;
    float factor;
};

constexpr Zone kZones[MAX_VEHDEFORMATION] = {
    {"1", 4, 0.1f}, {"FC", 3, 0.05f}, {"FR", 3, 0.1f}, {"FL", 3, 0.1f}, {"R", 1, 0.1f},
    {"L", 1, 0.1f}, {"BR", 3, 0.1f},  {"BL", 3, 0.1f}, {"BC", 1, 0.1f},
};

// The first zone weighs nothing, so it can deform visibly without adding to the damage sum.
constexpr float kZoneWeights[MAX_VEHDEFORMATION] = {0, 2, 1.5f, 1.5f, 1, 1, 1, 1, 1};
constexpr float kEngineWeight = 5;
constexpr float kGearBoxWeight = 4;
constexpr float kRimWeight = 2;
constexpr float kTyreWeight = 1;

struct OwnLevel {
    float worn, fresh, lifetime;
};

constexpr OwnLevel kOwnLevels[kVehicleOwnTechSystems][2] = {
    {{1, 1, 1}, {0.3f, 0.3f, 1}}, {{1, 1, 1}, {0.3f, 0.3f, 1}}, {{2, 1, 1}, {1, 0.2f, 1}},
    {{0, 1, 1}, {0, 1, 1}},       {{0, 0, 1}, {0, 4, 4}},       {{0, 1, 1}, {0, 1, 1}},
    {{0, 1, 1}, {0, 1, 1}},       {{0, 1, 1}, {0, 1, 1}},
};

}  // namespace

// The array comes from new[] and passes to the caller, who must release it with delete[].
void makeDamageTable(DamageEntry** table, int* count) {
    DamageEntry* entries = new DamageEntry[MAX_VEHDEFORMATION];
    char name[32];
    for (int i = 0; i < MAX_VEHDEFORMATION; ++i) {
        std::snprintf(name, sizeof name, "Damage%sKey", kZones[i].name);
        entries[i].node = findNodeIn(nullptr, name);
        entries[i].index = 0;
        entries[i].value = 0;
        entries[i].maxIndex = kZones[i].maximum;
        entries[i].factor = kZones[i].factor;
    }
    *table = entries;
    *count = MAX_VEHDEFORMATION;
}

void applyDamageTable(DamageEntry* table, int count) {
    if (!table) return;
    for (int i = 0; i < count; ++i) {
        const int shown = std::abs(table[i].index);
        // A fully damaged front centre shows a dedicated wreck child instead of the child numbered
        // by its maximum.
        if (i == kFrontCentreZone && shown == table[i].maxIndex)
            setSwitchIndex(table[i].node, kFrontCentreWreckChild);
        else
            setSwitchIndex(table[i].node, shown);
    }
}

void setDeformation(DamageEntry& entry, float x) {
    // Written as a negated range test so that NaN is rejected too; the entry then keeps its old
    // value.
    if (!(x >= -1.0f && x <= 1.0f)) return;
    entry.value = x;
    // The cast truncates towards zero, so only ±1 reaches the last step: with a maximum of 3, 0.99
    // gives 2 and -0.5 gives -1. applyDamageTable drops the sign.
    entry.index = static_cast<int>(static_cast<float>(entry.maxIndex) * x);
}

void setDamageWeights(float weights[kDamageWeightCount], int wheels) {
    int k = 0;
    for (float w : kZoneWeights) weights[k++] = w;
    weights[k++] = kEngineWeight;
    weights[k++] = kGearBoxWeight;
    weights[k++] = 0;  // steering
    for (int i = 0; i < 8; ++i) weights[k++] = i < wheels ? kRimWeight : 0;
    for (int i = 0; i < 8; ++i) weights[k++] = 0;  // the signed wheel channels
    for (int i = 0; i < 8; ++i) weights[k++] = i < wheels ? kTyreWeight : 0;
    float sum = 0;
    for (int i = 0; i < kDamageWeightCount - 1; ++i) sum += weights[i];
    // The last slot keeps the raw total and is left out of the division. With four wheels it is 10
    // + 5 + 4 + 8 + 4 = 31, so the front centre ends at 2/31.
    weights[kDamageWeightCount - 1] = sum;
    for (int i = 0; i < kDamageWeightCount - 1; ++i) weights[i] /= sum;
}

float damageSum(const float weights[kDamageWeightCount], const float state[kVehicleStateWords]) {
    float sum = 0;
    for (int i = 0; i < MAX_VEHDEFORMATION; ++i) sum += std::fabs(state[i]) * weights[i];
    for (int j = 0; j < MAX_CARV_DAMAGE; ++j)
        sum += std::fabs(state[kStateCarWord + j]) * weights[MAX_VEHDEFORMATION + j];
    return sum;
}

int _Vehicle_reset_state(float state[kVehicleStateWords]) {
    for (int i = 0; i < MAX_VEHDEFORMATION; ++i) state[i] = 0;
    for (int i = MAX_VEHDEFORMATION; i <= kStateExtraWord; ++i) state[i] = 1.0f;
    // The car part reports how many words it filled; a mismatch means the two layouts disagree,
    // which is treated as fatal.
    if (_Car_V_reset_state(state + kStateCarWord) != kCarStateSize)
        fatalDynamicError(
            "_Vehicle_reset_state();i!=MAX_VEHDEFORMATION+MAX_VEHICLE_TECHSYS+MAX_CARV_TECHSYS+MAX_CARV_"
            "DAMAGE");
    return kVehicleStateWords;
}

void setupOwnTechSystems(TechSystem systems[kVehicleOwnTechSystems]) {
    for (int s = 0; s < kVehicleOwnTechSystems; ++s) {
        systems[s].init();
        for (int level = 0; level < 2; ++level) {
            const OwnLevel& l = kOwnLevels[s][level];
            systems[s].setLevel(level, l.worn, l.fresh, l.lifetime);
        }
    }
}
