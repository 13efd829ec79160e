// The tractor's construction, its side of coupling and uncoupling, the
// controls it hands to its semitrailer, and its vehicle interface, which
// hands damage, repair, load and control operations on to the semitrailer.
#include "vehicles/coupling/tractor.h"

#include "physics/car_v.h"
#include "vehicles/coupling/semitrailer.h"

// A missing semitrailer or one without a physical model counts as no load, so callers need not
// test first.
float saddleLoadOf(_Vehicle* semitrailer) {
    _Car_V* m = semitrailer ? semitrailer->physicalModel() : nullptr;
    return m ? m->getSemiTrailerSaddleLoad(qvVector(0, 0, -1)) : 0.0f;
}

_VEH_Tractor::_VEH_Tractor(qvNetWorld* world, _Car_V* model, int simLink, int word)
    : _Vehicle(world, model, simLink, word) {
    runsAlone = 1;
}

_VEH_Tractor::~_VEH_Tractor() {
    // The semitrailer outlives the tractor here, so its side is released: it forgets this tractor
    // and brakes itself again.
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->detachFromTractor();
    semitr = nullptr;
}

_VEH_SemiTrailer* _VEH_Tractor::coupledSemiTrailer() const {
    return semitr && findVehicle(semitr) ? semitr : nullptr;
}

// Expects the semitrailer's side to be attached already, as coupleSemiTrailer does, because the
// saddle load is read from the semitrailer's model after its kingpin has become a support point.
void _VEH_Tractor::attachSemiTrailerSide(_VEH_SemiTrailer* semitrailer) {
    runsAlone = 0;
    freeMoving = 0;  // the pair's physics is stepped by the tractor's run
    semitr = semitrailer;
    coupledBody = semitrailer;
    if (model) {
        model->requestStaticLoads(saddleLoadOf(semitrailer));
        // Lets the tractor's model reckon with the mass it pulls; detachSemiTrailerSide sets it
        // back to 0.
        model->cmd.extraMass = semitrailer ? semitrailer->out.mass : 0.0f;
    }
    // Each coupling starts in the settling state, whatever state the last one ended in. Until it
    // changes to coupled, copyControls keeps the semitrailer's service brakes off.
    couplingState = kCouplingSettling;
    reseatCheck = 0;
}

// Releases the tractor's side only. When both vehicles live on, detachFromTractor has to be called
// on the semitrailer as well, or it would still point here.
void _VEH_Tractor::detachSemiTrailerSide() {
    semitr = nullptr;
    runsAlone = 1;
    freeMoving = 1;
    coupledBody = nullptr;
    if (model) {
        model->cmd.contactForce[0] = qvVector();
        // Alone again the tractor no longer pulls the semitrailer's mass.
        model->cmd.extraMass = 0;
        model->applyLoadRequest();
    }
}

// Overwrites the semitrailer's own brake commands with the tractor's, so it brakes with the pair
// and not as a parked vehicle. Steering is not among the copied fields; setPlayerControl sets it
// to 0.
void _VEH_Tractor::copyControls() {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    if (!s) return;
    _Car_V* from = model.get();
    _Car_V* to = s->physicalModel();
    if (from && to) {
        CarCommand& a = from->cmd;
        CarCommand& b = to->cmd;
        b.motionDriven = a.motionDriven;
        b.analogThrottle = a.analogThrottle;
        b.analogBrake = a.analogBrake;
        b.throttleKey = a.throttleKey;
        b.brakeKey = a.brakeKey;
        b.parkingBrakeButton = a.parkingBrakeButton;
        b.parkingBrake = a.parkingBrake;
        b.driverMode = a.driverMode;
        // Its brakes are released while the coupling settles or breaks.
        if (couplingState != kCouplingCoupled) {
            // Has to follow the copy above: a full brake on the tractor, analogBrake 1, reaches
            // the semitrailer as 0 in these states.
            b.brakeKey = 0;
            b.analogBrake = 0;
        }
    }
    // Lamps need no physical model, so they are copied even when one of the models is absent.
    s->headlampMode = headlampMode;
    s->nightFlag = nightFlag;
}

// ---- damage and repair: the tractor's own, then the semitrailer's with
// what the tractor left of the amount

