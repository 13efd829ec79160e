// A vehicle's fire, its flame lamp, the extinguisher and the tanker blast.
#include "vehicles/vehicle/vehicle_fire.h"

#include <cmath>

#include "effects/flicker_tables.h"
#include "engine/warning_log.h"
#include "physics/physics_clock.h"
#include "render/group_nodes.h"
#include "vehicles/vehicle/vehicle.h"

namespace {

constexpr int kPagerLastChargeMessage = 100;
constexpr float kLampAttenuation[3] = {1.0f, 0.0f, 0.08f};
constexpr float kLampMassScale = 0.0001f;
constexpr float kBlastCondition = -0.4f;
constexpr float kBlastForceScale = 25.0f;
constexpr int kPointLight = 2;

}  // namespace

// ---- the flame lamp

FlameLamp::FlameLamp(const qvVector& point, float intensity) : intensity_(intensity) {
    // Set before the first flicker(), which would otherwise measure from 0 and could skip the
    // first table entry.
    lastStep_ = vehicleGameLink().roomClock();
    node_ = std::make_unique<LampNode>("_FlameLamp");
    node_->light.kind = kPointLight;
    for (int i = 0; i < 3; ++i) node_->light.attenuation[i] = kLampAttenuation[i];
    node_->on = 1;
    node_->global = 1;
    node_->light.position = point;
    // Without a background group the lamp stays unattached, which is why the destructor tests the
    // parent.
    if (qvGroup* group = vehicleGameLink().backgroundGroup()) group->addChild(0, node_.get(), nullptr);
    flicker(intensity);
}

FlameLamp::~FlameLamp() {
    // The node must leave its group before node_ frees it, or the group would keep a pointer to a
    // deleted child.
    if (node_->parent) node_->detach();
}

void FlameLamp::update(const qvVector& point, float intensity) {
    node_->light.position = point;
    flicker(intensity);
}

void FlameLamp::flicker(float intensity) {
    const double now = vehicleGameLink().roomClock();
    // At most one step per call: after a gap of a full second the index still moves by one, and no
    // missed steps are made up.
    if (now - lastStep_ > kFlickerStep) {
        lastStep_ = now;
        flickerIndex_ = (flickerIndex_ + 1) % kFlickerEntries;
    }
    // intensity_ is set only by the constructor, so a non-negative value passed to update() holds
    // for that call alone.
    node_->light.intensity = intensity >= 0 ? intensity : intensity_;
    node_->light.colour[0] = flickerFull[flickerIndex_];
    node_->light.colour[1] = flickerMid[flickerIndex_];
    node_->light.colour[2] = flickerLow[flickerIndex_];
}

// ---- the fire

void VehicleFire::bind(_Vehicle* vehicle) {
    highestBlast_ = 0;
    vehicle_ = vehicle;
    // The fire state lives in the vehicle's own record. With no vehicle net_ is null, state()
    // reads as no fire, and the calls that change the state do nothing.
    net_ = vehicle ? &vehicle->netVehIn : nullptr;
    if (net_) {
        net_->fireState = kFireNone;
        net_->fireTime = 0;
    }
    lamp_.reset();
}

int VehicleFire::state() const {
    return net_ ? net_->fireState : kFireNone;
}

void VehicleFire::setState(int s) {
    if (net_) net_->fireState = s;
}

bool VehicleFire::tankTrailer() const {
    if (!vehicle_) return false;
    const _Car_V_STR& rec = vehicle_->tech();
    return (rec.vehicleClass == kClassSemiTrailers || rec.vehicleClass == kClassTrailers) &&
           rec.trailerType == 3;
}

void VehicleFire::startTankBlastIfTanker() {
    if (tankTrailer()) vehicleGameLink().startTankBlast(vehicle_, tankBlastNotify);
}

void VehicleFire::smoulder(float /*strength*/) {
    if (!net_ || state() != kFireNone) return;
    setState(kFireSmouldering);
    startTime_ = physicsTime();
    startTankBlastIfTanker();
}

void VehicleFire::ignite() {
    if (!net_ || state() != kFireNone) return;
    startTankBlastIfTanker();
    setState(kFireBurning);
    startTime_ = physicsTime();
    // The lamp grows with the root of the mass: 2500 gives 0.5, and from 10000 up it stays at 1.
    lamp_ =
        std::make_unique<FlameLamp>(flamePoint(), std::min(1.0f, std::sqrt(vehicle_->mass * kLampMassScale)));
}

void VehicleFire::putOut() {
    if (state() != kFireSmouldering && state() != kFireBurning) return;
    setState(kFirePutOut);
    putOutTime_ = physicsTime();
    lamp_.reset();
}

