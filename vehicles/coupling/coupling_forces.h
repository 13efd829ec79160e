// The forces that hold a tractor and its semitrailer together while both
// physical models step side by side. Before every phase of the coupled step
// the pair's state is read afresh and one of three laws writes the forces
// at the fifth wheel and the kingpin and the torques on both bodies:
//   - coupled: a spring with a soft knee, a damper, a jack-knife limiter and
//     a roll coupling hold the kingpin on the fifth wheel;
//   - settling (just coupled): the kingpin is drawn onto the fifth wheel;
//   - push-apart (the coupling is breaking): the tractor is pushed forward
//     and the semitrailer backward until the run uncouples them.
// The laws are pure functions of one pass's quantities.
#pragma once

#include "engine/math.h"

// One body of the pair as a pass sees it.
struct CouplingBody {
    qvMatrix H;        // body frame to world
    qvMatrix G;        // its inverse
    qvVector V;        // velocity, world axes
    qvVector w;        // angular velocity, body axes
    qvVector point;    // the coupling point (fifth wheel or kingpin), body frame
    float mass = 0;    // collision mass
    qvVector moments;  // principal moments of inertia
};

// What a pass derives from both bodies (t the tractor, s the semitrailer).
struct CouplingGeometry {
    qvVector rt, rs;  // lever arms in world axes
    qvVector Pt, Ps;  // the fifth wheel and the kingpin in the world
    qvVector d;       // Pt - Ps
    float dist = 0;   // |d|
    qvVector n;       // d / dist (d itself when dist is 0)
    qvVector ut, us;  // velocities of the two points
    qvVector u;       // ut - us
    float mu = 0;     // sqrt(mt · ms / (mt + ms))
};

CouplingGeometry couplingGeometry(const CouplingBody& tractor, const CouplingBody& semitrailer);

// The four coupling slots: a force contact (two world forces at the
// coupling point) and a torque contact (two body-axis torques) per body.
struct CouplingSlots {
    qvVector tractorForceA, tractorForceB;
    qvVector trailerForceA, trailerForceB;
    qvVector tractorTorqueA, tractorTorqueB;
    qvVector trailerTorqueA, trailerTorqueB;
};

// The constants of the laws.
constexpr float kCouplingSpringRate = 5000;  // × mu
constexpr float kCouplingSpringKnee = 0.2f;  // linear below, square root beyond
constexpr float kCouplingDamperRate = 1000;  // × mu
constexpr float kCouplingFastApproachDist = 0.1f;
constexpr float kCouplingFastApproachSpeed2 = 9;
constexpr double kJackKnifeThreshold = 0.5340707511102649;  // |Y_t × Y_s| where the limiter starts
constexpr float kCouplingTroubleDist = 5;
constexpr float kCouplingSettledDist = 0.5f;

// The coupled law: writes every slot; 1 when the points are more than 5
// apart (trouble), else 0.
int coupledLaw(const CouplingBody& tractor, const CouplingBody& semitrailer, const CouplingGeometry& g,
               CouplingSlots& slots);
// The settling law: writes both forces A and keeps the rest; 1 when the
// kingpin is within 0.5 of the fifth wheel (the pair counts as coupled from
// the next pass on). `load` is the semitrailer's load on the fifth wheel.
int settlingLaw(const CouplingBody& tractor, const CouplingBody& semitrailer, const CouplingGeometry& g,
                float load, CouplingSlots& slots);
// The push-apart law: writes both forces A and keeps the rest.
void pushApartLaw(const CouplingBody& tractor, const CouplingBody& semitrailer, const CouplingGeometry& g,
                  float load, CouplingSlots& slots);
