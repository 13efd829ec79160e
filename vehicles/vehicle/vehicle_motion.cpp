// The vehicle's motion step: where its body wants to be at the end of the
// frame, computed by plain kinematics, by the physical model or by the
// helicopter, and left in one form (target matrix, V, iW, wMP, the step's
// displacement and rotation) for the collision-aware move of the body.
// Every step also refreshes the wheel visuals from the quantised record, so
// that a vehicle and its replicas show the same wheels.
#include <cmath>
#include <cstdio>

#include "engine/pos_angles.h"
#include "physics/geometry.h"
#include "physics/physics_clock.h"
#include "vehicles/vehicle/model_view.h"
#include "vehicles/vehicle/vehicle.h"
#include "vehicles/vehicle/vehicle_type_nodes.h"

namespace {

constexpr float kPositionLimit = 15000;  // _MovingItem::kMaxPosition
constexpr float kOutputSpeedLimit = 150;
constexpr float kContactSpeedLimit = 100;
constexpr float kUprightZ = 0.6f;          // below it the reduced set is left
constexpr float kClearContactTime = 1.0f;  // s without contact before the reduced set
constexpr float kNearFactor = 1.5f;        // squared-radius margin of a neighbour
constexpr float kNoseStandCos = 0.866f;    // forward axis within 30° of the contact normal
constexpr int kPlainModelStepping = 1;     // the model's special mode that takes a joint push

qvMatrix translationBy(const qvVector& d) {
    qvMatrix t;
    t.row[3] = d;
    return t;
}

// The body turned about its own origin by iW over dt, placed by `start`,
// then moved by dt · V in the world.
qvMatrix kinematicTarget(const qvMatrix& start, const qvVector& V, const qvVector& iW, float dt) {
    const float w = length(iW);
    const qvMatrix R = w > 0 ? rotationAboutLine(qvVector(), iW / w, w * dt) : qvMatrix();
    return multiplyMatrix(multiplyMatrix(R, start), translationBy(V * dt));
}

// x truncated and kept as a byte (modulo 256, as the record packs it);
// 0 for a value that is not a number.
int byteOf(float x) {
    if (!std::isfinite(x)) return 0;
    return static_cast<int>(std::fmod(std::trunc(x), 256.0f));
}

}  // namespace

qvVector stepRotationOf(const qvMatrix& turn) {
    qvMatrix q = turn;
    q.row[3] = qvVector();
    double x, y, z, a1, a2, a3;
    matrixToPosAngles(q, x, y, z, a1, a2, a3);
    if (std::fabs(a3) < 0.01) a3 = (std::fabs(a3) + 0.001) * a3 * 100;
    return qvVector(static_cast<float>(-a2), static_cast<float>(a3), static_cast<float>(a1));
}

