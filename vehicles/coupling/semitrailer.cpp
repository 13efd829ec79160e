// The semitrailer's construction, its side of coupling and uncoupling, its
// braked run, its drawing switches and the charge for its hits.
#include "vehicles/coupling/semitrailer.h"

#include "physics/car_v.h"
#include "physics/node_helpers.h"
#include "render/node.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/vehicle/vehicle_game_link.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

// A semitrailer left alone stands on its brakes.
void holdBrakes(_Car_V* m) {
    // Null is accepted because run passes the model pointer on without a test.
    if (!m) return;
    m->cmd.brakeKey = 1;
    m->cmd.analogBrake = 1.0f;
}

}  // namespace

_VEH_SemiTrailer::_VEH_SemiTrailer(qvNetWorld* world, _Car_V* model_, int simLink, int word)
    : _Vehicle(world, model_, simLink, word) {
    runsAlone = 1;
    if (model) {
        model->setAutoGear(0);
        model->set_NeutralGearBox();
        holdBrakes(model.get());
    }
    resetLoad();
}

_VEH_SemiTrailer::~_VEH_SemiTrailer() {
    // Only the tractor's side needs undoing here. It drops its pointer to this semitrailer and
    // goes back to running alone, so it does not keep a pointer to a deleted vehicle.
    if (_VEH_Tractor* t = coupledTractor()) t->detachSemiTrailerSide();
    tractor = nullptr;
}

_VEH_Tractor* _VEH_SemiTrailer::coupledTractor() const {
    // The stored pointer is handed out only while findVehicle still finds it, so callers ask here
    // and test for null instead of reading the field.
    return tractor && findVehicle(tractor) ? tractor : nullptr;
}

void _VEH_SemiTrailer::attachToTractor(_VEH_Tractor* t) {
    tractor = t;
    coupledBody = t;
    runsAlone = 0;
    freeMoving = 0;
    if (model) {
        CarCommand& c = model->cmd;
        // A force left from an earlier coupling must not act on the first step of the new one.
        c.contactForce[0] = qvVector();
        model->attachSemiTrailer();  // the kingpin becomes a support point
        // Undoes holdBrakes; with the brakes left on, the tractor would drag a braked semitrailer.
        c.analogBrake = 0;
        c.brakeKey = 0;
        c.parkingBrakeButton = 0;
        c.parkingBrake = 0;
    }
    if (qvNode* legs = vehicleTypeNodes[techIndex].supportKey) SetCaseSwitch(legs, 0);
}

void _VEH_SemiTrailer::detachFromTractor() {
    runsAlone = 1;
    freeMoving = 1;
    coupledBody = nullptr;
    if (model) {
        model->cmd.contactForce[0] = qvVector();
        // From here no tractor supplies controls, so the semitrailer goes back to full braking by
        // itself.
        holdBrakes(model.get());
        model->applyLoadRequest();
    }
    tractor = nullptr;
    if (qvNode* legs = vehicleTypeNodes[techIndex].supportKey) SetCaseSwitch(legs, 0);
}

void _VEH_SemiTrailer::run() {
    holdBrakes(model.get());
    _Vehicle::run();
}

void _VEH_SemiTrailer::updateSwitches() {
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    _VEH_Tractor* t = coupledTractor();
    // Index 0 is kept for a tractor without a player, so logos move up by one: logo 4 selects
    // index 5. While free, the icon keeps its last setting.
    if (t && type.icon) setSwitchIndex(type.icon, t->player != noPlayer() ? playerLogoOf(t->player) + 1 : 0);
    if (type.supportKey) SetCaseSwitch(type.supportKey, t ? 0 : 1);
}

void _VEH_SemiTrailer::hitNotice(const qvVector& point, const qvVector& impulse) {
    _Vehicle::hitNotice(point, impulse);
    if (_VEH_Tractor* t = coupledTractor()) t->pushThroughJoint(impulse);
}

void _VEH_SemiTrailer::hit(const qvVector& /*point*/, const qvVector& impulse) {
    _VEH_Tractor* t = coupledTractor();
    if (!t || t->player == noPlayer() || !(mass > 0)) return;
    // Impulse over mass is a change of speed: 20000 on a mass of 10000 is charged as 2. The mass
    // test above keeps the division from zero.
    vehicleGameLink().hitPlayer(t->player, length(impulse) / mass, 1);
}
