// GameViewerLink: the player viewer's questions to the game, answered from
// the world room and the session: the room's clock, frame number, camera
// and view rectangle, the application's screen and cursor, the session's
// network role and whether the room is the application's active world.
// The mirror's views and the display mode come from the application and
// the graphics settings; the vehicle sounds from the game's sound set and
// the wheel's driving effects from the application's force slots.
#pragma once

#include "game/game_app.h"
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
    qvView* baseView() override;
    qvView3D* worldView() override;
    bool addMirrorView(qvView* view) override;
    int displayModeCode() override;
    int displayPixelMode() override;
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
    int dispatchWorldEvent(const TagRecord* event) override;
    void playVehicleSound(_Vehicle* vehicle, const char* role, float volume) override;
    DrivingForces drivingForces() override;

private:
    GameWorld& room_;
};

// The wheel's driving effects of the application's force slots, in the
// viewer's order (slots 1, 2, 3, 4, 0, 5); an empty or foreign slot gives
// none.
DrivingForces drivingForcesOf(FfbEffect* const (&slots)[kForceSlots]);