int _VEH_Tractor::hitFrontZones(float* amount) {
    // The amount is passed by pointer and the base call works on it first, so the semitrailer
    // receives what is left. When coupled, the semitrailer's result is returned in place of the
    // tractor's; the other hit methods that return a value do the same.
    const int own = _Vehicle::hitFrontZones(amount);
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->hitFrontZones(amount) : own;
}

void _VEH_Tractor::hitSteering(float* amount) {
    _Vehicle::hitSteering(amount);
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->hitSteering(amount);
}

void _VEH_Tractor::hitWheelGroupA(float* amount) {
    _Vehicle::hitWheelGroupA(amount);
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->hitWheelGroupA(amount);
}

void _VEH_Tractor::hitWheelGroupsBC(float* amount) {
    _Vehicle::hitWheelGroupsBC(amount);
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->hitWheelGroupsBC(amount);
}

int _VEH_Tractor::hitChannel1(float* amount) {
    const int own = _Vehicle::hitChannel1(amount);
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->hitChannel1(amount) : own;
}

void _VEH_Tractor::hitChannel0(float* amount) {
    _Vehicle::hitChannel0(amount);
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->hitChannel0(amount);
}

int _VEH_Tractor::hitAllZones(float* amount) {
    const int own = _Vehicle::hitAllZones(amount);
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->hitAllZones(amount) : own;
}

// ---- readouts: the pair's sum

namespace {

// Reads one value from the tractor and adds the semitrailer's when there is one, so damage of 3
// and 2 reads as 5 and not as an average. The reader must name the _Vehicle version explicitly: a
// plain virtual call on the tractor would land in the override that called pairSum and recurse
// without end.
template <typename Read>
auto pairSum(const _VEH_Tractor& t, Read read) {
    // The type follows the reader, so zoneSteps is added up as an int and the damage values as
    // floats.
    auto sum = read(static_cast<const _Vehicle&>(t));
    if (const _VEH_SemiTrailer* s = t.coupledSemiTrailer()) sum += read(static_cast<const _Vehicle&>(*s));
    return sum;
}

}  // namespace

float _VEH_Tractor::frontZonesDamage() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::frontZonesDamage(); });
}
float _VEH_Tractor::steeringDamage() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::steeringDamage(); });
}
float _VEH_Tractor::wheelGroupADamage() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::wheelGroupADamage(); });
}
float _VEH_Tractor::wheelGroupsBCDamage() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::wheelGroupsBCDamage(); });
}
float _VEH_Tractor::channel1Damage() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::channel1Damage(); });
}
float _VEH_Tractor::channel0Damage() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::channel0Damage(); });
}
float _VEH_Tractor::zonesDamage() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::zonesDamage(); });
}
int _VEH_Tractor::zoneSteps() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::zoneSteps(); });
}
float _VEH_Tractor::damageLevel() const {
    return pairSum(*this, [](const _Vehicle& v) { return v._Vehicle::damageLevel(); });
}

int _VEH_Tractor::repairBy(float amount) {
    // The semitrailer first; the tractor's own damage branch reaches the
    // semitrailer's zones again through hitAllZones.
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->repairBy(amount);
    // Only the tractor's own result is returned; what the semitrailer's repair reported is
    // dropped.
    return _Vehicle::repairBy(amount);
}

// ---- velocities, flares and controls

void _VEH_Tractor::V_set_V(const qvVector& v) {
    // Both bodies get the same velocity. Setting one alone would leave a relative speed at the
    // joint, which the coupling damper would answer with a force.
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->V_set_V(v);
    _Vehicle::V_set_V(v);
}

void _VEH_Tractor::V_set_iW(const qvVector& w) {
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->V_set_iW(w);
    _Vehicle::V_set_iW(w);
}

void _VEH_Tractor::allowFlares() {
    _Vehicle::allowFlares();
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->allowFlares();
}

void _VEH_Tractor::suppressFlares() {
    _Vehicle::suppressFlares();
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->suppressFlares();
}

void _VEH_Tractor::setPlayerControl(int flag) {
    _Vehicle::setPlayerControl(flag);
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) {
        s->setPlayerControl(flag);
        // The semitrailer has no steering of its own.
        if (_Car_V* m = s->physicalModel()) m->cmd.analogSteering = 0;
    }
}

