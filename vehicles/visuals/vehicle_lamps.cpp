// The lamp switches of a drawn vehicle, its siren and police lights, its
// logo and horn, its collision variant and its horn's sound.
#include "vehicles/visuals/vehicle_lamps.h"

#include "physics/car_v.h"
#include "physics/node_helpers.h"
#include "render/node.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"
#include "vehicles/visuals/police_light_bar.h"
#include "vehicles/visuals/vehicle_effect_sink.h"
#include "vehicles/visuals/vehicle_visuals.h"

namespace {

// 3/π: six children a turn.
constexpr float kPoliceLightSteps = 0.95493f;
// An angle of 2π works out as child 7, one past the last of the six.
constexpr int kPoliceLightFullTurn = 7;

// With no query installed each player has logo −1, which logoChild turns into switch child 0.
int noPlayerLogo(PlayerId) {
    return -1;
}
// Kept non-null by installPlayerLogoQuery, so playerLogoOf can call it without a check.
PlayerLogoQuery playerLogo = noPlayerLogo;

// The key node is shared by all vehicles, so it has to be set again for each one before that
// vehicle is drawn.
void showHeadLightKey(const _Vehicle& v) {
    setSwitchIndex(vehicleGlobalNodes.headLightKey, v.headlampMode || v.nightFlag ? 1 : 0);
}

// The logo's child, or -1 to leave the switch as the coupled tractor set it.
int logoChild(const _Vehicle& v) {
    // The child is one past the logo number: logo 3 shows child 4. A semi-trailer without a
    // physical model, or in coupling role 2, leaves the switch alone; everything else shows child
    // 0.
    if (v.vehicleClass == kClassLorries && v.player != noPlayer()) return playerLogoOf(v.player) + 1;
    if (v.vehicleClass == kClassSemiTrailers) {
        const _Car_V* m = v.physicalModel();
        if (!m || m->cmd.couplingRole == 2) return -1;
    }
    return 0;
}

// Wraps the method in a plain function, as the draw hook takes a function pointer.
void rearLampsStep(_Vehicle& v) {
    v.updateRearLamps();
}

}  // namespace

// A vehicle without a damage table, or a zone outside it, counts as usable. The range is tested
// before the table is indexed.
bool lampUsable(const _Vehicle& v, int zone) {
    if (!(v.flags & kVehicleFlagDamageTable)) return true;
    if (!v.damageTable || zone < 0 || zone >= v.nDamageEntries) return true;
    return v.damageTable[zone].index == 0;
}

// Angle 0 gives child 1 and π gives child 4. The angle must not be negative or exceed 2π, or the
// child falls outside 1 to 6.
int policeLightChild(float angle) {
    const int n = static_cast<int>(angle * kPoliceLightSteps + 1);
    return n == kPoliceLightFullTurn ? 1 : n;
}

// −1 tells the caller to leave the switch as it stands.
int collisionChildForDetail(int detail) {
    switch (detail) {
        case 1:
            return 2;
        case 2:
            return 0;
        case 3:
            return 1;
        default:
            return -1;
    }
}

// The returned query can be passed back to restore the earlier one.
PlayerLogoQuery installPlayerLogoQuery(PlayerLogoQuery query) {
    const PlayerLogoQuery previous = playerLogo;
    playerLogo = query ? query : noPlayerLogo;
    return previous;
}

int playerLogoOf(PlayerId player) {
    return playerLogo(player);
}

// The switches belong to the vehicle type, so this must run for each vehicle before it is drawn,
// or it would show the lamps of another of its type. Braking at night with the left zone damaged
// shows the tail light on the left and the brake light on the right.
void _Vehicle::updateRearLamps() {
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    const bool left = lampUsable(*this, kLampZoneBackLeft);
    const bool right = lampUsable(*this, kLampZoneBackRight);
    // A broken stop lamp still shows the tail light at night.
    const int tail = nightFlag ? kStopLampTail : kStopLampOff;
    SetCaseSwitchSafe(type.stopLamp[0], left && brakeFlag ? kStopLampBrake : tail);
    SetCaseSwitchSafe(type.backLamp[0], left && reversingFlag ? 1 : 0);
    SetCaseSwitchSafe(type.backLamp[1], right && reversingFlag ? 1 : 0);
    SetCaseSwitchSafe(type.stopLamp[1], right && brakeFlag ? kStopLampBrake : tail);
    for (qvNode* glow : type.glowKey) setSwitchIndex(glow, nightFlag ? 1 : 0);
    for (qvNode* glow : type.frontGlow) setSwitchIndex(glow, 0);
    showHeadLightKey(*this);
}

