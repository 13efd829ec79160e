// The player viewer's questions to the game.
#include "game/game_viewer_link.h"

#include "engine/sys_appl.h"
#include "game/game_options.h"
#include "game/game_session.h"
#include "game/game_world.h"
#include "render/camera.h"

// Answers the player viewer from the world room, the application and the session, keeping no
// copies, so each answer is as fresh as its source. Camera and rectangle changes are passed
// straight to the room. Without an application the screen size falls back to the base link's
// answer and centring the cursor does nothing.
double GameViewerLink::gameTime() {
    return room_.totalTime;
}

double GameViewerLink::frameLength() {
    return room_.frameStep;
}

int GameViewerLink::frameNumber() {
    return room_.tasks().frameCounter();
}

qvMatrix GameViewerLink::roomCameraMatrix() {
    return room_.cameraMatrix();
}

// The room is the camera's root; null means there is no camera or it has no root.
qvNode* GameViewerLink::roomCameraRoom() {
    qvCamera* camera = room_.camera();
    return camera ? camera->root : nullptr;
}

void GameViewerLink::placeCamera(qvNode* room, const qvMatrix& matrix) {
    room_.placeCamera(room, matrix);
}

SurfaceRect GameViewerLink::viewRect() {
    return room_.getSurfaceRect();
}

void GameViewerLink::setViewRect(const SurfaceRect& rect) {
    room_.setRect(rect);
}

int GameViewerLink::screenWidth() {
    const qvSysAppl* app = application();
    return app ? app->width : ViewerLink::screenWidth();
}

int GameViewerLink::screenHeight() {
    const qvSysAppl* app = application();
    return app ? app->height : ViewerLink::screenHeight();
}

void GameViewerLink::centreCursor() {
    if (qvSysAppl* app = application()) app->setCursor(app->width / 2, app->height / 2);
}

int GameViewerLink::sessionRole() {
    return gameOptions().networkRole;
}

int GameViewerLink::textureClass() {
    // Any play has a class; the accelerator level says which.
    const int level = session().texture.acceleratorLevel;
    // Levels of 0 and below become class 1, while 3 stays 3.
    return level > 0 ? level : 1;
}

bool GameViewerLink::gameWorldActive() {
    const qvSysAppl* app = application();
    return app && app->activeView == &room_;
}
