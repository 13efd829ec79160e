// Setting the player's viewer up in the game's world room.
#include "viewer/player_viewer.h"

#include "engine/task_manager.h"
#include "physics/fatal_report.h"
#include "viewer/viewer.h"
#include "viewer/viewer_dumps.h"
#include "viewer/viewer_link.h"
#include "viewer/viewer_settings.h"

_Viewer* installPlayerViewer(ViewerLink& link, TaskManager& tasks, const ViewerSettings& settings) {
    setViewerLink(&link);
    viewerSettings = settings;
    auto* viewer = new _Viewer(kViewerPriority);
    theViewer = viewer;
    tasks.add(viewer);
    viewer->options |= kViewerRoomOptions;
    viewer->loadDashboard();
    installWorldStateDump();
    return viewer;
}

void forgetPlayerViewer() {
    // The vehicle gets its controls back and loses its hook into the viewer.
    if (theViewer) theViewer->detach_vehicle();
    theViewer = nullptr;
    setWorldStateDump(nullptr);
    setViewerLink(nullptr);
}

bool playerViewerExists() {
    return theViewer != nullptr;
}

void playerViewerInput(const InputEvent& event) {
    if (theViewer) theViewer->onInput(event);
}

void playerViewerControls() {
    if (theViewer) theViewer->applyDrivingControls();
}
