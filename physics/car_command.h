// The command block of a physical vehicle: the inputs that the driving
// controls, the computer drivers and the world vehicle write between steps,
// the requests the step honours, the external contacts collected during the
// frame, and the control outputs of the step (throttle, brake, steering).
#pragma once

#include <cstdint>

#include "engine/math.h"

constexpr int kMaxCarContacts = 5;
constexpr int kMaxEventAreas = 4;

struct CarCommand {
    // ---- driver inputs
    uint8_t driverMode = 2;      // 0 nobody drives, 2 a driver at the controls
    uint8_t assistOverride = 0;  // non-zero: no speed-sensitive lock, no traction limiter, faster keys
    uint8_t steerLeftKey = 0;    // moves `steer` toward +1
    uint8_t steerRightKey = 0;   // moves `steer` toward −1
    int16_t analogPedals = 0;    // analog throttle and brake are used when no pedal key is down
    int16_t analogSteering = 0;  // analog steering is used when no steering key is down
    int16_t roadGround = 1;      // ground probes ask the road geometry of the clusters
    float analogThrottle = 0.0f;
    float analogBrake = 1.0f;
    int16_t throttleKey = 0;         // 0 up, 1 normal, 2 hard
    int16_t brakeKey = 0;            // 0 up, 1 normal, 2 hard
    int16_t parkingBrake = 0;        // latch state 0..3; 2 and 3 hold the brake
    int16_t parkingBrakeButton = 0;  // non-zero while the button is held
    float analogSteer = 0.0f;        // −1..1
    float steerSpeed = 0.4f;         // steering sensitivity
    float steerReturn = 0.6f;        // return to centre, 0..1
    double rightKeyTime = 0.0;       // physics time at which the right key was last not held alone
    double leftKeyTime = 0.0;        // the same for the left key
    int16_t playerDriven = 0;        // 1 driven by the player
    // Gear request codes: ±1 up or down, 20 reverse, 21 neutral, 20 + n
    // gear index n, 100 drive; cleared after every step.
    int16_t gearRequest = 0;
    int16_t resetRequest = 0;   // the next step clears the blocked state and these controls
    int16_t damageEnabled = 1;  // damage channels change only when set
    int motionDriven = 0;       // copied from the world vehicle every frame
    int tractionLimit = 1;      // the traction limiter applies whatever the driver's setting
    int fuelUse = 0;            // running the engine consumes fuel
    int contactModel = 1;       // 0 the simplified, otherwise the full tyre contact model
    int lightVehicle = 0;       // 1 the tech mass is below 2000, 2 the fast car
    int enginePresent = 1;      // 0 keeps the engine off
    // 0 single vehicle, 1 tractor with a semitrailer, 2 semitrailer on a
    // tractor, 4 released vehicle whose brakes are to be set.
    int couplingRole = 0;
    int engineRequest = 0;  // 1 start, −1 stop; cleared by every power-train step
    int skipRequest = 0;    // the next step is not done
    int randomEventsEnabled = 0;
    float extraLoad = 0.0f;  // vertical load (N) the tractor's rear wheels carry
    float extraMass = 0.0f;  // added to the mass accelerated by the wheel forces
    qvMatrix modelToBody;    // model frame to body frame

    // ---- external contacts of the frame, read and emptied by the step
    int contactCount = 0;
    int pairCount = 0;
    // A point in body axes, a force in world axes and a second force.
    qvVector contactPoint[kMaxCarContacts] = {
        {0, 0, -2.5f}, {0, 0, -2.5f}, {0, 0, -2.5f}, {0, 0, -2.5f}, {0, 0, -2.5f}};
    qvVector contactForce[kMaxCarContacts];
    qvVector contactThird[kMaxCarContacts];
    // Pairs of vectors (joint forces or torques of the coupling).
    qvVector pairA[kMaxCarContacts];
    qvVector pairB[kMaxCarContacts];

    // ---- spike strips near the vehicle, written by the world vehicle each
    // frame: four corners in the world frame and a width per strip.
    qvVector eventArea[kMaxEventAreas][4];
    float eventAreaWidth[kMaxEventAreas] = {};
    int eventAreaCount = 0;

    void* ownerItem = nullptr;  // the world vehicle's moving item: ground queries ignore its geometry
    qvVector wind;              // wind velocity, world axes; zero unless the world sets it

    // ---- outputs of the control step
    float throttle = 0.05f;  // 0..1
    float brake = 0.0f;      // 0..1
    float steer = 0.0f;      // −1..1
    int steerReturning = 0;  // 1 while key steering hands back to the analog input

    // ---- written by the driving controls for the vehicle's own use
    int32_t threeDFlag = 0;   // the game's texture class (non-zero in play)
    float wheelForce = 0.0f;  // force of the steering wheel's feedback, 0..1
    // The share (0..1] of the step its steering key was held: a key tapped
    // for part of a frame steers for that part and returns for the rest.
    float leftKeyShare = 1.0f;
    float rightKeyShare = 1.0f;

    CarCommand() { reset(); }
    // Releases every control: pedals, keys, parking brake, steering input,
    // key timers (to the physics time), gear and reset requests, engine
    // request and the contact lists' forces and counts.
    void reset();
};
