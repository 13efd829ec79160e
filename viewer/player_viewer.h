// The player's viewer in the game's world room, set up in one call: the
// game's link and settings installed, the viewer made as the room's task
// "_Viewer" (priority 99) with the room's options and started, and the
// world-state dump installed for fatal errors. The frame's entries are
// plain functions the game's hooks can hold:
//
//   background pass, before the tasks    playerViewerControls()
//   the room's unused window input       playerViewerInput(event)
//   the room's foreground pass           dumpViolations() (viewer_dumps.h)
//
// The camera record (viewer_camera.h) is written by the viewer's run every
// frame; the game hands it on to the moving bodies, vehicles and effects.
#pragma once

class _Viewer;
class TaskManager;
class ViewerLink;
struct InputEvent;
struct ViewerSettings;

// The link stays installed until forgetPlayerViewer; the room's task
// manager owns the viewer. Returns the viewer (also `theViewer`).
_Viewer* installPlayerViewer(ViewerLink& link, TaskManager& tasks, const ViewerSettings& settings);
// The room ends or restarts: `theViewer` is cleared, the dump removed and
// the link's defaults restored. The task itself goes with its manager.
void forgetPlayerViewer();

bool playerViewerExists();
void playerViewerInput(const InputEvent& event);
void playerViewerControls();
