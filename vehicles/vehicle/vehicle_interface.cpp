// The vehicle's damage model behind its interface: zone and channel moves,
// repair, the damage readouts and level, the cargo slots, the player's
// charge for a hit, and the small setters of the interface.
#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_game_link.h"

namespace {

// A channel's weight follows the nine zones' in the weight table.
constexpr int kChannelWeights = MAX_VEHDEFORMATION;
// The tech systems the interface renews and the engine's wear rule.
constexpr int kTyreSystem = TS_TYRES;
constexpr int kBrakeSystem = TS_BRAKES;
constexpr int kBrakeReserveSystem = TS_BRAKE_RESERVE;
constexpr float kEngineWearAtLevel2 = -0.6f;
// The charge to the player scales by this own system.
constexpr int kChargeSystem = 1;
// Lorries and tractors carry a seventh of their payload at least.
constexpr float kMinimumLoadShare = 0.14285715f;

// The zones share one amount through a pointer, so a zone earlier in the list meets it before the
// later ones do. repairBy follows the same order, split into zone 1 and then 0, 3, 2.
constexpr int kFrontZoneOrder[4] = {1, 0, 3, 2};
// Together with the front list this covers zones 0 to 8 once each.
constexpr int kRearZoneOrder[5] = {8, 7, 6, 5, 4};

}  // namespace

// The entry count is part of the test because the zone loops index up to MAX_VEHDEFORMATION - 1
// with no further bounds check.
bool _Vehicle::hasDamageTable() const {
    return (flags & kVehicleFlagDamageTable) && damageTable && nDamageEntries >= MAX_VEHDEFORMATION;
}

// The clamp bounds the offsets added to DC_RIM, DC_WHEEL and DC_TYRE and the index into
// steeringWheels. A negative count becomes 0, so the wheel loops do nothing.
int _Vehicle::damageWheelCount() const {
    return std::clamp(visualWheelCount, 0, static_cast<int>(kTechWheelSlots));
}

// ---- single moves

namespace {

// Without a usable table the result is 0 and the amount stays untouched for the next move.
int moveZone(_Vehicle& v, int zone, float* amount) {
    if (!v.hasDamageTable()) return 0;
    return moveControlRecord(v.damageTable[zone], amount, v.damageWeights[zone]);
}

int moveChannel(_Vehicle& v, int channel, float* amount) {
    _Car_V* model = v.physicalModel();
    if (!model) return 0;
    // Zones and channels share one weight array: with nine zones, channel 2 reads weight 11.
    return model->moveControl(channel, amount, v.damageWeights[kChannelWeights + channel]);
}

// The engine's system follows its channel: a light level renews it, level
// 2 wears it.
void engineWearRule(_Vehicle& v) {
    // Reads the level the channel has now, so it must run after the engine channel was moved.
    // Levels other than 0, 1 and 2 leave the system as it is.
    _Car_V* model = v.physicalModel();
    if (!model) return;
    const int p = model->damage[DC_ENGINE].level;
    if (p == 0 || p == 1)
        model->tech[TS_ENGINE].setAge(0);
    else if (p == 2)
        model->tech[TS_ENGINE].wear(kEngineWearAtLevel2);
}

void moveWheelChannels(_Vehicle& v, int wheel, float* amount) {
    moveChannel(v, DC_RIM + wheel, amount);
    moveChannel(v, DC_WHEEL + wheel, amount);
    moveChannel(v, DC_TYRE + wheel, amount);
}

// The magnitude is weighted, so a value below zero adds to the readout instead of cancelling
// another zone's.
float zoneShare(const _Vehicle& v, int zone) {
    if (!v.hasDamageTable()) return 0;
    return std::fabs(v.damageTable[zone].value) * v.damageWeights[zone];
}

float channelShare(const _Vehicle& v, int channel) {
    const _Car_V* model = v.physicalModel();
    if (!model) return 0;
    return std::fabs(model->damage[channel].value) * v.damageWeights[kChannelWeights + channel];
}

bool steers(const _Vehicle& v, int wheel) {
    return v.tech().steeringWheels[wheel] != 0;
}

}  // namespace

