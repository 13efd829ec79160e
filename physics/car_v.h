// `_Car_V`: the physical model of one vehicle. A rigid body with a mass,
// principal moments of inertia and a pose in the world, standing on up to
// MAX_W wheels with springs, driven by an engine through a gear box, with
// seven wearing tech systems and 27 damage channels. Every world vehicle
// (lorry, tractor, semitrailer, car) owns one; the computer-driven car
// derives from it and replaces its step.
//
// The model is plain public data shared by all of the vehicle physics: the
// ground contact, the wheel forces, the power train, the control step, the
// damage rules and both step models read and write these members by name.
// Conventions: SI units in 32-bit floats (engine speed in revolutions per
// second); Z up, Y forward, X right; `pos` maps the body frame (origin at
// the centre of mass) to the world for row vectors, `invPos` is its
// inverse; "body axes" means rotated by `invPos`, "world axes" by `pos`.
// Per-wheel arrays hold MAX_W entries of which the first NUM_W are used.
//
// Results leave the model through the report block, whose members begin
// with "shown"; the world vehicle reads it after each step and placement.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "physics/car_command.h"
#include "physics/car_limits.h"
#include "physics/car_tech_block.h"
#include "physics/damage_channel.h"
#include "physics/filter.h"
#include "physics/integration_state.h"
#include "physics/random_event.h"
#include "physics/tech_system.h"
#include "physics/vehicle_world.h"
#include "physics/wheel_contact.h"
#include "render/node_query.h"

class qvNode;

// Results of addContact and addForcePair when their list holds 5 entries.
constexpr int kContactListFull = -1;

class _Car_V : public RandomFaultTarget {
public:
    // Every member at its construction value; the tech data follows with
    // loadTechRecord and the pose with the placement.
    _Car_V();
    // The vehicle of tech record `techIndex` (tech data, breakdowns, random
    // wheel angles), placed at `placement` in `room` and stood on the ground
    // under it, at rest in neutral with a full tank, ready for its first
    // step. Fatal for a null room and for a wheel layout the model cannot
    // carry.
    _Car_V(qvNode* room, qvMatrix placement, int techIndex);
    ~_Car_V() override;
    _Car_V(const _Car_V&) = delete;
    _Car_V& operator=(const _Car_V&) = delete;

    // The per-frame step (the computer-driven car replaces it): a skip
    // request is consumed without a step; otherwise the phases of the step
    // run until stepPhase answers 0. A frame of length 0 (the first frame,
    // a pause) only publishes the pose.
    virtual void run();

    // ---- step protocol
    // One phase of the step: 0 when the step is complete or was not done;
    // 1 prepared, 2 and more a sub-step done with more to follow, -1 the
    // sub-steps are done and the finish follows. Modes 0 and 1 (and every
    // mode while phasedStepEnabled is 0) run the single pass in one call.
    int stepPhase();
    // In modes 2 and 3 one integration sub-step and its answer; 0 otherwise.
    int integrateByMode();
    void setSpecialMode(int mode) { stepMode = mode; }
    // Mode 1 becomes 3; any other mode becomes 1.
    void toggleFullDynamics() { stepMode = stepMode == 1 ? 3 : 1; }
    void clearStepMode() { stepMode = 0; }
    // Modes 0 and 1 only set the mode; modes 2 and 3 first stand the body on
    // the ground at m (tilted onto the road) with velocity v (world axes)
    // and angular velocity w (body axes). Other values do nothing.
    void placeForMode(int mode, qvNode* room, const qvMatrix& m, const qvVector& v, const qvVector& w);
    // Mode 0 clears the mode; a mode 1..3 other than the current one is set
    // and the body placed as placeForMode places it (for mode 1 too). The
    // current mode and other values do nothing.
    void switchStepMode(int mode, qvNode* room, const qvMatrix& m, const qvVector& v, const qvVector& w);