void _Vehicle::make_new_Pos() {
    // 1. Preamble.
    netVehIn.signal &= ~_NetVehIn::kSignalEngine;
    const float dt = physicsDt();
    for (uint8_t& f : netVehIn.cornerFlags) f = 0;
    const qvMatrix start = prevM;
    qvMatrix Mt = start;
    motionFlags |= kMotionModelPending;

    // 2. By the motion mode.
    switch (vehinMode) {
        case kVehinFromData:
            V += acceleration * dt;
            setPointSet(0);
            Mt = kinematicTarget(start, V, iW, dt);
            modelOutput.takeOver = 0;
            speedReadout = length(V);
            break;
        case kVehinHelicopter:
            if (!helicopter) break;
            helicopter->step();
            modelOutput.matrix = helicopter->matrix();
            modelOutput.room = helicopter->room();
            modelOutput.V = helicopter->velocity();
            modelOutput.iW = helicopter->angularVelocity();
            Check_V(modelOutput.matrix.row[3], "in.main#1", kPositionLimit);
            Mt = modelOutput.matrix;
            V = modelOutput.V;
            iW = modelOutput.iW;
            wMP = rotate(mulComponents(iW, inertia), Mt);
            break;
        case kVehinPositioned: {
            // Without drawn wheels there is no mean travel to show.
            if (visualWheelCount > 0) {
                float s = 0;
                for (int i = 0; i < visualWheelCount; ++i) s += 0.5f * suspensionTravel[i];
                for (int i = 0; i < visualWheelCount; ++i) modelOutput.suspension[i] = s / visualWheelCount;
            }
            Check_V(modelOutput.matrix.row[3], "in.main#4", kPositionLimit);
            Mt = modelOutput.matrix;
            Mt.row[3] = modelOutput.matrix.transformPoint(-couplingOffset);
            Check_V(modelOutput.V, "_Vehicle::make_new_Pos #1", kOutputSpeedLimit);
            V = modelOutput.V;
            iW = modelOutput.iW;
            wMP = rotate(mulComponents(iW, inertia), Mt);
            setPointSet(1);
            modelOutput.takeOver = 0;
            speedReadout = length(V);
            break;
        }
        case kVehinPosed:
            Check_V(modelOutput.matrix.row[3], "in.main#5", kPositionLimit);
            Mt = modelOutput.matrix;
            setPointSet(1);
            modelOutput.takeOver = 0;
            speedReadout = length(V);
            break;
        case kVehinPhysics:
        case kVehinCoupled:
            if (!drivenStep(start, dt, Mt)) return;
            break;
        default:
            break;
    }

    // 4. The step's result.
    if (modelOutput.takeOver && model) {
        takeModelPreviousPose();
        Check_V(modelOutput.V, "_Vehicle::make_new_Pos #2", kOutputSpeedLimit);
        V = modelOutput.V;
        stepDisplacement = V * dt;
    } else if (collisionFlags & kContact) {
        if (vehinMode != kVehinHelicopter && vehinMode != kVehinPhysics) V = modelOutput.V;
        Check_V(V, "_Vehicle::make_new_Pos #3", kContactSpeedLimit);
        stepDisplacement = V * dt;
    } else {
        stepDisplacement = Mt.row[3] - start.row[3];
        if (vehinMode != kVehinPositioned && vehinMode != kVehinHelicopter &&
            vecOutOfCube(V, kOutputSpeedLimit))
            limit();
    }
    stepRotation = stepRotationOf(multiplyMatrix(Mt, inverse(start)));
    lastSetV = V;
    lastSetIW = iW;
    lastSetWMP = wMP;

    // 5. Dust and 6. spray from the wheels; 7. the wheels as every station
    // shows them.
    dustFromWheels();
    sprayFromWheels();
    updateWheelVisuals();
}

// The driven step of modes 1 and 4. False when the body's own kinematics
// moved it (no model) and the step ends there.
bool _Vehicle::drivenStep(const qvMatrix& start, float dt, qvMatrix& Mt) {
    if (!model) {
        _MovingItem::make_new_Pos();
        setPointSet(1);
        return false;
    }
    surfaceNoise = surfaceNoisePitch = 0;
    netVehIn.I6 = netVehIn.I7 = 0;
    int reduced = 0;
    if (modelOverturned(*model) && !model->tryRecover()) {
        if (vehinMode == kVehinPhysics) {
            rigidBoxStep(start, dt, Mt);
        } else {
            Check_V(model->shownPos.row[3], "in.main#2", kPositionLimit);
            Mt = model->shownPos;
            speedReadout = length(model->getV());
        }
        readouts.speed = speedReadout;
        readouts.engineSpeed = model->shownTach;
        readouts.engineSpeedDial = model->shownTachDial;
        engineFlagReadout = 0;
    } else {
        reduced = modelStep(dt, Mt);
    }
    setPointSet(reduced);
    return true;
}

// An overturned model: the body falls and tumbles as a rigid box; standing
// on its nose or tail it is kicked over about its X axis.
void _Vehicle::rigidBoxStep(const qvMatrix& start, float dt, qvMatrix& Mt) {
    _MovingBox::make_new_Pos(0.0f);
    if (collisionFlags & kContact) {
        const qvVector a = M.row[1];
        const float d = dot(a, lastNormal);
        if (std::fabs(d) > kNoseStandCos) {
            const float k = std::fabs(a.z) - kNoseStandCos;
            qvVector kick(2 * k, 0, 0);
            if (a.z > 0) kick = -kick;
            iW = divComponents(rotate(wMP, invM), inertia) + kick;
            wMP = rotate(mulComponents(iW, inertia), M);
        }
    }
    Mt = kinematicTarget(start, V, iW, dt);
    modelOutput.takeOver = 0;
    model->set_V(V);
    model->set_iW(wMP);
    speedReadout = length(V);
}

