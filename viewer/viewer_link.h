// ViewerLink: what the player's viewer asks of the game above it and tells
// it: the application's screen, cursor and views (the mirror's view joins
// them), the display mode, the session's role and start light, the options
// of the controls and wheel screens, the driver's cab view, the world event
// dispatcher, the pager, the vehicle sounds, the wheel's driving effects and
// the overlay's text. Every member is the game's to answer (game/
// game_viewer_link.h); tests derive from testkit/recording_viewer_link.h.
#pragma once

#include "engine/math.h"
#include "engine/view_surface.h"
#include "viewer/vehicle_sounds.h"

class _Vehicle;
class _Viewer;
class Font;
class qvNode;
class qvView;
class qvView3D;
struct TagRecord;
struct DashboardValues;

// The frame statistics that the dynamics trace prints with [ENV]
// prn_time_statistics. Their owners keep them (the moving bodies, the
// vehicles, the physical vehicles, the helicopters, the collision and ground
// queries); the game's link gathers them, and what nobody keeps reads 0.
struct FrameStatistics {
    double frameTime = 0;  // the world's measured frame time, seconds
    int movingShown = 0;   // moving bodies drawn, and the time it took
    double movingShowTime = 0;
    int vehicleRuns = 0;  // vehicle runs, and their time
    double vehicleRunTime = 0;
    double collisionTime = 0;  // the world's collision queries
    int carRuns = 0;           // physical vehicle steps, and their time
    double carRunTime = 0;
    int copterRuns = 0;  // helicopter steps, and their time
    double copterRunTime = 0;
    int groundQueries = 0;  // the physical vehicles' ground search
    double groundTime = 0;
};

class ViewerLink {
public:
    // Network roles of the session.
    static constexpr int kSinglePlay = 0;
    static constexpr int kNetworkHost = 1;
    static constexpr int kNetworkGuest = 2;

    virtual ~ViewerLink() = default;

    // ---- the world room that runs the viewer
    virtual bool hasRoom() = 0;
    // Its clock: game time and frame length (seconds), frame number.
    virtual double gameTime() = 0;
    virtual double frameLength() = 0;
    virtual int frameNumber() = 0;
    // The trace's statistics (`frameStatisticsOf` gives what the physics
    // keeps itself).
    virtual FrameStatistics frameStatistics() = 0;
    // The room's camera: its matrix and the room node it is in; placing it.
    virtual qvMatrix roomCameraMatrix() = 0;
    virtual qvNode* roomCameraRoom() = 0;
    virtual void placeCamera(qvNode* room, const qvMatrix& matrix) = 0;
    // The room view's rectangle.
    virtual SurfaceRect viewRect() = 0;
    virtual void setViewRect(const SurfaceRect& rect) = 0;
    // The font of the board's texts (null: none).
    virtual const Font* defaultFont() = 0;

    // ---- the application
    virtual int screenWidth() = 0;
    virtual int screenHeight() = 0;
    // The application's base view (null: none) and the world room's 3-D view.
    virtual qvView* baseView() = 0;
    virtual qvView3D* worldView() = 0;
    // Appends the mirror's view to the application's views, which then own
    // it; false when there is no application.
    virtual bool addMirrorView(qvView* view) = 0;
    // The graphics settings' display-mode code (its group is & 0xF0) and the
    // display's pixel mode (2: a 16-bit mode that is not 5-6-5).
    virtual int displayModeCode() = 0;
    virtual int displayPixelMode() = 0;
    // The mouse cursor to the centre of the screen.
    virtual void centreCursor() = 0;

    // ---- the session
    virtual int sessionRole() = 0;
    // The race start light exists and is running (it holds the truck).
    virtual bool startLightRunning() = 0;
    // The game's texture class (non-zero in play): the 3-D flag of the truck.
    virtual int textureClass() = 0;
    // The world of the game in progress is the application's active world.
    virtual bool gameWorldActive() = 0;

    // ---- the controls and wheel screens' options
    virtual int outsideViewSetting() = 0;  // [EFFECTS] vmode
    virtual void setOutsideViewSetting(int mode) = 0;
    virtual int arcadeMode() = 0;        // [EFFECTS] arcad
    virtual int wheelSensitivity() = 0;  // percent
    virtual int wheelPower() = 0;        // percent
    virtual int automaticGearbox() = 0;  // autgb

    // ---- the driver's cab view
    virtual void cabDropNodes() = 0;
    virtual void cabMakeNodes(_Vehicle* vehicle) = 0;
    // The head turn angle: computed for the frame (makeWz), read, set.
    virtual float cabUpdateHeadTurn() = 0;
    virtual float cabHeadTurn() = 0;
    virtual void setCabHeadTurn(float angle) = 0;
    virtual void setCabHeadReset(int flag) = 0;
    // The cab's matrix of this frame (cabViewMatrix(0)).
    virtual qvMatrix cabViewMatrix() = 0;
    // The smoothed head pitch and side lean the head motion keeps (two
    // floats that live as long as the link).
    virtual float* cabHeadMotion() = 0;
    // The panel node of the cab view and its drawing flag bit 0; null
    // without a panel.
    virtual qvNode* cabPanelNode() = 0;
    virtual void setCabPanelShown(bool shown) = 0;
    // Places the panel's space (outside view).
    virtual void placeCabPanel(const qvMatrix& matrix) = 0;
    virtual void stepCabMotion() = 0;
    // The cab view's panel shows the instruments (outside view).
    virtual void showCabGauges(const DashboardValues& values) = 0;

    // ---- events, pager, sounds, force feedback, overlay
    // A scene event node met by the truck, for the world event dispatcher.
    virtual int dispatchWorldEvent(const TagRecord* event) = 0;
    virtual void pagerPrint(const char* text) = 0;
    // The police pursuit level of the vehicle (the helicopters read it).
    virtual void setPursuitLevel(_Vehicle* vehicle, int level) = 0;
    // A sound of the vehicle's sound set ("explosSound", "repairSound"...)
    // at a volume before the effects setting scales it.
    virtual void playVehicleSound(_Vehicle* vehicle, const char* role, float volume) = 0;
    // The driving effects the game made on the wheel.
    virtual DrivingForces drivingForces() = 0;
    // The vehicle's current traffic violation: false when it has none.
    virtual bool vehicleViolation(_Vehicle* vehicle, int& kind, float& value) = 0;
    // A text of the overlay on the world view, in a palette colour.
    virtual void drawText(int x, int y, int colour, const char* text) = 0;
};

// The statistics the physics keeps itself (the physical vehicles' ground
// search), with the frame length as the measured frame time.
FrameStatistics frameStatisticsOf(double frameLength);

// The installed link; before the game installs one, a stand-in without a
// room (a 640 × 480 screen, single play, keyboard defaults, no cab view)
// that drops every notice.
ViewerLink& viewerLink();
// Whether a link is installed (the game's wiring check asks).
bool viewerLinkInstalled();
// Installs a link for the game's lifetime; null restores the stand-in.
void setViewerLink(ViewerLink* link);