    // ---- the two step models
    // The single-pass step of modes 0 and 1: kinematic steering, a point
    // mass sliding along the ground, the pose from the wheels' ground.
    void run1();
    // The common start of both models: the weight, a pending reset
    // request, the step's start copies, the wheel summaries and the
    // per-wheel values the force sums begin from.
    void startStep();
    // The traction of the step from the wheels' drive forces, added to the
    // friction and steering terms: suspensionForceSum, wheelTorqueSum,
    // wheelForceSum and torqueSum.
    void sumTraction();
    // The full-dynamics prediction: the frame's controls and wheel forces,
    // one Euler step over the frame and the ground at the predicted pose.
    // 1, or -1 for a blocked body (nothing more this frame).
    int prepareStep();
    // Loads the integrator from the frame's start, chooses the sub-steps
    // and computes the air forces.
    void beginIntegration();
    // One integration sub-step: 1 while more sub-steps follow, else 0.
    int integrateSubstep(int unused = 0);
    // The integrator's pose one step of h on from integrationFramePrev:
    // turned with the mean of the last two angular velocities and moved by
    // `velocity`; the body-axis values follow.
    void poseFromPrevious(float h, const qvVector& velocity);
    // Advances the integrator's velocities by the linear acceleration a
    // (local axes) and the angular acceleration alpha (body axes).
    void advanceVelocities(const qvVector& a, const qvVector& alpha);
    // The plane wheel i stands on during the sub-steps, between the frame's
    // start contact S and the predicted contact R (local axes), seen from the
    // body frame Fr: its point G under the wheel's mount and its normal n
    // (written on every path). 1 when it can carry the wheel, 0 when its
    // normal faces away from the body.
    int wheelGroundPlane(qvVector& G, qvVector& n, const qvMatrix& Fr, const qvVector& S, const qvVector& R,
                         int i) const;
    // The ground of wheel i in the current sub-step: its point under the
    // wheel's mount and normal (local axes) and the depth d of the hub
    // above it along the body's Z axis (negative below); without a plane
    // the wheel hangs 10 travels deep with no normal.
    struct WheelGround {
        qvVector point, normal;
        float d = 0.0f;
        bool contacts = false;  // both the frame's start and the prediction found ground
        bool onPlane = false;   // and the plane carries the wheel
    };
    WheelGround groundUnderWheel(int i) const;

    // ---- the integrator opened to the coupled tractor and semitrailer step
    void putV(const qvVector& v) { integ.sV = v; }
    // Angular momentum in local axes; the body-axis values follow.
    void putW(const qvVector& l);
    // Angular velocity in body axes; the momenta follow.
    void putStateVec3(const qvVector& w);
    qvVector getV() const { return integ.sV; }
    qvVector getW() const { return integ.sL; }
    qvVector getStateVec3() const { return integ.sWb; }
    // The current body-to-world matrix of the integration, and its inverse.
    qvMatrix integrationPose() const;
    qvMatrix integrationInversePose() const;
    qvVector getForce() const { return integ.forceTotalCopy; }
    qvVector getTorque() const { return integ.torqueTotal; }
    float substepLength() const { return integ.substepSeconds; }
    // Places the body at m (body to world) in the middle of the
    // integration; once the frame's sub-steps are over the vehicle's pose
    // and room follow as well.
    void placeDuringIntegration(qvNode* room, const qvMatrix& m);
    // A sub-step of length h for a blocked body whose own step has ended:
    // from the frame's start it coasts under its weight and the frame's
    // external contacts.
    void coastSubstep(float h);
    // A tipped-over body hangs its wheels at full travel and is blocked:
    // true then, false for a body on its wheels.
    bool blockIfTippedOver();
    // room follows the passage from the step's start to the current pose.
    void followRoom();

    // ---- random breakdowns: the answer to a due event of type 0..3 (a
    // bent front rim, the engine, the gear box, a burst tyre): 1 something
    // broke, 2 nothing left to break, 0 for any other type.
    int applyRandomFault(int type) override;
    void setBreakdownFlag() override { breakdownFlag = 1; }

    // Everything that follows from tech record `techIndex` and the model's
    // body node frame (vehicleBodyNodeFrame): mass and inertia, wheel
    // layout and suspension, the seven tech systems, the drive line, the
    // air coefficients, static loads and brake limits; T0 = T. Draws no
    // random numbers and leaves the pose alone. Fatal for a wheel count the
    // arrays cannot hold and for a six-wheel layout that is not a front
    // axle and a tandem.
    void loadTechRecord(int techIndex);
    // Load shares, static loads, brake limits (in T and T0) and the
    // suspension extension of the vehicle at rest.
    void restLoads();

