// The frame's overlays after the 3-D world is drawn: the toggled panels
// (road map, help, score, state), the pager with its board, the banner and
// the tool tip; `installHud` puts the driver into the application's hooks.
#pragma once

class ViewSurface;

// The top-left corner of the in-game panel area (set when a game begins).
struct PanelOrigin {
    int x = 0, y = 0;
};
PanelOrigin& panelOrigin();

// Drawn after the toggled panels: the info panel of the world events and
// the rear mirror, installed by their owners (null: nothing).
struct HudPanelHooks {
    void (*drawInfoPanel)(ViewSurface& screen) = nullptr;
    void (*drawRearMirror)(ViewSurface& screen) = nullptr;
};
HudPanelHooks& hudPanelHooks();

// The application's overlay step: the panels (when play is on the 3-D
// screen), the pager and its board (not while the truck is lost or a
// restart is pending), the banner, a recording's preview on its third
// frame and the mouse's tool tip.
void drawOverlays();
// The toggled panels on the screen.
void drawHudPanels(ViewSurface& screen);
void drawHelpPanel(ViewSurface& screen);
void drawScorePanel(ViewSurface& screen);
// The score table of the running game's drivers and truckers at (x, y),
// its first `rows` rows (the current player's below them when not among
// them).
void drawScoreRows(ViewSurface& screen, int x, int y, int rows);
void drawStatePanel(ViewSurface& screen);
void drawTruckDiagram(ViewSurface& screen, int x, int y);

// The start of play: the pager and the banner join the room's tasks with
// their pictures and fonts, the colour table follows the display and the
// road map is built from the loaded world. The end of the session drops
// them.
class TaskManager;
void startHud(TaskManager& roomTasks, int pixelFormat);
void endHud();

// Installs the HUD's link, the overlay driver, the board's reset and the
// cab view's creation into the game hooks.
void installHud();
