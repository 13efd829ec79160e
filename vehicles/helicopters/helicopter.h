// _Helicopter: the controller of a police helicopter, carried by a _Vehicle
// body in motion mode 5 (the body steps it and takes over its room, matrix
// and velocities). Each physics step it validates its target, runs the
// pursuit stages, decides where to go by its state, keeps to the road
// network, steers around obstacles and flies by its own kinematic model,
// then works its guns.
//
// The parts live in their own files: construction, placement, lamps and
// road keeping here (helicopter.cpp); the flight model (copter_flight.cpp);
// the collision protection (copter_protection.cpp); pursuit and decisions
// (copter_pursuit.cpp); shooting (copter_guns.cpp). Its world is reached
// through copter_world.h.
#pragma once

#include "engine/math.h"
#include "vehicles/helicopters/copter_way.h"
#include "vehicles/helicopters/heli_controls.h"
#include "vehicles/vehicle/vehicle_motion.h"

class qvNode;
class _Vehicle;

// Controller states.
constexpr int kHeliManual = 1;
constexpr int kHeliManual2 = 2;
constexpr int kHeliHover = 3;
constexpr int kHeliReturnAlongWay = 4;
constexpr int kHeliHold = 5;
constexpr int kHeliApproach = 6;
constexpr int kHeliAttack = 7;
constexpr int kHeliEscort = 10;
constexpr int kHeliReturnHome = 11;

// The helicopter's own pursuit radius after construction.
constexpr float kHeliDefaultRadius = 300.0f;

class _Helicopter : public HelicopterController {
public:
    _Helicopter(qvNode* room, const qvMatrix& placement, float pursuitRadius);

    // ---- placement and state (helicopter.cpp)
    void init0(qvNode* room, const qvMatrix& placement);
    void reset();
    void clearMotion();
    // The lamp and gun switch nodes below the model root (fatal when one is
    // missing).
    void initLights(qvNode* modelRoot);
    void updateLights();
    void setPlacement(qvNode* room, const qvMatrix& matrix);
    void trackRoad();
    bool disabled() const { return disabled_ != 0; }

    // ---- the body's seam
    void step() override;
    qvMatrix matrix() const override { return M; }
    qvNode* room() const override { return room_; }
    qvVector velocity() const override { return V; }
    qvVector angularVelocity() const override { return W; }
    void place(qvNode* room, const qvMatrix& matrix) override { setPlacement(room, matrix); }
    void setVelocity(const qvVector& v) override { V = v; }
    void setAngularVelocity(const qvVector& w) override { W = w; }
    void drawStep() override { updateLights(); }
    // The carrying body was in contact after its move: remembered in
    // `touched` until the controller's motion is cleared.
    void setTouched() override { touched = 1; }

    // ---- flight (copter_flight.cpp)
    void fly();
    // The next pitch attitude target from the attitude a along the unit
    // direction u; `thrust` receives 30 sin(a limited to ±π/8).
    float pitchCommand(float dt, float a, const qvVector& u, float& thrust) const;
    // The same with the pitch rate command q in place of the present one.
    float pitchCommandAt(float q, float dt, float a, const qvVector& u, float& thrust) const;
    // The heading: the forward axis without its vertical part, normalised.
    qvVector heading() const;
    // The velocity along the helicopter's own forward axis.
    float forwardSpeed() const { return dot(V, M.row[1]); }

    // ---- steering (copter_protection.cpp)
    void collision_protection();

    // ---- pursuit and decisions (copter_pursuit.cpp)
    _Vehicle* findTarget(int vipOnly, int key);
    _Vehicle* findNearestVip() { return findTarget(1, 0); }
    _Vehicle* findByKey(int key) { return findTarget(0, key); }
    _Vehicle* findNearest() { return findTarget(0, 0); }
    void pickTarget();
    int checkTargetLost();
    void pursue();
    void setState(int newState);
    void command(int storedState, int key);
    void decide();
    int goHome();
    void hoverAndWatch();
    void approach(_Vehicle* v) { takeTarget(v, kHeliApproach); }
    void escort(_Vehicle* v) { takeTarget(v, kHeliEscort); }
    void attack(_Vehicle* v) { takeTarget(v, kHeliAttack); }

    // ---- guns (copter_guns.cpp)
    void fire();
    void updateGuns();

    // ---- fields, in the controller's order
    qvMatrix M, invM;
    qvNode* room_ = nullptr;
    qvVector V, W;  // W.z the yaw rate
    float pitchRate = 0;
    _Way way;
    int wayFrozen = 0;
    float blinkTime = 0;
    int blinkState = 0;
    qvNode* searchLight = nullptr;
    qvNode* blinkLight = nullptr;
    qvNode* staticLight = nullptr;
    qvVector groundPoint, collisionPoint, collisionNormal;
    int lastDecision = 0;
    // Side, forward, vertical, angular, pitch attitude.
    float dampSide = 0.99f, dampForward = 0.99f, dampVertical = 0.99f, dampAngular = 0.99f, dampPitch = 0.99f;
    float lastPitchTarget = 0;
    int state = kHeliHover;
    int savedState = 0;
    int escortPhase = 0;
    _Vehicle* target = nullptr;
    _Vehicle* targetTrailer = nullptr;
    qvVector home;
    float radius = kHeliDefaultRadius;
    int homeRoomId = -1;
    int lastSight = 0;
    float lastSightTime = 0;
    int fireRequest = 0;
    float leftShotTime = 0, rightShotTime = 0;
    int flashPhase = 0;
    int touched = 0;  // the body touched something (setTouched)
    qvNode* gunLeft = nullptr;
    qvNode* gunRight = nullptr;
    float headingWander = 0, headingWanderRate = 0;
    float heightWander = 0, heightWanderRate = 0;
    int pursuitStage = 0;
    float stageTime = 0;
    float motionStamp = 0;
    HeliControls controls;
    int disabled_ = 0;

private:
    void takeTarget(_Vehicle* v, int newState);
    // The target still in the list, and its coupled semitrailer.
    void validateTarget();
    // Sight of the vehicle along a segment query (it or its semitrailer).
    bool seen(_Vehicle* v, _Vehicle* trailer);
    void pursuitRule();
};

namespace copter {
// The distance the helicopter needs to stop along the unit horizontal
// direction u at full braking.
float run(const _Helicopter& h, const qvVector& u);
}  // namespace copter

// Where a plane (point p, unit normal n) crosses the circle about centre c
// with unit axis `axis` through start point s: the crossing point, the arc
// length from s and the unit tangent there; the number of crossings.
int get_cross_plane_circle(const qvVector& p, const qvVector& n, const qvVector& c, const qvVector& axis,
                           const qvVector& s, qvVector& crossing, float& arc, qvVector& tangent);
// The same for the turning circle of a body at s moving along the unit
// heading at `speed` with the yaw rate about the vertical axis `axis`.
int get_cross_plane_circle_Nw(const qvVector& p, const qvVector& n, const qvVector& s,
                              const qvVector& heading, float speed, const qvVector& axis, float yawRate,
                              qvVector& crossing, float& arc, qvVector& tangent);

// The level the helicopter reads from a vehicle's pursuit level: 21 to 29
// count as 0.
int effectiveLevel(int pursuitLevel);

// One shot along a segment from the room, ignoring the owner; power 2.0
// for the helicopter's guns, 0.1 for the police cars.
void shootBullet(qvNode* room, const qvVector& start, const qvVector& end, _Vehicle* owner, float power);