// ---- the moves of the interface

int _Vehicle::hitFrontZones(float* amount) {
    // Each pass overwrites r, so the caller gets the result of the last zone in the order, zone 2.
    int r = 0;
    for (int zone : kFrontZoneOrder) r = moveZone(*this, zone, amount);
    return r;
}

void _Vehicle::hitSteering(float* amount) {
    // The rims of the steered wheels take the amount before the steering channel does;
    // steeringDamage sums the same set of channels.
    for (int i = 0; i < damageWheelCount(); ++i)
        if (steers(*this, i)) moveChannel(*this, DC_RIM + i, amount);
    moveChannel(*this, DC_STEERING, amount);
}

void _Vehicle::hitWheelGroupA(float* amount) {
    for (int i = 0; i < damageWheelCount(); ++i) moveChannel(*this, DC_RIM + i, amount);
    // The state is set whatever the sign or size of the amount.
    if (model) model->tech[kTyreSystem].setState(1);
}

void _Vehicle::hitWheelGroupsBC(float* amount) {
    for (int i = 0; i < damageWheelCount(); ++i) {
        moveChannel(*this, DC_WHEEL + i, amount);
        moveChannel(*this, DC_TYRE + i, amount);
    }
    if (model) {
        model->tech[kBrakeSystem].setState(1);
        model->tech[kBrakeReserveSystem].setState(1);
    }
}

int _Vehicle::hitChannel1(float* amount) {
    return moveChannel(*this, DC_GEAR_BOX, amount);
}

void _Vehicle::hitChannel0(float* amount) {
    moveChannel(*this, DC_ENGINE, amount);
    // Must follow the move above, since the rule acts on the level that move leaves.
    engineWearRule(*this);
    extinguish(1);
}

// The cap is written back to the caller: 2.5 becomes 1, while a negative amount passes unchanged.
// The result is that of the last zone, 8.
int _Vehicle::hitAllZones(float* amount) {
    *amount = std::min(*amount, 1.0f);
    int r = 0;
    for (int zone = 0; zone < MAX_VEHDEFORMATION; ++zone) r = moveZone(*this, zone, amount);
    return r;
}

int _Vehicle::hitAllChannels(float* amount) {
    *amount = std::min(*amount, 1.0f);
    // The amount has been capped by now, even when there is no model to move.
    if (!model) return 0;
    moveChannel(*this, DC_ENGINE, amount);
    moveChannel(*this, DC_GEAR_BOX, amount);
    for (int i = 0; i < damageWheelCount(); ++i) moveWheelChannels(*this, i, amount);
    moveChannel(*this, DC_STEERING, amount);
    // Reports a positive remainder only; a negative amount left over gives 0, and the caller must
    // read it through the pointer.
    return *amount > 0 ? 1 : 0;
}

// ---- readouts

float _Vehicle::frontZonesDamage() const {
    float sum = 0;
    for (int zone : kFrontZoneOrder) sum += zoneShare(*this, zone);
    return sum;
}

float _Vehicle::steeringDamage() const {
    float sum = 0;
    for (int i = 0; i < damageWheelCount(); ++i)
        if (steers(*this, i)) sum += channelShare(*this, DC_RIM + i);
    return sum + channelShare(*this, DC_STEERING);
}

float _Vehicle::wheelGroupADamage() const {
    float sum = 0;
    for (int i = 0; i < damageWheelCount(); ++i) sum += channelShare(*this, DC_RIM + i);
    return sum;
}

float _Vehicle::wheelGroupsBCDamage() const {
    float sum = 0;
    for (int i = 0; i < damageWheelCount(); ++i)
        sum += channelShare(*this, DC_WHEEL + i) + channelShare(*this, DC_TYRE + i);
    return sum;
}

float _Vehicle::channel1Damage() const {
    return channelShare(*this, DC_GEAR_BOX);
}

float _Vehicle::channel0Damage() const {
    return channelShare(*this, DC_ENGINE);
}

