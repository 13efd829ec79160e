// The terrain's host in the game: the room's camera is the viewer's (the
// player's viewer places it every frame), the room's own render context
// draws the main view (the level of detail steps there), and every view
// draws the terrain through its own render context.
#pragma once

// Installed at a world's start; taken away when the world ends, with the
// drawing targets it made.
void installGameTerrainHost();
void uninstallGameTerrainHost();
