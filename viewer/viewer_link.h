// ViewerLink: what the player's viewer asks of the game above it and tells
// it: the application's screen, cursor and views (the mirror's view joins
// them), the display mode, the session's role and start light, the options
// of the controls and wheel screens, the driver's cab view, the world event
// dispatcher, the pager, the vehicle sounds, the wheel's driving effects and
// the overlay's text. The game installs one when it builds the world room;
// until then every question has a harmless answer (a 640 × 480 screen,
// single play, keyboard defaults, no cab view) and every notice is dropped.
// Tests install a recording fake.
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
    virtual bool hasRoom() { return false; }
    // Its clock: game time and frame length (seconds), frame number.
    virtual double gameTime() { return 0; }
    virtual double frameLength() { return 0; }
    virtual int frameNumber() { return 0; }
    // The trace's statistics: by default the frame length as the measured
    // frame time and the physical vehicles' ground search.
    virtual FrameStatistics frameStatistics();
    // The room's camera: its matrix and the room node it is in; placing it.
    virtual qvMatrix roomCameraMatrix() { return qvMatrix(); }
    virtual qvNode* roomCameraRoom() { return nullptr; }
    virtual void placeCamera(qvNode* room, const qvMatrix& matrix) {
        (void)room;
        (void)matrix;
    }
    // The room view's rectangle.
    virtual SurfaceRect viewRect() { return SurfaceRect{}; }
    virtual void setViewRect(const SurfaceRect& rect) { (void)rect; }
    virtual const Font* defaultFont() { return nullptr; }

    // ---- the application
    virtual int screenWidth() { return 640; }
    // The application's base view (null: none) and the world room's 3-D view.
    virtual qvView* baseView() { return nullptr; }
    virtual qvView3D* worldView() { return nullptr; }
    // Appends the mirror's view to the application's views, which then own
    // it; false when there is no application.
    virtual bool addMirrorView(qvView* view) {
        (void)view;
        return false;
    }
    // The graphics settings' display-mode code (its group is & 0xF0) and the
    // display's pixel mode (2: a 16-bit mode that is not 5-6-5).
    virtual int displayModeCode() { return 0x10; }
    virtual int displayPixelMode() { return 1; }
    virtual int screenHeight() { return 480; }
    // The mouse cursor to the centre of the screen.
    virtual void centreCursor() {}

    // ---- the session
    virtual int sessionRole() { return kSinglePlay; }
    // The race start light exists and is running (it holds the truck).
    virtual bool startLightRunning() { return false; }
    // The game's texture class (non-zero in play): the 3-D flag of the truck.
    virtual int textureClass() { return 1; }
    // The world of the game in progress is the application's active world.
    virtual bool gameWorldActive() { return false; }

    // ---- the controls and wheel screens' options
    virtual int outsideViewSetting() { return 0; }  // [EFFECTS] vmode
    virtual void setOutsideViewSetting(int mode) { (void)mode; }
    virtual int arcadeMode() { return 0; }          // [EFFECTS] arcad
    virtual int wheelSensitivity() { return 100; }  // percent
    virtual int wheelPower() { return 100; }        // percent
    virtual int automaticGearbox() { return 1; }    // autgb

    // ---- the driver's cab view
    virtual void cabDropNodes() {}
    virtual void cabMakeNodes(_Vehicle* vehicle) { (void)vehicle; }
    // The head turn angle: computed for the frame (makeWz), read, set.
    virtual float cabUpdateHeadTurn() { return cabHeadTurn(); }
    virtual float cabHeadTurn() { return 0; }
    virtual void setCabHeadTurn(float angle) { (void)angle; }
    virtual void setCabHeadReset(int flag) { (void)flag; }
    // The cab's matrix of this frame (cabViewMatrix(0)).
    virtual qvMatrix cabViewMatrix() { return qvMatrix(); }
    // The smoothed head pitch and side lean the head motion keeps.
    virtual float* cabHeadMotion() { return headMotion_; }
    // The panel node of the cab view and its drawing flag bit 0; null
    // without a panel.
    virtual qvNode* cabPanelNode() { return nullptr; }
    virtual void setCabPanelShown(bool shown) { (void)shown; }
    // Places the panel's space (outside view).
    virtual void placeCabPanel(const qvMatrix& matrix) { (void)matrix; }
    virtual void stepCabMotion() {}
    // The cab view's panel shows the instruments (outside view).
    virtual void showCabGauges(const DashboardValues& values) { (void)values; }

    // ---- events, pager, sounds, force feedback, overlay
    // A scene event node met by the truck, for the world event dispatcher.
    virtual int dispatchWorldEvent(const TagRecord* event) {
        (void)event;
        return 0;
    }
    virtual void pagerPrint(const char* text) { (void)text; }
    // The police pursuit level of the vehicle (the helicopters read it).
    virtual void setPursuitLevel(_Vehicle* vehicle, int level) {
        (void)vehicle;
        (void)level;
    }
    // A sound of the vehicle's sound set ("explosSound", "repairSound"...)
    // at a volume before the effects setting scales it.
    virtual void playVehicleSound(_Vehicle* vehicle, const char* role, float volume) {
        (void)vehicle;
        (void)role;
        (void)volume;
    }
    // The driving effects the game made on the wheel (none by default).
    virtual DrivingForces drivingForces() { return DrivingForces{}; }
    // The vehicle's current traffic violation: false when it has none.
    virtual bool vehicleViolation(_Vehicle* vehicle, int& kind, float& value) {
        (void)vehicle;
        (void)kind;
        (void)value;
        return false;
    }
    // A text of the overlay on the world view, in a palette colour.
    virtual void drawText(int x, int y, int colour, const char* text) {
        (void)x;
        (void)y;
        (void)colour;
        (void)text;
    }

private:
    float headMotion_[2] = {};
};

// The installed link (the defaults when none is).
ViewerLink& viewerLink();
// Installs a link for the game's lifetime; null restores the defaults.
void setViewerLink(ViewerLink* link);
