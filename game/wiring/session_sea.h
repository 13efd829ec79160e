// The world's sea in a game session: made at each start of the world when
// the world has one (its "common" module holds the rain node the sea is
// drawn after and the foam material "zero"), let go when the room is left.
// The action monitor switches it on and off and gives it the materials of
// the module the camera enters; its sound follows the world events' level.
#pragma once

class qvModule;

void startSessionSea();
void endSessionSea();
// Whether the world has the sea's node and foam material.
bool worldHasSea();
// The module's sea and horizon materials ("mat_sea0", "mat_horizon"; none
// when missing) to the sea.
void setSessionSeaMaterials(qvModule* module);