    // ---- command block
    void setCommandFlags(int analogPedalsOn, int analogSteeringOn);
    // Appends to the first contact list (point in body axes, force in world
    // axes, a second force): the entry's index, or kContactListFull.
    int addContact(const qvVector& point, const qvVector& force, const qvVector& third);
    // Appends to the second list: the entry's index, or kContactListFull.
    int addForcePair(const qvVector& a, const qvVector& b);

    // ---- static wheel loads and the semitrailer coupling
    // Each wheel's share of the weight at rest, from the wheel layout.
    void made_fsm();
    // Static loads, spring stiffness and brake limits; wheels 2 and up
    // carry `extra` (N) in equal parts.
    void setStaticLoads(float extra);
    // The same on a tractor that carries a semitrailer.
    void requestStaticLoads(float extra);
    // New mass and inertia; the wheel mounts (through the inverse of the
    // model's body node frame) and everything derived from them.
    void setMassAndInertia(float newMass, const qvMatrix& bodyNodeFrame, const qvVector& inertia);
    // On a semitrailer that is coupled: one more wheel, the kingpin support.
    void attachSemiTrailer();
    // Places the support wheel for a coupled or a released semitrailer;
    // 1 when done, 0 unless the vehicle is a coupled semitrailer.
    int placeSaddleSupport(bool released);
    // Releases a coupling; the role that was released (0 for none).
    int applyLoadRequest();
    // On a semitrailer: the static load (N) its kingpin puts on the
    // tractor's fifth wheel.
    float getSemiTrailerSaddleLoad(const qvVector& direction);

    // ---- engine and gear box
    // The power-train step: pedals, engine states, engine speed, gear
    // changes, fuel and the drive force at the wheels.
    void make_inner();
    // Feeds the engine-speed filter with what the wheels impose and sets tach.
    void correct_tach(float wheelTach);
    // The engine speed gear g imposes from the speed along the heading;
    // 0 in neutral and with no driven wheel on the ground.
    float wheelTach(int g) const;
    float fullTorque(float t) const;
    float currentFullTorque() const { return fullTorque(T.tach); }
    float engineDrag(float t) const;
    // The engine torque at speed t and throttle th: drag blended into the full
    // torque (`engineTorque` is the engine's reaction torque on the body).
    float engineTorqueAt(float t, float throttle) const;
    // The throttle at which the engine's torque is 0 at speed t.
    float balanceThrottle(float t) const;
    float gearForce(float torque, int g) const;
    float gearForce(float torque) const { return gearForce(torque, T.gear); }
    // The grip force the driving wheels on the ground can transmit, N.
    float drivingLoad() const;
    // The traction limit of the throttle: 1, or a factor 0..0.9.
    float engineLoadFactor() const;
    void setAutoGear(int a);
    void set_NeutralGearBox();
    // Top speed in gear n, and over all gears, for the record and this mass.
    float maxSpeedInGear(int n) const;
    float bestGearValue() const;

    // ---- control step
    // Steering, parking-brake latch, the power train, and the clearing of
    // the step's one-shot inputs and ground events.
    void controlStep();

    // ---- damage
    // A collision at p (body axes) pushing along d (world axes) with
    // strength x (from 2): the wheels near p when d lifts them, the engine
    // and the gear box when the hit comes from the front.
    void collisionDamage(const qvVector& p, const qvVector& d, float x);
    // The levels into the step's tyre radii, steering pull, brake limits and
    // gear box.
    void check_damage();
    // Moves channel a against a budget *m at price c per unit of value:
    // *m > 0 repairs toward 0, *m < 0 buys damage. 1 when the budget ran out
    // on the way, 0 when the end was reached (the rest stays in *m) or when
    // nothing was done (no budget, a channel outside 0..26, a price below 0).
    int moveControl(int a, float* m, float c);
    // Repairs channel a down to the lower boundary of its level: 1 when the
    // budget covered it, 0 otherwise.
    int repairLevelFraction(int a, float* m, float c);
    // The setters change nothing while damage is disabled, nor for a channel,
    // value or level out of range.
    void setDamageValue(int a, float v);
    void setDamageLevel(int a, int l);
    void raiseDamageLevel(int a);
    int getDamageValues(float values[MAX_CARV_DAMAGE]) const;
    int setDamageValues(const float values[MAX_CARV_DAMAGE]);
    // The 35-float state vector: channel values, odometer, tech states.
    int get_state(float state[kCarStateSize]) const;
    int set_state(const float state[kCarStateSize]);
    // The factor (at most 1) by which damage limits the speed.
    float damageSpeedFactor() const;