// Unlike zoneShare this keeps the sign: values 0.5 and -0.5 at equal weights add up to 0 here, but
// would count twice as magnitudes.
float _Vehicle::zonesDamage() const {
    if (!hasDamageTable()) return 0;
    float sum = 0;
    for (int zone = 0; zone < MAX_VEHDEFORMATION; ++zone)
        sum += damageTable[zone].value * damageWeights[zone];
    return sum;
}

int _Vehicle::zoneSteps() const {
    if (!hasDamageTable()) return 0;
    int sum = 0;
    for (int zone = 0; zone < MAX_VEHDEFORMATION; ++zone) sum += std::abs(damageTable[zone].index);
    return sum;
}

// Looks at the step index, not the value, so a zone counts once its index has left 0.
int _Vehicle::frontDamaged() const {
    if (!hasDamageTable()) return 0;
    for (int zone = 1; zone <= 3; ++zone)
        if (damageTable[zone].index != 0) return 1;
    return 0;
}

float _Vehicle::damageLevel() const {
    // Without a model the level is 0, even if the zones' own table holds damage.
    if (!model) return 0;
    float block[kVehicleStateWords];
    get_state(block);
    return damageSum(damageWeights, block);
}

// ---- repair

int _Vehicle::repairBy(float amount) {
    // Works on a capped copy, so the caller learns of a remainder only through the result. A
    // negative amount, such as -0.3, takes the damage branch; zero and above take the repair
    // branch.
    float a = std::min(amount, 1.0f);
    if (a < 0) {
        // The box's mode word orders the damage: channels or zones first.
        if (modeWord & kModeViewerDetail) {
            // Both calls use the same a, so the second group gets what the first left of it.
            hitAllChannels(&a);
            hitAllZones(&a);
        } else {
            hitAllZones(&a);
            hitAllChannels(&a);
        }
        return a != 0 ? 1 : 0;
    }
    // Even an amount of 0 comes this way, so the fire call and the engine rule still run.
    extinguish(1);
    moveChannel(*this, DC_ENGINE, &a);
    engineWearRule(*this);
    moveChannel(*this, DC_GEAR_BOX, &a);
    moveZone(*this, 1, &a);
    const int wheels = damageWheelCount();
    // The first two wheels come before zones 0, 3 and 2, the others after them. With one wheel
    // this loop runs once and the later one not at all.
    for (int i = 0; i < 2 && i < wheels; ++i) moveWheelChannels(*this, i, &a);
    for (int zone : {0, 3, 2}) moveZone(*this, zone, &a);
    for (int i = 2; i < wheels; ++i) moveWheelChannels(*this, i, &a);
    for (int zone : kRearZoneOrder) moveZone(*this, zone, &a);
    moveChannel(*this, DC_STEERING, &a);
    return a != 0 ? 1 : 0;
}

int _Vehicle::repairFullChannels(float* amount) {
    if (!model) return 0;
    // Only channels standing at their highest level are repaired here; the others are passed over.
    auto atEnd = [this](int channel) {
        return model->damage[channel].level == model->damage[channel].maxLevel;
    };
    auto step = [this, amount](int channel) {
        return model->repairLevelFraction(channel, amount, damageWeights[kChannelWeights + channel]);
    };
    // Once a step returns 0, the && keeps the later steps from running. If no channel is at its
    // end, the result stays 1.
    int ok = 1;
    for (int i = 0; i < 2 && i < damageWheelCount(); ++i)
        if (atEnd(DC_RIM + i)) ok = ok && step(DC_RIM + i);
    if (atEnd(DC_ENGINE)) ok = ok && step(DC_ENGINE);
    if (atEnd(DC_GEAR_BOX)) return ok && step(DC_GEAR_BOX) ? 1 : 0;
    return ok;
}

// ---- placing, velocities, controls

void _Vehicle::place(qvNode* room, const qvMatrix& matrix, int /*mode*/) {
    if (!model) {
        set_Pos(room, matrix);
        return;
    }
    // placeAt puts the model on the ground in whatever motion mode, whereas set_Pos touches it
    // only in kVehinPhysics.
    placeAt(room, matrix);
    model->set_NeutralGearBox();
}

void _Vehicle::V_set_V(const qvVector& v) {
    set_V(v, "_Vehicle::V_set_V:\n");
}