int _Vehicle::renderNodeAt(int flagsIn, const qvMatrix& matrix, const qvMatrix& reference,
                           RenderContext* context) {
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    // The siren needs a vehicle fit enough to run it.
    if (!(sirenFlag && equipmentCondition() > kPoliceLeastWorkingFactor)) sirenFlag = 0;
    // The flag itself is the child number. It was cleared on the vehicle above if its condition is
    // too poor, so the siren does not come back by itself after a repair.
    setSwitchIndex(type.sirenKey, sirenFlag);
    setSwitchIndex(type.copLightKey, sirenFlag);
    applyDamageTable();
    if (type.frontLamp[0] || type.frontLamp[1]) {
        // One damaged side is not enough to darken the front: that takes the centre zone or both
        // sides. Otherwise both lamp nodes get the headlamp mode.
        const bool dark = headlampMode == 0 || !lampUsable(*this, kLampZoneFrontCentre) ||
                          (!lampUsable(*this, kLampZoneFrontRight) && !lampUsable(*this, kLampZoneFrontLeft));
        vehicleEffectSink().frontLamps(&effectView, type.frontLamp[0], type.frontLamp[1],
                                       dark ? 0 : headlampMode);
    }
    showHeadLightKey(*this);
    // Drawing comes last because it uses the shared switches set above.
    return _MovingBox::renderNodeAt(flagsIn, matrix, reference, context);
}

// Vehicles of a type share the collision switch, so the variant is chosen just before the base
// class runs its test.
int _Vehicle::collideNode(int flagsIn, NodeQuery& query) {
    const int child = collisionChildForDetail(netVehIn.detailLevel);
    if (child >= 0) SetCaseSwitch(vehicleTypeNodes[techIndex].collisionSwitch, child);
    return _MovingBox::collideNode(flagsIn, query);
}

// The upgrade outranks the mass; without it, a vehicle of exactly kLorryHornMass already gets the
// heavier horn.
void* _Vehicle::hornSound() const {
    const VehicleGlobalNodes& g = vehicleGlobalNodes;
    if (ownTech[kHornUpgradeSystem].level) return g.hornupgrSound;
    return tech().mass >= kLorryHornMass ? g.hornSound : g.carhornSound;
}

void showPoliceLightsAndLogo(_Vehicle& v) {
    const VehicleTypeNodes& type = vehicleTypeNodes[v.techIndex];
    if (v.policeLightsFlag) {
        setSwitchIndex(type.sirenKey, 1);
        setSwitchIndex(type.copLightKey, policeLightChild(v.policeLightAngle));
        // The red and blue beams sweep round twice as fast as the lamp.
        const qvMatrix turn = rotationZ(2 * v.policeBeamAngle);
        for (int k = 0; k < 2; ++k)
            if (type.policeSpace[k])
                setNodeMatrix(type.policeSpace[k], 0,
                              multiplyMatrix(turn, translationMatrix(type.policeSpacePoint[k])));
    } else {
        setSwitchIndex(type.sirenKey, 0);
        setSwitchIndex(type.copLightKey, 0);
    }
    if (const int logo = logoChild(v); logo >= 0) setSwitchIndex(type.icon, logo);
}

void showHornKey(_Vehicle& v) {
    setSwitchIndex(vehicleGlobalNodes.hornKey, v.ownTech[kHornUpgradeSystem].level ? 1 : 0);
}

// Until this has run, the three draw steps defined here are not reached through the hooks.
void installVehicleLampSteps() {
    VehicleDrawHooks& hooks = vehicleDrawHooks();
    hooks.rearLamps = &rearLampsStep;
    hooks.hornKey = &showHornKey;
    hooks.lightsAndLogo = &showPoliceLightsAndLogo;
}