    // ---- placement and state setters
    // The pose and room; the wheels' ground values back to their defaults.
    // placeAt also renews the load shares and static loads.
    void set_Pos(qvNode* room, const qvMatrix& m);
    void placeAt(qvNode* room, const qvMatrix& m);
    // Finds the road within 28 m above or below the placement and stands
    // the body on it: kind 1 keeps the placement, kind 2 tilts the body
    // onto the road's normal and lifts it to its ride height. The step's
    // start copies follow the new pose.
    void placeOnGround(int kind, qvNode* room, const qvMatrix& m);
    // The placement of a body of the coupled tractor and semitrailer step:
    // onto the road, then posed on its wheels' ground; the step's start
    // copies keep the pose from before.
    void settleOnGround(qvNode* room, const qvMatrix& m);
    // Rights a blocked body (pitch and roll removed, stood on the road): 0;
    // 1 and nothing done when it was not blocked.
    int setUpright();
    // One ground plane under every wheel: each wheel's contact where the
    // line through its mount along the body's Z axis meets the plane.
    void setGroundPlane(int flag, const qvVector& point, const qvVector& normal);
    // Velocity (world axes; fatal beyond 100 m/s across), angular momentum
    // (world axes) and angular velocity (body axes); each sets the other
    // angular value and publishes.
    void set_V(const qvVector& v);
    void set_iW(const qvVector& l);
    void set_W(const qvVector& w);

    // ---- motion frame
    // invPos, W, the forward axis and the heading from pos.
    void refreshFrame();
    // speed, ground velocity, travel direction and signed speed from V; a
    // jump of the speed or a near stop clears the external force and torque.
    void updateKinematicReadouts();
    // The settle rule of the full-dynamics step: the yaw spin dropped.
    void resetKinematicState();
    // Velocities, speeds and force sums to zero (the spin is kept).
    void stopMotion();
    // Of the motion only what runs along the ground normal stays; the spin
    // about the normal stops.
    void stopVehicle();
    int isTippedOver() const;
    // Asks for a reset of a blocked body that is no longer tipped over: 1
    // when asked, 0 while it still lies tipped over.
    int tryRecover();
    // The front wheels' angle from the steering output and the steering
    // damage, radians within ±π/4.
    float steeringAngle() const;
    void steeringGeometry();
    void kinematicTurn();
    void rememberStepStart();
    // The wheels without a ground plane hang free; the off summaries; the
    // result is frontWheelsOff.
    int updateWheelContactSummary();
    // frontAxleLost and rearAxleLost; the result is rearAxleLost.
    int updateSlideSummary();
    void updateWheelFrames(const qvMatrix& steer);
    // Copies into the report block.
    void publishKinematics();
    void publishAngularVelocity();
    void publishPose(double x, double y, double z, double a, double b, double c);
    // pos rebuilt from its position and angles (shear and scale removed),
    // then published.
    void reformPose();

    // ---- ground contact
    // Probes the ground under wheel i through world point p (along the
    // body's Z axis), in `node` or in the room reached from the step's
    // start: 1 contact, 0 no ground, 2 the way to p is blocked. Unless
    // `keep`, the surface's grip, bumps and rolling resistance follow.
    int probeWheel(int keep, const qvVector& p, qvNode* node, int i);
    // The surface under wheel i from its ground query q (its hit point moved
    // under the tyre's outer half): grip, bumps and rolling resistance.
    void readSurface(NodeQuery& q, int i);
    // The room reached from the step's start position to `point` raised by
    // 1 m: 1 free, 0 blocked (`point` then moves to the obstacle).
    int findRoom(qvVector& point, qvNode*& node);
    // The mean ground of the wheels that touch the road, into `query` along
    // its segment; 0 when no such wheel stands on the ground.
    int touchingAverage(NodeQuery& query);
    // Grip, rolling coefficient, bumps and the push and spike events of the
    // surface under wheel i: the effective surface kind (13 after a spike
    // strip), 0 without a surface record.
    int surfaceResponse(NodeQuery& query, int i);
    // Wheel i's rolling resistance on the query's surface under the normal
    // load N (kind 0: the record's own kind).
    void rollingResistance(const NodeQuery& query, int i, int kind, float normalLoad);
    // Probes every wheel at the current pose: the wheels in contact, 0 when
    // the room was lost.
    int getGround();
    // Probes the leading axle at the trial pose m and carries its ground to
    // the other wheels: the wheels in contact.
    int findWheelGround(const qvMatrix& m);
    void waterState();
    void groundNormal(int flag);
    int pairCoplanar(int k) const;
    void updateCoplanarity();
    // Carries the body on by its last displacement without passing through
    // walls; 0 when it had to go back to the step's start.
    int sweepBody();

