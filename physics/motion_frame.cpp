// The motion frame of the physical vehicle: the frame derived from its pose
// (inverse, forward axis, heading in the ground plane), the readouts of its
// velocity, the two stop rules, the tipped-over test and the recovery
// request, the steering angle and the kinematic bicycle model, the
// start-of-step snapshot, the wheel summaries and the copies into the
// report block. Nothing here allocates or fails.
#include <cmath>

#include "engine/pos_angles.h"
#include "physics/car_v.h"

namespace {

constexpr float kMaxSteer = 0.7853982f;      // π/4
constexpr float kFrameThreshold = 0.01f;     // travel direction after a frame reset
constexpr float kReadoutThreshold = 0.001f;  // travel direction after a velocity change
constexpr float kSpeedJump = 5.0f;           // a jump that clears the external force
constexpr float kNearStop = 1.0f;
constexpr float kUprightLimit = 0.17f;  // z of the body's Z axis below this: on its side
constexpr float kNoseLimit = 0.94f;     // |z| of the body's Y axis above this: on its nose or tail
constexpr float kStoppedLoad = 10.0f;   // normalAcceleration after a stop

int wheelsInUse(const _Car_V& car) {
    return car.NUM_W < 0 ? 0 : (car.NUM_W < MAX_W ? car.NUM_W : MAX_W);
}

// forwardAxis and heading from pos and upNormal.
void axisReadouts(_Car_V& car) {
    const qvVector& n = car.upNormal;
    car.forwardAxis = rotate(unitY, car.pos);
    car.heading = normalize(cross(cross(n, car.forwardAxis), n));
}

// The ground velocity, travel direction and signed speed from V; below the
// threshold the travel direction is the heading.
void velocityReadouts(_Car_V& car, float threshold) {
    const qvVector& n = car.upNormal;
    car.groundVelocity = cross(n, cross(car.V, n));
    car.groundSpeed = length(car.groundVelocity);
    car.travelDirection = car.groundSpeed > threshold ? car.groundVelocity / car.groundSpeed : car.heading;
    car.vel = dot(car.groundVelocity, car.heading);
    car.forwardVelocity = car.heading * car.vel;
}

void frameReset(_Car_V& car) {
    axisReadouts(car);
    car.speed = length(car.V);
    velocityReadouts(car, kFrameThreshold);
}

bool isOff(const _Car_V& car, int i) {
    return car.wheelOff[i] != 0;
}

}  // namespace

void _Car_V::refreshFrame() {
    invPos = inverse(pos);
    W = mulComponents(rotate(L, invPos), invI);
    axisReadouts(*this);
}

void _Car_V::updateKinematicReadouts() {
    const float s = length(V);
    if (std::fabs(s - speed) > kSpeedJump || s < kNearStop) {
        extraForce = qvVector();
        extraTorque = qvVector();
    }
    speed = s;
    velocityReadouts(*this, kReadoutThreshold);
}

void _Car_V::resetKinematicState() {
    if (stepMode != 0) {
        W.z = 0.0f;
        L = rotate(mulComponents(W, I), pos);
    } else {
        W = qvVector();
        L = qvVector();
    }
    L0 = L;
    kinematicYawRate = qvVector();
    turnYawRate = qvVector();
    extraTorque = qvVector();
    torqueSum = qvVector();
    stepRotation = qvMatrix();
    frameReset(*this);
}

void _Car_V::stopMotion() {
    V = V0 = turnVelocity = groundVelocity = qvVector();
    speed = groundSpeed = vel = 0.0f;
    extraForce = wheelForceSum = suspensionForceSum = qvVector();
    travelDirection = heading;
    forwardVelocity = qvVector();
    normalAcceleration = kStoppedLoad;
    apparentAcceleration = gravity;
}

void _Car_V::stopVehicle() {
    const qvVector& n = upNormal;
    V = n * dot(V, n);
    L = L - n * dot(L, n);
    kinematicYawRate = qvVector();
    speed = length(V);
    groundSpeed = 0.0f;
    for (int i = 0; i < wheelsInUse(*this); ++i) {
        wheelSliding[i] = 0;
        wheelSpin[i] = 0;
    }
    updateSlideSummary();
    allWheelsOff = frontWheelsOff = rearWheelsOff = 0;
    stepRotation = qvMatrix();
    normalAcceleration = kStoppedLoad;
    frameReset(*this);
    apparentAcceleration = gravity;
}

int _Car_V::isTippedOver() const {
    // Exactly at the limit is still upright.
    return (pos.row[2].z < kUprightLimit || std::fabs(pos.row[1].z) > kNoseLimit) ? 1 : 0;
}

int _Car_V::tryRecover() {
    if (blockedFlag && isTippedOver()) return 0;
    blockedFlag = 0;
    cmd.resetRequest = 1;
    return 1;
}

float _Car_V::steeringAngle() const {
    const DamageChannel& pull = damage[DC_STEERING];
    const int a = pull.level;
    if (a == 0) return kMaxSteer * cmd.steer;
    const float side = a > 0 ? 1.0f : -1.0f;
    // A badly pulled steering holds the wheels at half lock.
    if (std::abs(a) >= pull.maxLevel - 1) return side * 0.5f * kMaxSteer;
    const float angle = side * 0.2f * kMaxSteer + kMaxSteer * cmd.steer;
    return angle < -kMaxSteer ? -kMaxSteer : (angle > kMaxSteer ? kMaxSteer : angle);
}

