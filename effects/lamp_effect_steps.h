// What the game installs once at start so that a room's effect set-up
// makes its projected-shadow and lamp-reflection nodes (and its release
// deletes them), every room entry gets a new vehicle glow manager, and the
// lamps' deferred calls lay their streaks, glows and noise.
#pragma once

void installLampEffectSteps();