    // ---- wheel forces
    // Per wheel: contact velocity, rolling and lateral directions, slip and
    // grip limit, in the given body frame (body → world and back).
    void wheelFrames(const qvMatrix& steer, const qvMatrix& frame, const qvMatrix& inverseFrame,
                     const qvVector& velocity, const qvVector& angularMomentum, float signedSpeed,
                     const qvVector& headingDirection);
    // Lateral and cornering forces under the wheels' normal loads (N).
    void make_frs(const float normalLoads[MAX_W]);
    // Drive and brake forces within the grip (spin and lock); the sum of the
    // brake and grip-limited forces.
    float wheelLongitudinalForces(const float normalLoads[MAX_W]);
    // Force (world axes) and torque (body axes) of the wheels' ground forces.
    void sumWheelForces(qvVector& force, qvVector& torque);
    // Limits force and torque so that a step of dt reverses no velocity.
    void limitStepForces(qvVector& force, qvVector& torque, qvVector& groundVel,
                         const qvVector& angularMomentum, float dt);
    // Wheel rotation of the step and brake wear.
    void run2();
    // The share of the full brake force the tyres can transmit, (0, 1].
    float minWheelRatio() const;

    // ---- ground-following pose of the single-pass step
    qvMatrix& kinematicPose(qvMatrix& out);

    // ---- step finish and report
    void form_position1();
    void finishStep();
    void publishStep(double x, double y, double z, double a, double b, double c);

    int tyreUpgradeLevel() const { return tech[TS_TYRES].level; }
    // NUM_W within the per-wheel arrays.
    int wheelsInUse() const { return NUM_W < 0 ? 0 : (NUM_W < MAX_W ? NUM_W : MAX_W); }
    const _Car_V_STR& record() const { return vehicleTech[numtech]; }

    // ---- members, in the model's order

