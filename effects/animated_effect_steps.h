// What the game installs once at start so that a room's effect set-up and
// entry make the animated effects' machinery: the sort node and the twins'
// collector, the pedestrians' node and the loader names of the callback
// nodes, the effect pools and the dust colour task, the sparks, the rain
// drops, the terrain's vegetation, the projected-shadow and lamp-reflection
// nodes and the vehicle glow manager.
#pragma once

void installAnimatedEffectSteps();