void _VEH_Tractor::setSpecialMode(int mode) {
    _Vehicle::setSpecialMode(mode);
    // Keeps the two models in the same mode, as the pair is stepped together.
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->setSpecialMode(mode);
}

// ---- cargo: the semitrailer's

namespace {

// The tractor's wheels take the semitrailer's load on the fifth wheel.
void takeSaddleLoad(_Car_V* tractorModel, _VEH_SemiTrailer* s) {
    // The load is read from the semitrailer's model at this moment, so this has to run after the
    // cargo change, not before it.
    if (tractorModel) tractorModel->setStaticLoads(saddleLoadOf(s));
}

}  // namespace

void _VEH_Tractor::resetLoad() {
    // A virtual call that reaches this class's clearLoad, so the semitrailer is emptied too before
    // it gets its new load.
    clearLoad();
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) {
        s->resetLoad();
        takeSaddleLoad(model.get(), s);
    }
}

void _VEH_Tractor::setLoadParameters(float mass_, float height, float square) {
    // Without a semitrailer the call ends with this clearing and the parameters are ignored.
    clearLoad();
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) {
        s->setLoadParameters(mass_, height, square);
        takeSaddleLoad(model.get(), s);
    }
}

void _VEH_Tractor::clearLoad() {
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) s->clearLoad();
    _Vehicle::clearLoad();
}

float _VEH_Tractor::payloadLimit() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    // A limit of 0 means that a tractor on its own has no room for cargo.
    return s ? s->payloadLimit() : 0.0f;
}

float _VEH_Tractor::volumeLimit() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->volumeLimit() : 0.0f;
}

float _VEH_Tractor::loadMass() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->loadMass() : 0.0f;
}

float _VEH_Tractor::loadVolume() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->loadVolume() : 0.0f;
}

int _VEH_Tractor::loadCargo(float* volume, float* mass_) {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    // Without a semitrailer the caller's volume and mass stay untouched and 0 is returned.
    if (!s) return 0;
    const int result = s->loadCargo(volume, mass_);
    takeSaddleLoad(model.get(), s);
    return result;
}

int _VEH_Tractor::addCargo(float* volume, float* mass_) {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    if (!s) return 0;
    // The result is held back so that the saddle load can be renewed before returning.
    const int result = s->addCargo(volume, mass_);
    takeSaddleLoad(model.get(), s);
    return result;
}

void _VEH_Tractor::unloadCargo(float fraction, float* volumeOut, float* massOut) {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    // Neither output is written in this case, so a caller that reads them must set them
    // beforehand.
    if (!s) return;
    s->unloadCargo(fraction, volumeOut, massOut);
    takeSaddleLoad(model.get(), s);
}

float _VEH_Tractor::cargoMass() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    // Undoes the halving done by the scaled load methods: a semitrailer holding 10000 reads as
    // 20000 here, while loadMass still gives 10000.
    return s ? 2 * s->loadMass() : 0.0f;
}

int _VEH_Tractor::loadCargoScaled(float* volume, float* mass_) {
    // A mass of 20000 goes to the semitrailer as 10000, and whatever loadCargo leaves in half is
    // doubled again for the caller. Volume is passed unscaled. The mass pointer is read at once
    // and must not be null.
    float half = *mass_ / 2;
    const int result = loadCargo(volume, &half);
    *mass_ = half * 2;
    return result;
}

int _VEH_Tractor::addCargoScaled(float* volume, float* mass_) {
    // Same conversion as in loadCargoScaled, around addCargo; the mass pointer must not be null
    // here either.
    float half = *mass_ / 2;
    const int result = addCargo(volume, &half);
    *mass_ = half * 2;
    return result;
}

void _VEH_Tractor::unloadCargoScaled(float fraction, float* volumeOut, float* massOut) {
    unloadCargo(fraction, volumeOut, massOut);
    // Turns the semitrailer's mass back into the caller's scale, so 5000 taken off is reported as
    // 10000. The fraction and the volume need no conversion.
    if (massOut) *massOut *= 2;
}

float _VEH_Tractor::getSpareValue() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->getSpareValue() : 0.0f;
}