void _Car_V::steeringGeometry() {
    const float delta = steerAngle;
    // A vehicle without a wheel base has no slip between its axles.
    bodySlipAngle = wheelBase > 0.0f ? std::atan(std::tan(delta) * rearAxleY / wheelBase) : 0.0f;
    sinSteer = std::sin(delta);
    sinBodySlip = std::sin(bodySlipAngle);
    sinSteerSlip = std::sin(delta - bodySlipAngle);
}

void _Car_V::kinematicTurn() {
    const float beta = bodySlipAngle;
    const float cosBeta = std::cos(beta);
    const float k = cosBeta > 0.001f ? 1.0f / cosBeta : 1000.0f;
    frontAxleSpeed = std::cos(steerAngle) * dot(vw[0], curseWVO[0]) * k;
    rearAxleSpeed = dot(vw[2], curseWVO[2]) * k;
    const float v = std::fabs(frontAxleSpeed) < std::fabs(rearAxleSpeed) ? frontAxleSpeed : rearAxleSpeed;
    turnVelocity = rotate(heading, rotationZ(beta)) * v;
    const float rate = wheelBase > 0.0f ? std::sin(steerAngle) * v / wheelBase : 0.0f;
    turnYawRate = rotate(upNormal * rate, invPos);
}

void _Car_V::rememberStepStart() {
    pos0 = pos;
    invPos0 = invPos;
    room0 = room;
    V0 = V;
    L0 = L;
    for (int i = 0; i < wheelsInUse(*this); ++i) {
        wheelPrev[i] = wheel[i];
        wheelPoint0[i] = wheelPoint[i];
        suspExtPrev[i] = suspExt[i];
    }
}

int _Car_V::updateWheelContactSummary() {
    refreshFrame();
    updateKinematicReadouts();
    const int n = wheelsInUse(*this);
    bool all = n > 0, any = false;
    for (int i = 0; i < n; ++i) {
        // A wheel with a ground plane keeps what the ground contact said.
        if (!wheel[i].onGround) {
            suspExt[i] = susp[i];
            wheelOff[i] = 1;
        }
        all = all && isOff(*this, i);
        any = any || isOff(*this, i);
    }
    allWheelsOff = all;
    anyWheelOff = any;
    if (n > 3) rearWheelsOff = isOff(*this, 2) && isOff(*this, 3);
    frontWheelsOff = isOff(*this, 0) && isOff(*this, 1);
    return frontWheelsOff;
}

int _Car_V::updateSlideSummary() {
    auto lost = [this](int i) { return wheelSliding[i] != 0 || wheelOff[i] != 0; };
    frontAxleLost = lost(0) && lost(1);
    if (NUM_W >= 4) rearAxleLost = lost(2) && lost(3);
    return rearAxleLost;
}

void _Car_V::updateWheelFrames(const qvMatrix& steer) {
    wheelFrames(steer, pos, invPos, groundVelocity, L, vel, heading);
}

void _Car_V::publishKinematics() {
    shownV = V;
    shownGroundVelocity = groundVelocity;
    shownForwardVelocity = forwardVelocity;
    shownSpeed = speed;
    shownGroundSpeed = groundSpeed;
    shownVel = vel;
    shownOdometer = odometer;
    for (int i = 0; i < wheelsInUse(*this); ++i) shownSurfaceGrip[i] = surfaceGrip[i];
}

void _Car_V::publishAngularVelocity() {
    shownW = W;
}

void _Car_V::publishPose(double, double, double, double a, double b, double c) {
    shownPos = pos;
    shownInvPos = invPos;
    shownRoom = room;
    shownAngles[0] = static_cast<float>(a);
    shownAngles[1] = static_cast<float>(b);
    shownAngles[2] = static_cast<float>(c);
    shownAcceleration = rotate(apparentAcceleration, invPos);
    const int n = wheelsInUse(*this);
    for (int i = 0; i < n; ++i) {
        shownWheelPoint[i] = wheelPoint[i];
        shownAttach[i] = T.attach[i];
    }
    shownThrottle = cmd.throttle;
    shownBrake = cmd.brake;
    shownGear = T.gear;
    shownTach = T.tach;
    const float fullScale = record().tachScale[0];
    shownTachDial = T.tach > fullScale ? fullScale : T.tach;
    shownTachMax = T.tachMax;
    shownEngineState = engineState;
    shownGearBoxDamage = damage[DC_GEAR_BOX].level;
    int rims = 0;
    for (int i = 0; i < n; ++i)
        if (damage[DC_RIM + i].level != 0) rims |= 1 << i;
    shownWheelDamage = rims;
    shownSteeringDamage = damage[DC_STEERING].level;
}

void _Car_V::reformPose() {
    double x, y, z, a, b, c;
    matrixToPosAngles(pos, x, y, z, a, b, c);
    pos = matrixFromPosAngles(x, y, z, a, b, c);
    publishPose(x, y, z, a, b, c);
}
