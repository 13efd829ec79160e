// Tuning values of the vehicle steps, kept as globals so that the driving
// feel can be adjusted in one place (and tests can vary them).
#pragma once

// How fast the single-pass pose follows the ground: the old pitch and roll
// keep poseBlendBase^(10·dt) of themselves (half per 0.1 s).
extern float poseBlendBase;
// How fast a body tips over an edge, in half turns per second (three times
// as fast while the hanging wheels are less than 3 m above their ground).
extern float tipRate;
