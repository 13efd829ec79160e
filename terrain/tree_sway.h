// How a tree sways: two small spring models, one along world x and one
// along world y, each driven by a random share of the wind and held within
// an eighth of a third of the tree's size, and the push a moving body gives
// a tree it hits. The state lives in the tree's data, so trees that are not
// drawn stand still.
#pragma once

// One oscillator: displacement, velocity, acceleration and the time it has
// run (seconds).
struct TreeOscillator {
    float x = 0, v = 0, a = 0, time = 0;
};

// The first oscillator sways along world x, the second along world y.
struct TreeSway {
    TreeOscillator along[2];

    // The frame's offsets of the trunk and crown (world x and y).
    float offsetX() const { return along[0].x / 3; }
    float offsetY() const { return along[1].x / 3; }
};

// The integration step of the sway (seconds).
inline constexpr float kTreeSwayStep = 0.01f;

// How a frame of `dt` seconds is integrated: the number of steps and their
// length. Frames longer than a step are cut into whole steps (the rest is
// dropped); a shorter frame is one step of its own length.
int treeSwaySteps(float dt, float& stepLength);

// The wind's force on an oscillator of a tree of scale h (a third of its
// size) for the random share r in [0, 1]: with a weather, of its wind
// strength; without one, of a steady breeze.
float treeWindForce(float r, float h, float wind, bool weatherPresent);

// One frame of one oscillator under the force.
void swayOscillator(TreeOscillator& o, float h, float dt, float force);

// One frame of a tree of `size`: each oscillator takes a fresh random share
// of the wind from the shared generator.
void swayTree(TreeSway& sway, float size, float dt, float wind, bool weatherPresent);

// The push of a moving body's impulse on a tree of `size`: each component,
// held within the tree's scale, adds to its oscillator's velocity only when
// it overcomes the spring and damping.
void pushTree(TreeSway& sway, float size, float impulseX, float impulseY);