// The model runs the step; its results become the body's target. The
// reduced-collision argument: 1 while the vehicle rests on its wheels
// clear of walls and other bodies.
int _Vehicle::modelStep(float dt, qvMatrix& Mt) {
    motionFlags &= ~kMotionModelPending;
    if (freeMoving) {
        if (!model->cmd.playerDriven) {
            takeJointPush(dt);
            choosePhysicsDetail();
        }
        model->run();
        takePhysicsStep(&stepRecord);
    }
    takeModelOutput();
    V = modelOutput.V;
    iW = modelOutput.iW;
    acceleration = modelOutput.acceleration;
    Check_V(modelOutput.matrix.row[3], "in.main#3", kPositionLimit);
    Mt = modelOutput.matrix;
    wMP = rotate(mulComponents(iW, inertia), Mt);

    int r = 1;
    if ((collisionFlags & kContact) || physicsTime() - collisionTime < kClearContactTime ||
        Mt.row[2].z < kUprightZ) {
        r = 0;
    } else if (_MovingItem* near = neighbours[0]) {
        const qvVector dv = V - near->V;
        const qvVector dp = M.row[3] - near->M.row[3];
        float rad = near->radius + radius;
        if (dot(dv, dp) < 0) rad += length(dv) * dt;
        if (neighbourDist2[0] < kNearFactor * rad * rad) r = 0;
    }

    // 10. The readouts, kept here and in the record.
    speedReadout = model->shownSpeed;
    readoutsFromModel(*model, readouts);
    readouts.lampsWorking = lampsWorking;
    engineFlagReadout = model->shownEngineState == 2 ? 1 : 0;
    if (engineFlagReadout) netVehIn.signal |= _NetVehIn::kSignalEngine;

    // 11. The tyres on the ground.
    TyreNoiseWheel wheels[kTechWheelSlots];
    const int n = tyreNoiseWheels(*model, physicalWheelCount, wheels);
    const TyreNoise noise = tyreNoiseOf(wheels, n, model->shownGroundSpeed, model->shownVel);
    if (noise.written) {
        surfaceNoise = noise.level;
        surfaceNoisePitch = noise.pitch;
    }
    packReadouts(readouts, surfaceNoise, surfaceNoisePitch, netVehIn);
    return r;
}

// The model's published step results in the vehicle's output block.
void _Vehicle::takeModelOutput() {
    const _Car_V& m = *model;
    modelOutput.matrix = m.shownPos;
    modelOutput.V = m.shownV;
    modelOutput.iW = m.shownW;
    modelOutput.acceleration = m.shownAcceleration;
    modelOutput.steering = m.shownSteerAngle;
    for (int i = 0; i < physicalWheelCount && i < MAX_W; ++i) {
        modelOutput.suspension[i] = m.shownSuspExt[i];
        modelOutput.spin[i] = m.shownWheelAngle[i];
    }
    modelOutput.room = m.shownRoom;
}

// A pending push of a joint becomes a contact of the model's coming step,
// at the push point in the model's body axes, with the force that gives
// the impulse over the step.
void _Vehicle::takeJointPush(float dt) {
    _Car_V& m = *model;
    if (!m.jointPushPending || m.stepMode != kPlainModelStepping || dt <= 0) return;
    m.addContact(m.invPos.transformPoint(m.jointPushPoint), m.jointPushImpulse / dt, qvVector());
    m.jointPushPending = 0;
}

// A take-over: the model's own previous pose replaces the body's start.
void _Vehicle::takeModelPreviousPose() {
    prevRoom = model->room0;
    prevM = model->pos0;
    prevInvM = model->invPos0;
}

