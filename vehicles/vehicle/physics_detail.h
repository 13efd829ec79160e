// How finely a vehicle's physical model steps and whether its body should
// collide as a box, chosen each frame from where the vehicle lies against
// the body that observes it (the vehicle the viewer follows).
//
// An observer of this station collides with the vehicle here, so the body's
// box detail follows the two bodies' radii and how fast they close in. An
// observer that is another station's body only shows its player what lies
// ahead of it; its collisions are computed on its own station, so its
// closeness alone counts.
#pragma once

#include "engine/math.h"

struct PhysicsDetailScene {
    // The vehicle's position in the observer's frame (x lateral, y forward).
    qvVector inObserverFrame;
    // The observer is a copy of another station's body.
    bool networkedObserver = false;
    // The model steps fully now (step mode 3).
    bool modelStepsFully = false;
    // A wheel of the model stands on its ground.
    bool wheelOnGround = false;
    // The model holds outside pushes for its coming step (a joint or a
    // hit): the single-pass step would apply them only as a change of
    // velocity, the full step turns the body under them.
    bool modelAsksFullStepping = false;
    // The vehicle's velocity less the observer's, in the observer's axes.
    qvVector relativeVelocity;
    // The two bodies' radii summed.
    float radii = 0;
    // The length of the coming step, s.
    float dt = 0;
};

struct PhysicsDetail {
    // The model's step modes the rule chooses between.
    static constexpr int kFullStepping = 3;   // full dynamics
    static constexpr int kPlainStepping = 1;  // the single-pass step
    int stepMode = kPlainStepping;
    bool boxDetail = false;  // the body should collide as a box
};

// Lateral distance counts double: a vehicle beside the observer is seen
// closer than one as far ahead.
float observerCloseness(const qvVector& inObserverFrame);

PhysicsDetail choosePhysicsDetailOf(const PhysicsDetailScene& scene);
