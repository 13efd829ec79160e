// The pair's physics: the coupled step over both physical models, the
// towed step that places the semitrailer under the fifth wheel, and the
// placement that ends each pass of the coupled step.
#include <algorithm>
#include <cmath>

#include "physics/car_v.h"
#include "physics/collision_query.h"
#include "physics/physics_clock.h"
#include "vehicles/coupling/semitrailer.h"
#include "vehicles/coupling/tractor.h"
#include "vehicles/coupling/untangle.h"

namespace {

// The two physical models as the coupled step reaches them.
class CarPairAccess : public CoupledPairAccess {
public:
    CarPairAccess(_VEH_Tractor& tractor, _Car_V& t, _Car_V& s) : tractor_(tractor), car_{&t, &s} {}

    bool rejected(int b) const override { return car_[b]->blockedFlag != 0; }
    qvMatrix pose(int b) const override { return car_[b]->integrationPose(); }
    qvMatrix inversePose(int b) const override { return car_[b]->integrationInversePose(); }
    qvVector velocity(int b) const override { return car_[b]->getV(); }
    qvVector angularVelocity(int b) const override { return car_[b]->getStateVec3(); }
    int stepPhase(int b) override { return car_[b]->stepPhase(); }
    void coastSubstep(int b, float h) override { car_[b]->coastSubstep(h); }
    float substepLength(int b) const override { return car_[b]->substepLength(); }
    qvVector stepForce(int b) const override { return car_[b]->getForce(); }
    qvVector stepTorque(int b) const override { return car_[b]->getTorque(); }
    void advanceVelocities(int b, const qvVector& linear, const qvVector& angular) override {
        car_[b]->advanceVelocities(linear, angular);
    }
    int addForceContact(int b, const qvVector& point) override {
        return car_[b]->addContact(point, qvVector(), qvVector());
    }
    int addTorqueContact(int b) override { return car_[b]->addForcePair(qvVector(), qvVector()); }
    void setForceContact(int b, int slot, const qvVector& a, const qvVector& f) override {
        if (slot >= kMaxCarContacts) return;
        car_[b]->cmd.contactForce[slot] = a;
        car_[b]->cmd.contactThird[slot] = f;
    }
    void setTorqueContact(int b, int slot, const qvVector& a, const qvVector& t) override {
        if (slot >= kMaxCarContacts) return;
        car_[b]->cmd.pairA[slot] = a;
        car_[b]->cmd.pairB[slot] = t;
    }
    void commit(const qvMatrix& t, const qvMatrix& s) override { tractor_.commitCoupledStep(t, s); }

private:
    _VEH_Tractor& tractor_;
    _Car_V* car_[2];
};

// One body's new matrix of a pass: its room, and the matrix to the
// physical model, or, for a rejected model, to the vehicle as its target.
void commitBody(_Vehicle& v, const qvMatrix& m) {
    _Car_V* car = v.physicalModel();
    if (!car) return;
    qvNode* room = roomAfterMove(car->room, car->pos.row[3], m.row[3]);
    if (!room) {
        room = car->room;
        v.releaseLater(1);
    }
    if (car->blockedFlag) {
        v.set_vehin_mode(kVehinCoupled);
        v.modelOutput.matrix = m;
    } else {
        v.set_vehin_mode(kVehinPhysics);
        car->placeDuringIntegration(room, m);
    }
}

}  // namespace

qvVector _VEH_Tractor::fifthWheelPoint() const {
    return nodeFromBody.transformPoint(tech().lowSaddle);
}

qvVector _VEH_Tractor::kingpinPoint() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    if (!s) return qvVector();
    // The shift along the semitrailer's axis is the tractor's.
    return s->nodeFromBody.transformPoint(s->tech().topSaddle + qvVector(0, tech().shiftSaddle, 0));
}

qvVector _VEH_Tractor::fifthWheelInWorld() const {
    return M.transformPoint(fifthWheelPoint());
}

void _VEH_Tractor::pushThroughJoint(const qvVector& impulse) {
    if (!model || model->cmd.playerDriven || model->stepMode != kSpecialModeTowed) return;
    _Car_V& m = *model;
    m.jointPushImpulse = m.jointPushPending ? m.jointPushImpulse + impulse : impulse;
    m.jointPushPoint = fifthWheelInWorld();
    m.jointPushPending = 1;
}

qvVector _VEH_Tractor::kingpinInWorld() const {
    const _VEH_SemiTrailer* s = coupledSemiTrailer();
    return s ? s->getM().transformPoint(kingpinPoint()) : qvVector();
}

int _VEH_Tractor::stepCoupled() {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    _Car_V* sm = s ? s->physicalModel() : nullptr;
    if (!sm || !model) return 1;
    CoupledStepSetup setup;
    setup.fifthWheel = fifthWheelPoint();
    setup.kingpin = kingpinPoint();
    setup.mass[kCoupledTractor] = out.mass;
    setup.mass[kCoupledTrailer] = s->out.mass;
    setup.moments[kCoupledTractor] = out.inertia;
    setup.moments[kCoupledTrailer] = s->out.inertia;
    setup.load = sm->getSemiTrailerSaddleLoad(qvVector(0, 0, -1));
    CarPairAccess pair(*this, *model, *sm);
    return stepCoupledPair(pair, setup, couplingState);
}

void _VEH_Tractor::commitCoupledStep(const qvMatrix& tractorMatrix, const qvMatrix& trailerMatrix) {
    commitBody(*this, tractorMatrix);
    if (_VEH_SemiTrailer* s = coupledSemiTrailer()) commitBody(*s, trailerMatrix);
}

int _VEH_Tractor::stepTowed() {
    _VEH_SemiTrailer* s = coupledSemiTrailer();
    _Car_V* sm = s ? s->physicalModel() : nullptr;
    if (!sm || !model) return 0;
    const qvVector pt = fifthWheelPoint();
    const qvVector ps = kingpinPoint();
    const float J = length(ps);

    // The tractor's model carries the semitrailer's mass alone; the
    // semitrailer follows with the tractor's velocities, and its hits reach
    // the model through the joint.
    model->cmd.extraMass = s->out.mass;
    if (!model->cmd.playerDriven) takeJointPush(physicsDt());
    model->run();
    sm->set_V(model->V);
    sm->set_W(model->W);
    UnTangleSemiTrailer(model->pos, sm->pos);

    // The fifth wheel in the semitrailer's frame; the semitrailer turns
    // about its origin until its kingpin lever points there, then shifts
    // so that the kingpin lands on it.
    const qvVector f = sm->invPos.transformPoint(model->pos.transformPoint(pt));
    const float fl = length(f);
    // Without a lever or an axis (parallel levers) only the shift is made.
    qvVector k = ps;
    qvMatrix turned = sm->pos;
    if (J > 0 && fl > 0) {
        const qvVector lever = f * (J / fl);
        const qvVector a = cross(ps / J, lever / J);
        const float sine = std::min(length(a), 1.0f);
        if (sine > 0) {
            // The angle from both sine and cosine: a lever turned by more
            // than a right angle is turned the whole way.
            const float angle = std::atan2(sine, dot(ps, lever) / (J * J));
            turned = multiplyMatrix(rotationAboutLine(qvVector(), a / length(a), angle), sm->pos);
            k = lever;
        }
    }
    const qvVector rest = f - k;
    turned.row[3] = turned.row[3] + rotate(rest, sm->pos);

    qvNode* room = roomAfterMove(s->getRoom(), sm->pos.row[3], turned.row[3]);
    if (!room) room = sm->room;
    sm->set_Pos(room, turned);
    sm->reformPose();
    return 0;
}