    float createTime = 0.0f;     // physics time at construction
    float age = 0.0f;            // physics time − createTime
    qvMatrix pos;                // body frame in the world
    qvVector V;                  // linear velocity, world axes
    qvVector L;                  // angular momentum, world axes
    qvVector W;                  // angular velocity, body axes: (L in body axes) / I
    qvVector wheelPoint[MAX_W];  // world point under each tyre, where it meets the ground
    qvVector normalSum;          // sum of the wheels' ground normals
    qvVector upNormal{0, 0, 1};  // unit mean ground normal under the vehicle
    qvVector turnVelocity;       // velocity of the kinematic bicycle model
    qvVector turnYawRate;        // its yaw rate, body axes
    qvNode* room = nullptr;      // room (space node) the vehicle is in
    WheelContact wheel[MAX_W];   // ground contact of each wheel this step
    int allCoplanar = 0;
    int coplanarPair[4] = {};  // wheel pairs 0-2, 0-1, 1-3, 2-3 stand on one plane
    int numtech = 0;           // index of the tech record
    qvMatrix pos0;             // pos at the start of the step
    qvMatrix invPos;
    qvMatrix invPos0;
    qvMatrix stepRotation;          // rotation of the single-pass step
    qvMatrix steerMatrix;           // rotation by the steering angle about the ground normal
    qvVector groundVelocity;        // V without its component along upNormal
    qvVector travelDirection;       // unit groundVelocity, or heading when nearly at rest
    qvVector V0;                    // V at the start of the step
    qvVector platformVelocity;      // added to the translation by the integrator
    qvVector forwardVelocity;       // vel × heading
    qvVector forwardAxis{0, 1, 0};  // the body's Y axis, world axes
    qvVector heading{0, 1, 0};      // forwardAxis in the ground plane, normalised
    // Wheel-force directions: rolling direction, it before it turns toward
    // the motion, the lateral direction against the slip, the unturned
    // lateral direction.
    qvVector rollDir[MAX_W];
    qvVector curseWVO[MAX_W];
    qvVector latDir[MAX_W];
    qvVector sideDir[MAX_W];
    qvVector kinematicYawRate;    // yaw-rate vector of the single-pass steering
    qvVector L0;                  // L at the start of the step
    qvVector totalForce;          // weight + wheelForceSum
    qvVector weight;              // mass × gravity
    qvVector wheelForceSum;       // the wheels' ground forces, world axes
    qvVector steeringForce;       // centripetal force of the kinematic steering
    qvVector extraForce;          // external force added to the sum (water drag)
    qvVector suspensionForceSum;  // the wheels' tangential forces
    qvVector frictionForce;       // wheel and body friction after the step limiter
    qvVector frictionTorque;
    qvVector steeringTorque;       // moments of the wheels' cornering forces, body axes
    qvVector torqueSum;            // total torque, body axes
    qvVector torqueSumCopy;        // torqueSum as the prediction used it
    qvVector engineTorque;         // reaction torque of the engine
    qvVector extraTorque;          // external torque added to the sum (water drag)
    qvVector wheelTorqueSum;       // the wheels' torques about the centre of mass
    qvMatrix wheelFrameInverse;    // world → body frame of the last wheel frames
    float gripLimit[MAX_W] = {};   // friction limit of each wheel, N
    float staticLoad[MAX_W] = {};  // normal force of each wheel at rest, N
    qvVector gravity{0, 0, -9.8f};
    qvVector apparentAcceleration{0, 0, -9.8f};  // gravity − force / mass: felt in the cab
    float apparentAccelLength = 9.8f;
    qvVector normalLoadVector;
    float normalAcceleration = 9.8f;  // pressing the vehicle onto the ground; 10 after a stop
    float speed = 0.0f;               // |V|
    float groundSpeed = 0.0f;         // |groundVelocity|
    float vel = 0.0f;                 // signed speed along heading (negative reversing)
    float frontAxleSpeed = 0.0f;      // axle speeds of the kinematic bicycle model
    float rearAxleSpeed = 0.0f;
    int NUM_W = 0;              // wheels in use
    float suspExt[MAX_W] = {};  // suspension extension, 0..susp
    float suspExtPrev[MAX_W] = {};
    float contactExt[MAX_W] = {};  // how far each wheel must hang down to reach its ground point
    float maxContactExt = 0.0f;    // the largest contactExt of wheels 0..3
    float bump[MAX_W] = {};        // displacement of each ground point by the surface's roughness
    float bumpRate[MAX_W] = {};
    float wheelAngle[MAX_W] = {};         // rotation angle of each wheel, radians
    float wheelTurn[MAX_W] = {};          // its rotation in the step
    float odometer = 0.0f;                // distance driven, m
    float rollingForceValue[MAX_W] = {};  // signed magnitude of the rolling resistance
    qvVector rollingForce[MAX_W];         // rolling-resistance force of each wheel
    float contactHeight[MAX_W] = {};      // offset of a wheel force's point of action along Z
    qvVector upNormalBody{0, 0, 1};       // upNormal in body axes
    WheelContact wheelPrev[MAX_W];        // the contacts at the start of the step
    float throttleStart = 0.0f;           // physics time at which the throttle was last idle
    float brakeStart = 0.0f;              // the same for the brake
    float creationStamp = 0.0f;           // physics time at construction
    qvVector wheelPoint0[MAX_W];          // wheelPoint at the start of the step
    qvVector restPoint[MAX_W];            // the point under each tyre in body axes
    qvVector vw[MAX_W];                   // velocity of each wheel's contact point
    qvVector contactDir[MAX_W];           // vw / |vw|, or the heading when slow
    float wheelSpeed[MAX_W] = {};         // |vw|
    float rollSpeed[MAX_W] = {};          // |vw| × the contact normal's Z component
    int16_t wheelOff[MAX_W] = {};         // 1 when the wheel has no ground contact
    uint8_t allWheelsOff = 0;
    uint8_t frontWheelsOff = 0;
    uint8_t leftWheelsOff = 0;
    uint8_t rearWheelsOff = 0;
    uint8_t rightWheelsOff = 0;
    uint8_t anyWheelOff = 0;
    uint8_t anyGroupOff = 0;    // one of the front, rear, left and right groups is off
    uint8_t frontAxleLost = 0;  // both wheels of the axle slide or are off the ground
    uint8_t rearAxleLost = 0;
    uint8_t wheelSliding[MAX_W] = {};
    int wheelSpin[MAX_W] = {};  // +1 spinning under drive, −1 locked under braking, 0 gripping
    qvVector frontAxleCentre;   // pivot of the predicted pitch and roll
    float wheelSpan = 1.6f;     // largest distance of a wheel mount from the centre of mass
    qvNode* room0 = nullptr;    // room at the start of the step
    float tanSteer = 0.0f;      // tangent of the steering angle
    float steerAngle = 0.0f;    // front-wheel steering angle of the step, radians
    float bodySlipAngle = 0.0f;
    float slipAngle[MAX_W] = {};
    float sinSteer = 0.0f;
    float sinBodySlip = 0.0f;
    float sinSteerSlip = 0.0f;
    float slipSine[MAX_W] = {};
    float rollCos[MAX_W] = {1, 1, 1, 1, 1, 1, 1, 1};
    int braking = 0;  // the brake is above 0.1
    qvNode* roomAtCreate = nullptr;
    qvMatrix posAtCreate;
    int assistOverridePrev = 0;   // assistOverride of the previous control step
    int engineState = 0;          // 0 off, 1 starting, 2 running, 3 stopping
    float engineOffTime = 0.0f;   // physics time while the engine was last off
    float engineStopTime = 0.0f;  // physics time at which stopping began
    Filter filterEngineAccel{filterWeightParabolic, 0.5f};
    Filter filterEngineTach{filterWeightCosine, 0.7f};
    CarTechBlock T;            // the current drive line and wheel data
    CarTechBlock T0;           // its nominal copy
    qvVector I{1, 1, 1};       // principal moments of inertia, body axes
    qvVector invI{1, 1, 1};    // 1 / I
    float wheelBase = 0.0f;    // mean distance between front and rear wheels
    float sideLength[4] = {};  // distances of wheels 2–0, 0–1, 1–3, 3–2
    float frontAxleY = 0.0f;   // |Y| of the front and rear axle mounts
    float rearAxleY = 0.0f;
    float suspSoft[MAX_W] = {};  // 4/3 of the travel
    float susp[MAX_W] = {};      // suspension travel
    float ks[MAX_W] = {};        // spring stiffness
    RandomEventList randomEvents;
    // Forces of each wheel in the step: the drive (suspension) force, the
    // lateral, cornering and brake forces, and its tangential force.
    qvVector driveForceVec[MAX_W];
    qvVector sideForceVec[MAX_W];
    qvVector cornerForceVec[MAX_W];
    qvVector brakeForceVec[MAX_W];
    qvVector tangentialForce[MAX_W];
    float rideHeight = 0.0f;  // height of the centre of mass above the ground at rest
    IntegrationState integ;
    int stepPhaseCounter = 0;
    int stepMode = 1;         // 0, 1 single-pass step; 2, 3 full dynamics
    float normalLoad = 9.8f;  // the felt acceleration along the ground normal
    float mass = 0.0f;
    float airPress = 0.0f;  // air coefficients scaled by the body's size
    float airResist = 0.0f;
    float airSideResist = 0.0f;
    float loadShare[MAX_W] = {};  // share of the weight on each wheel at rest
    float surfaceGrip[MAX_W] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    float surfaceRoll[MAX_W] = {0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
    float meanGrip = 0.5f;          // mean surfaceGrip of the wheels in contact
    qvVector aeroOffset;            // where the air forces act, body axes
    int rimRampActive[MAX_W] = {};  // timed ramps of the rim channels
    float rimRampStart[MAX_W] = {};
    CarCommand cmd;

    // ---- report block: the published results of the last step
    qvMatrix shownPos;
    qvMatrix shownInvPos;
    qvNode* shownRoom = nullptr;
    float shownAngles[3] = {};   // yaw, pitch, roll
    qvVector shownAcceleration;  // body axes
    qvVector shownWheelPoint[MAX_W];
    qvVector shownAttach[MAX_W];
    float shownAttachLen[MAX_W] = {};
    float shownThrottle = 0.0f;
    float shownBrake = 0.0f;
    int shownGear = 1;
    float shownTach = 0.0f;
    float shownTachDial = 0.0f;
    float shownTachMax = 0.0f;
    int shownEngineState = 0;
    int shownGearBoxDamage = 0;
    int shownWheelDamage = 0;  // bit i: wheel i's rim is damaged
    int shownSteeringDamage = 0;
    qvVector shownV;
    qvVector shownGroundVelocity;
    qvVector shownForwardVelocity;
    qvVector shownW;
    float shownSpeed = 0.0f;
    float shownGroundSpeed = 0.0f;
    float shownVel = 0.0f;
    float shownOdometer = 0.0f;
    float shownSurfaceGrip[MAX_W] = {};
    float shownMass = 0.0f;
    qvVector shownI;
    int shownPlayerDriven = 0;
    float shownSteerAngle = 0.0f;
    qvVector shownUpNormal{0, 0, 1};
    WheelContact shownWheel[MAX_W];
    float shownWheelAngle[MAX_W] = {};
    float shownSlipAngle[MAX_W] = {};
    float shownSuspExt[MAX_W] = {};
    int shownWheelOff[MAX_W] = {};
    int shownWheelSliding[MAX_W] = {};
    int shownWheelSpin[MAX_W] = {};
    int shownAllWheelsOff = 0;
    int shownAnyWheelOff = 0;
    int shownBraking = 0;
    int shownReverse = 0;
    int shownNumW = 0;
    float shownRwheel = 0.0f;
    qvVector shownGravity{0, 0, -9.8f};
    int shownShiftCode = 0;        // the shiftCode of a change in progress, 0 otherwise
    int blockedFlag = 0;           // the body is tipped over (or deep in water)
    float wheelWidth[MAX_W] = {};  // tyre width of each wheel
    // The tyre mark each wheel left in the last step, for the room's trace
    // system: 0 none, 1 a spinning wheel, 2 a sliding or locked one; and
    // its width.
    // The vehicle hands it on and clears it.
    int pendingTraceKind[MAX_W] = {};
    float pendingTraceWidth[MAX_W] = {};

    // ---- what the world hands the model between steps, and takes back
    // A push of a joint on the body: the impulse (world axes) at a world
    // point, added as a contact before the next free step.
    int jointPushPending = 0;
    qvVector jointPushImpulse;
    qvVector jointPushPoint;
    // A wheel on a mine: the contact and its kind (kind 2 is not reported
    // to the other stations), and the hit with the mine, its point and
    // vector (world axes). The world that lays mines writes them between
    // steps (the game holds its laid mines against the wheels once a
    // frame); the vehicle takes and clears both.
    int mineContact = 0;
    int mineContactKind = 0;
    int mineHit = 0;
    void* mineObject = nullptr;
    qvVector mineHitPoint;
    qvVector mineHitVector;

    NodeQuery wheelQuery[MAX_W];  // a copy of each wheel's last ground probe
    // ---- per-step events and working values
    float bumpShown[MAX_W] = {};
    float timeSinceCreation = 0.0f;  // physics time − creationStamp, written by every step
    int hardHitImpulse[MAX_W] = {};  // normal impulse of a hub's hard hit this frame, N·s
    int lastHitSubstep = 0;
    int steerKick = 0;  // the kick the front wheels gave the steering this frame, cm
    int inWater = 0;
    float waterDepth = 0.0f;
    float waterDragLinear = 1000.0f;
    float waterDragAngular = 100.0f;
    qvVector groundPoint;  // mean contact point of the wheels
    int surfacePushEvent = 0;
    qvVector surfacePushForce;
    qvVector surfacePushPoint;
    int spikeStripEvent = 0;
    int breakdownFlag = 0;   // a random breakdown happened; cleared by the step
    int parkingBrakeOn = 0;  // 1 while the parking-brake latch holds
    int roomNotFound = 0;
    float fuelAtStart = 0.0f;  // the fuel of a full tank
    DamageChannel damage[MAX_CARV_DAMAGE];
    TechSystem tech[MAX_CARV_TECHSYS];
};
