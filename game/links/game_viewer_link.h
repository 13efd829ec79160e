// GameViewerLink: the player viewer's questions to the game, answered from
// the world room and the session: the room's clock, frame number, camera
// and view rectangle, the application's screen and cursor, the session's
// network role and whether the room is the application's active world.
// The mirror's views and the display mode come from the application and
// the graphics settings; the vehicle sounds from the game's sound set and
// the wheel's driving effects from the application's force slots; the
// outside view and the arcade switch from the game options, the race start
// light from the vehicles' link, the pursuit level and the violation from
// the vehicle, and the overlay's text goes onto the world view.
#pragma once

#include "game/app/force_slots.h"
#include "viewer/viewer_link.h"

class GameWorld;

class GameViewerLink : public ViewerLink {
public:
    explicit GameViewerLink(GameWorld& room) : room_(room) {}

    bool hasRoom() override { return true; }
    double gameTime() override;
    double frameLength() override;
    int frameNumber() override;
    FrameStatistics frameStatistics() override;
    qvMatrix roomCameraMatrix() override;
    qvNode* roomCameraRoom() override;
    void placeCamera(qvNode* room, const qvMatrix& matrix) override;
    SurfaceRect viewRect() override;
    void setViewRect(const SurfaceRect& rect) override;
    const Font* defaultFont() override;
    int screenWidth() override;
    int screenHeight() override;
    void centreCursor() override;
    qvView* baseView() override;
    qvView3D* worldView() override;
    bool addMirrorView(qvView* view) override;
    int displayModeCode() override;
    int displayPixelMode() override;
    int sessionRole() override;
    bool startLightRunning() override;
    int textureClass() override;
    bool gameWorldActive() override;
    // [EFFECTS] vmode as the game started, remembered for the session.
    int outsideViewSetting() override;
    void setOutsideViewSetting(int mode) override;
    int arcadeMode() override;
    // The wheel page's sensitivity and centring force.
    int wheelSensitivity() override;
    int wheelPower() override;
    int automaticGearbox() override;
    // The cab view (nothing before it exists) and the pager.
    void cabDropNodes() override;
    void cabMakeNodes(_Vehicle* vehicle) override;
    float cabUpdateHeadTurn() override;
    float cabHeadTurn() override;
    void setCabHeadTurn(float angle) override;
    // The cab view keeps no head reset flag: makeWz sets the head turn from
    // the look state every frame.
    void setCabHeadReset(int) override {}
    qvMatrix cabViewMatrix() override;
    float* cabHeadMotion() override;
    // The cab view has no panel node: the viewer shows its own board
    // outside, and asks nothing more of a panel that is not there.
    qvNode* cabPanelNode() override { return nullptr; }
    void setCabPanelShown(bool) override {}
    void placeCabPanel(const qvMatrix&) override {}
    void showCabGauges(const DashboardValues&) override {}
    void stepCabMotion() override;
    int dispatchWorldEvent(const TagRecord* event) override;
    void pagerPrint(const char* text) override;
    void setPursuitLevel(_Vehicle* vehicle, int level) override;
    void playVehicleSound(_Vehicle* vehicle, const char* role, float volume) override;
    DrivingForces drivingForces() override;
    // The collision verdict the vehicle keeps (kinds 1 to 6), as its
    // current violation.
    bool vehicleViolation(_Vehicle* vehicle, int& kind, float& value) override;
    // Onto the world view's surface with the default font.
    void drawText(int x, int y, int colour, const char* text) override;

private:
    GameWorld& room_;
    // The head motion's state while no cab view keeps it.
    float headMotion_[2] = {};
};

// The wheel's driving effects of the application's force slots, in the
// viewer's order (slots 1, 2, 3, 4, 0, 5); an empty or foreign slot gives
// none.
DrivingForces drivingForcesOf(FfbEffect* const (&slots)[kForceSlots]);
