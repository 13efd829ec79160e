// GameViewerLink: the player viewer's questions to the game, answered from
// the world room and the session: the room's clock, frame number, camera
// and view rectangle, the application's screen and cursor, the session's
// network role and whether the room is the application's active world.
// What the cab view, the head-up display, the pager and the vehicle sounds
// would answer keeps the link's harmless defaults until they exist.
#pragma once

#include "viewer/viewer_link.h"

class GameWorld;

class GameViewerLink : public ViewerLink {
public:
    explicit GameViewerLink(GameWorld& room) : room_(room) {}

    bool hasRoom() override { return true; }
    double gameTime() override;
    double frameLength() override;
    int frameNumber() override;
    qvMatrix roomCameraMatrix() override;
    qvNode* roomCameraRoom() override;
    void placeCamera(qvNode* room, const qvMatrix& matrix) override;
    SurfaceRect viewRect() override;
    void setViewRect(const SurfaceRect& rect) override;
    int screenWidth() override;
    int screenHeight() override;
    void centreCursor() override;
    int sessionRole() override;
    int textureClass() override;
    bool gameWorldActive() override;
    // The cab view (nothing before it exists) and the pager.
    void cabDropNodes() override;
    void cabMakeNodes(_Vehicle* vehicle) override;
    float cabUpdateHeadTurn() override;
    float cabHeadTurn() override;
    void setCabHeadTurn(float angle) override;
    qvMatrix cabViewMatrix() override;
    float* cabHeadMotion() override;
    void stepCabMotion() override;
    void pagerPrint(const char* text) override;
    // The wheel page's sensitivity and centring force.
    int wheelSensitivity() override;
    int wheelPower() override;
    int automaticGearbox() override;

private:
    GameWorld& room_;
};