void _Vehicle::V_set_iW(const qvVector& w) {
    set_iW(w, nullptr);
}

void _Vehicle::setPlayerControl(int flag) {
    // The flag is stored as given, but the model receives it as two booleans: 5 stays 5 here and
    // becomes true, true there.
    playerControl = flag;
    if (model) model->setCommandFlags(flag != 0, flag != 0);
}

void _Vehicle::setSpecialMode(int mode) {
    if (model) model->setSpecialMode(mode);
}

void _Vehicle::renewTechSystem2() {
    if (model) model->tech[TS_TYRES].setState(1);
}

void _Vehicle::renewTechSystem3() {
    if (model) model->tech[TS_BRAKES].setState(1);
}

// ---- the player's charge

void _Vehicle::hit(const qvVector& /*point*/, const qvVector& impulse) {
    // Written as a negated comparison so that a mass that is not a number is refused along with
    // zero, before the division below.
    if (player == noPlayer() || !(mass > 0)) return;
    // Impulse over mass is the change of speed: an impulse of 20000 on a mass of 10000 with a
    // system value of 1 charges 2.
    vehicleGameLink().hitPlayer(player, ownTech[kChargeSystem].value() * length(impulse) / mass, 0);
}

// ---- cargo

void _Vehicle::resetLoad() {
    const _Car_V_STR& rec = tech();
    setLoadParameters(rec.bodyMass, rec.bodyHeight, rec.bodySquare);
}

void _Vehicle::setLoadParameters(float bodyMass, float height, float square) {
    // The old load goes first, while the slots still hold their old parameters; on slots not yet
    // configured this does nothing.
    clearLoad();
    cargo.setParameters(bodyMass, height, square);
    setLoadMassCentre(cargo.bodyMass, cargo.point);
}

void _Vehicle::clearLoad() {
    if (!cargo.configured) return;
    cargo.clear();
    setLoadMassCentre(0, qvVector());
}

int _Vehicle::loadCargo(float* volume, float* mass_) {
    // -2 means the slots have no parameters yet; volume and mass are then left untouched.
    if (!cargo.configured) return -2;
    const int code = cargo.fill(volume, mass_);
    // Must follow the fill, because carriedMass is read from the slots as they stand after it.
    setLoadMassCentre(cargo.carriedMass(), cargo.point);
    return code;
}

int _Vehicle::addCargo(float* volume, float* mass_) {
    if (!cargo.configured) return -2;
    const int code = cargo.add(volume, mass_);
    setLoadMassCentre(cargo.carriedMass(), cargo.point);
    return code;
}

void _Vehicle::unloadCargo(float fraction, float* volumeOut, float* massOut) {
    // Returns without writing the two outputs, so the caller must set them beforehand.
    if (!cargo.configured) return;
    cargo.take(fraction, volumeOut, massOut);
    setLoadMassCentre(cargo.carriedMass(), cargo.point);
}

void _Vehicle::setMinimumLoad(int on) {
    if (vehicleClass != kClassLorries && vehicleClass != kClassTractors) return;
    if (on) {
        // The slots need parameters first, or loadCargo at the end would return -2 and change
        // nothing.
        if (!cargo.configured) resetLoad();
        // A payload limit of 14000 gives a minimum of about 2000.
        cargo.minimumMass = cargo.fillerMass = cargo.payloadLimit * kMinimumLoadShare;
    } else {
        if (!cargo.configured) return;
        cargo.minimumMass = cargo.fillerMass = 0;
    }
    // The present load is put through loadCargo again so that the mass centre is set anew after
    // the change. Copies are passed because it takes pointers, which keeps the slots' own fields
    // from being its arguments.
    float volume = cargo.loadVolume, load = cargo.loadMass;
    loadCargo(&volume, &load);
}

// ---- the run statistics

double vehicleRunTime = 0;
int vehicleRunCount = 0;

// Both statistics are globals shared by the vehicles, so this clears them for all at once.
void resetVehicleGlobals2() {
    vehicleRunTime = 0;
    vehicleRunCount = 0;
}
