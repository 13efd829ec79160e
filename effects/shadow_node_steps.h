// What the game installs once at start so that a room's effect set-up
// makes its projected-shadow and lamp-reflection nodes (and its release
// deletes them), and so that the lamps' deferred reflection calls lay their
// streaks.
#pragma once

void installShadowNodeSteps();