void VehicleFire::update() {
    if (!net_) return;
    const float now = physicsTime();
    const int s = state();
    if (s == kFireSmouldering || s == kFireBurning) {
        if (s == kFireBurning && lamp_) lamp_->update(flamePoint(), -1);
        if (now - startTime_ > kBurnSeconds) {
            setState(kFireBurntOut);
            burntOutTime_ = now;
            lamp_.reset();
        }
    } else {
        // Forgets the strongest blast outside a fire, so that the next fire reports from level 1
        // again.
        highestBlast_ = 0;
    }
    // Reads the state afresh, as the block above may have changed it. The ages are set after both
    // transitions, so a new state starts at age 0.
    if (state() == kFirePutOut && now - putOutTime_ > kPutOutSeconds) setState(kFireNone);
    switch (state()) {
        case kFireSmouldering:
        case kFireBurning:
            net_->fireTime = now - startTime_;
            break;
        case kFirePutOut:
            net_->fireTime = now - putOutTime_;
            break;
        case kFireBurntOut:
            net_->fireTime = now - burntOutTime_;
            break;
        default:
            net_->fireTime = 0;
    }
}

// Works from the record's state and age alone, so a replica needs no update() of its own. The
// returned strength equals the size during the fire and fades once it is over.
float VehicleFire::intensity(float* size, float* spread) const {
    const float x = net_ ? net_->fireTime : 0;
    switch (state()) {
        case kFireSmouldering:
            *size = 0.6f * x / (x + 5) + 0.2f;
            *spread = 0.4f * x / (x + 20) + 0.6f;
            // At an age of 5 the size is 0.6 × 5/10 + 0.2 = 0.5 and the spread 0.4 × 5/25 + 0.6 =
            // 0.68; they level off towards 0.8 and 1. A burning vehicle's size tends to 1.
            return *size;
        case kFireBurning:
            *size = 0.8f * x / (x + 5) + 0.2f;
            *spread = 0.4f * x / (x + 20) + 0.6f;
            return *size;
        case kFireBurntOut:
            *size = *spread = 1;
            return std::exp(-x / 3);
        case kFirePutOut:
            *size = 1;
            *spread = 0;
            // Falls much faster than the burnt-out fade: about 0.37 after one second and 0.02
            // after two, well before update() drops the state at five.
            return std::exp(-x * x);
        default:
            *size = *spread = 0;
            return 0;
    }
}

void VehicleFire::reportBlast(int level) {
    // Only a rise counts: levels 1, 1, 3, 2 make two explosions, at 1 and at 3.
    if (level <= highestBlast_ || !vehicle_) return;
    highestBlast_ = level;
    vehicleGameLink().spawnBlow(flamePoint());
    if (vehicleGameLink().soloGame()) vehicle_->repairBy(kBlastCondition);
}

qvVector VehicleFire::flamePoint() const {
    if (!vehicle_) return qvVector();
    // Two steps: from the model's coordinates to the body's, then by the body's matrix into the
    // world.
    const qvVector body = vehicle_->nodeFromBody.transformPoint(vehicle_->tech().flamePlace);
    return vehicle_->getM().transformPoint(body);
}

// ---- the extinguisher

void _Vehicle::extinguish(int forced) {
    if (fire.state() != kFireSmouldering && fire.state() != kFireBurning) return;
    // A forced call skips the charge entirely: it neither needs an extinguisher nor wears it.
    if (!forced) {
        TechSystem& ext = ownTech[kExtinguisherSystem];
        if (ext.level == 0 || !(ext.value() > 0)) return;
        ext.wear(1.0f);
        // The use that empties the extinguisher still puts the fire out below; the message only
        // tells the player that it was the last.
        if (!(ext.value() > 0)) {
            const char* text = messageText(kPagerLastChargeMessage);
            vehicleGameLink().pagerPrint(text ? text : "");
        }
    }
    fire.putOut();
    if (vehicleGameLink().followedVehicle() == this) vehicleGameLink().playShieldSound(1.0f);
}

// ---- the tanker explosion's reports

int tankBlastNotify(const qvVector& point, int status, _Vehicle* vehicle) {
    // The explosion may outlive the trailer: only a vehicle still listed.
    _Vehicle* v = findVehicle(vehicle);
    if (!v) return 0;
    const int s = v->fire.state();
    if (s != kFireSmouldering && s != kFireBurning) return 0;
    if (status == 1) {
        v->fire.putOut();
        return 0;
    }
    // Only status 0 is a blast point; other values change nothing.
    if (status != 0) return 0;
    const qvVector up(0, 0, 1);
    // An impulse of the vehicle's mass along -Z, which divided by that mass is the one unit taken
    // off V below, whatever the trailer weighs.
    const qvVector F = up * -v->mass;
    const qvVector P = v->nodeFromBody.transformPoint(point);
    const qvVector torque = rotate(cross(P, F), v->getM());
    v->set_wMP(v->wMP + torque, "tankBlastNotify");
    v->set_V(v->V - up, "tankBlastNotify");
    v->hitNotice(v->getM().transformPoint(P), F * kBlastForceScale);
    return 0;
}
