// The road view over the running world: with [EFFECTS] `roadview` on, the
// plan of the simulation's roads round the player's truck is drawn on the
// screen each frame, below the head-up display's panels and texts.
#pragma once

class GameWorld;
class qvSysAppl;

// This frame's plan, while the world is the active view and draws its
// overlays (not under a held picture, a menu or a screen).
void drawRoadViewOverlay(qvSysAppl& app, GameWorld* world);