void _Vehicle::updateWheelVisuals() {
    const float steer = modelOutput.steering;
    netVehIn.steering = static_cast<int8_t>(byteOf(steer / kMaxSteeringAngle * 127));
    steeringNormalised = steer / kMaxSteeringAngle;
    const _Car_V_STR& rec = tech();
    const VehicleTypeNodes& type = vehicleTypeNodes[techIndex];
    for (int i = 0; i < visualWheelCount && i < kTechWheelSlots; ++i) {
        const float travel = suspensionTravel[i];
        const float q = travel != 0 ? modelOutput.suspension[i] / travel * 255 : 0;
        netVehIn.compression[i] = static_cast<uint8_t>(byteOf(q));
        if (i < physicalWheelCount)
            wheelSpin[i] = modelOutput.spin[i];
        else if (i - 2 >= 0 && i - 2 < physicalWheelCount)
            wheelSpin[i] = modelOutput.spin[i - 2] + kNeighbourWheelSpin;
        else if (i - 4 >= 0 && i - 4 < physicalWheelCount)
            wheelSpin[i] = modelOutput.spin[i - 4] - kNeighbourWheelSpin;
    }
    for (int i = 0; i < visualWheelCount && i < kTechWheelSlots; ++i) {
        qvMatrix w = rotationX(wheelSpin[i]);
        if (rec.steeringWheels[i])
            w = multiplyMatrix(w, rotationZ(netVehIn.steering * kMaxSteeringAngle * (1.0f / 127)));
        w.row[3] = type.wheelMatrix[i].row[3];
        w.row[3].z -= netVehIn.compression[i] * suspensionTravel[i] * (1.0f / 255);
        wheelMatrix[i] = w;
    }
}

// ---- the motion mode

void _Vehicle::set_vehin_mode(int mode) {
    if (vehinMode == kVehinPhysics && mode != kVehinPhysics && model) model->clearStepMode();
    if (mode == kVehinPhysics) {
        if (vehinMode == kVehinPhysics) return;
        if (vehinMode == kVehinPositioned && vecOutOfCube(V, kContactSpeedLimit)) set_V(qvVector(), nullptr);
        Check_V(V, "_Vehicle::set_vehin_mode#2", kContactSpeedLimit);
        if (model) model->placeForMode(3, room, M, V, iW);
        vehinMode = kVehinPhysics;
        return;
    }
    if (mode == kVehinPositioned) {
        modelOutput.V = qvVector();
        modelOutput.iW = qvVector();
    }
    vehinMode = mode;
}

// ---- the setters

void _Vehicle::set_Pos(qvNode* room_, const qvMatrix& matrix) {
    _MovingBox::set_Pos(room_, matrix);
    if (helicopter) helicopter->place(room_, matrix);
    if (!model || vehinMode != kVehinPhysics) return;
    if (collisionFlags & kContact)
        model->placeOnGround(1, room_, matrix);
    else if (modelOverturned(*model))
        model->set_Pos(room, M);
}

void _Vehicle::set_V(const qvVector& v, const char* text) {
    char prefix[160];
    std::snprintf(prefix, sizeof prefix, "%s%s_Vehicle::set_V:", text ? text : "\n", text ? "\n" : "");
    _MovingBox::set_V(v, prefix);
    if (helicopter) helicopter->setVelocity(V);
    if (model) model->set_V(v);
}

void _Vehicle::set_iW(const qvVector& w, const char* text) {
    _MovingBox::set_iW(w, text);
    if (helicopter) helicopter->setAngularVelocity(iW);
    if (model) model->set_iW(wMP);
}

void _Vehicle::set_wMP(const qvVector& L, const char* text) {
    _MovingBox::set_wMP(L, text);
    if (helicopter) helicopter->setAngularVelocity(iW);
    if (model) model->set_iW(L);
}

void _Vehicle::setOwner(int owner) {
    setVip(owner != 0);
    // A player's truck driven here is the active body near which the copies
    // of other stations' bodies move with collisions: without it a copy
    // stands where its host last placed it, and a truck that drives into
    // it passes through.
    setActiveFlag(owner != 0 && !isReplica ? 1 : 0);
    if (!model) return;
    // The truck a player drives burns its own fuel; the simulation keeps the
    // tanks of the vehicles it drives.
    model->cmd.playerDriven = owner ? 1 : 0;
    model->cmd.fuelUse = owner ? 1 : 0;
}

void _Vehicle::placeAt(qvNode* room_, const qvMatrix& matrix) {
    _MovingBox::set_Pos(room_, matrix);
    if (helicopter) helicopter->place(room_, matrix);
    if (model) model->placeOnGround(2, room_, matrix);
}

void _Vehicle::placeAtOnGround(qvNode* room_, const qvMatrix& matrix) {
    _MovingBox::set_Pos(room_, matrix);
    if (helicopter) helicopter->place(room_, matrix);
    if (model) model->placeOnGround(1, room_, matrix);
}
