// qvSystem: the view that runs the simulated world (system_view.cpp; its
// passes in system_passes.cpp, its menu in system_menu.cpp, its camera and
// keys in system_camera.cpp). Its frame is one tick
// of its own task manager: internal tasks advance the game clock (400), move
// the camera (40), draw the camera's backdrop and background (30), the scene
// (20) and the foreground (10) and close the frame (0); the game's tasks run
// between them by their priorities. With two eyes (render flag 0x100) the
// passes 31, 21 and 11 draw the second eye.
//
// The view reads its [ENV], [RENDER] and [INSTALL] settings once, keeps the
// game clock with its pause accounting, the world's camera and its pointer
// control (system_camera.cpp), the system menu (QUIT, RESTART), the
// animated-object registry and the system palette, and asks the module pump
// for the modules whose streaming triggers the camera enters.
#pragma once

#include <memory>
#include <string>

#include "engine/anm_registry.h"
#include "engine/sys_appl.h"
#include "engine/task_manager.h"
#include "engine/world/view3d.h"
#include "render/palette.h"

class Font;
class PanelView;
class qvObjectRef;
class qvSpace;
struct NodeQuery;
struct TagRecord;

// Defines the drawing callbacks of the world's callback nodes in the name
// table ("$$TreeGenerator", "$$SeaGenerator", "$$TreeGenerator1"). Their
// owners sit above this library; the game installs one hook that defines
// them all. Without a hook the names stay undefined.
using SceneGeneratorHook = void (*)();
void installSceneGeneratorHook(SceneGeneratorHook hook);

class qvSystem : public qvView3D, public qvSysAppl::QuitRequest {
public:
    // Camera modes.
    static constexpr int kWalk = 0;
    static constexpr int kOrbit = 1;
    static constexpr int kFlight = 2;
    // Pointer button bits.
    static constexpr int kLeftHeld = 0x1;
    static constexpr int kRightHeld = 0x2;
    static constexpr int kStopRequested = 0x4;
    static constexpr int kReverse = 0x8;
    // Menu commands.
    static constexpr int kCommandRestart = 3;
    static constexpr int kCommandQuit = 4;
    static constexpr int kCommandEscape = 27;
    // Settings words are read into a buffer of this many characters.
    static constexpr int kSettingBuffer = 60;
    // Screenshots stop at this counter.
    static constexpr int kPhotoLimit = 9999;

    // The camera takes the viewer space's matrix unchanged (another station
    // or a replay places it).
    static constexpr uint32_t kCameraTakesViewerSpace = 0x40000000;
    // The render query that answers 1 in the simple render mode.
    static constexpr int kRenderQuerySimpleMode = 7;

    // Over `rect` of `parent` (the application's base view), with the
    // settings of `iniFile` (null: the application's settings file). Reads
    // the settings; "__noinst" homes and setup "off" are fatal. Without a
    // parent the view draws into a surface of its own (tools and tests).
    explicit qvSystem(qvView* parent = nullptr, const SurfaceRect& rect = {}, const char* iniFile = nullptr);
    // Finishes a background load first.
    ~qvSystem() override;

    // qvView.
    int width() const override;
    int height() const override;
    void setMode(int width, int height, int depth, uint32_t displayFlags) override;
    void setRect(const SurfaceRect& rect) override;
    void execute() override;
    int filterEvent(const InputEvent& event) override;
    int filterProtectedKey(const InputEvent& event) override;
    void close() override;

    // qvView3D passes.
    void drawScene() override;
    void updateCamera() override;
    void drawForeground() override;
    AnmRegistry* anmRegistry() override { return &registry_; }

    // The application ends the program when its main view asks.
    bool quitRequested() override { return quitRequest != 0; }
    void clearQuitRequest() override { quitRequest = 0; }

    // The world.
    virtual void createMenu();
    virtual void createInternalTasks();
    virtual void resetCamera();
    virtual void begin();
    virtual void restart();
    virtual void shutdown();
    virtual void onKey(const InputEvent& event);
    virtual void onCameraContact(const NodeQuery& query) { (void)query; }
    // The camera touched a body of the game (the query's hit owner); the
    // copy's hit tag has the code 1000. The game's bodies answer it.
    virtual void onOwnerContact(void* owner, const NodeQuery& contact) {
        (void)owner;
        (void)contact;
    }
    virtual void collisionResponse(qvMatrix& newMatrix, const qvMatrix& oldMatrix, const NodeQuery& query);
    virtual int menuCommand(int command);
    virtual void drawPauseBox();
    virtual void moveCamera();
    virtual void controlCamera();
    virtual void advanceClock();
    virtual void saveCameraKey();
    // A shape node's tag record met while drawing.
    virtual void onTagDrawn(const TagRecord* tag) { (void)tag; }
    // What the world's renderer answers about itself: query 7 answers 1 in
    // the simple render mode; unknown queries answer 0.
    virtual int renderQuery(int operation);

    // Module loading with the home folder; an unresolved name is fatal.
    virtual qvModule* loadModuleAt(const char* folder, const char* sceneFile, const char* resourceFile);
    virtual qvModule* loadModuleHere(const char* sceneFile);
    virtual qvModule* loadResourceModuleAt(const char* folder, const char* fileName);
    virtual qvModule* loadResourceModuleHere(const char* fileName);
    virtual void unloadModules();
    // Unloads the modules of a world left before a new one loads
    // (`unloadOwnModules`) and drops the camera; the sound layer and the
    // names defined outside the modules stay.
    void unloadLeftWorld();

    // The camera.
    qvMatrix cameraMatrix() const;
    qvMatrix viewMatrix() const;
    void setFromMatrix(const qvMatrix& m);
    void placeCamera(qvNode* room, const qvMatrix& m);

    // The clock: work between the two does not count as game time.
    void suspendClock();
    void resumeClock();

    // Paths under the base folder, each in a static buffer of its own.
    const char* homePath(const char* fileName) const;
    const char* homeFolderPath(const char* folder, const char* fileName) const;

    // The F6 report's text, as shown.
    std::string statisticsReport() const;

    // One frame outside the application's loop (tools, tests): the clock
    // advances by exactly `step` seconds and the tasks run; without internal
    // tasks the foreground pass follows, as their task would run it.
    void runFrame(double step);

    TaskManager& tasks() { return tasks_; }
    TaskManager& taskManager() { return tasks_; }
    PanelView* menuView() const { return menuView_; }
    // The engine's menu given up (a game brings its own): queued for
    // deletion with the application, else deleted at once.
    void dropMenuView();
    const Font* menuFont() const { return menuFont_.get(); }
    const Palette& systemPalette() const { return systemPalette_; }
    qvSpace* cameraSpace() const { return cameraSpace_; }
    qvObjectRef* viewerObjectRef() const { return viewerRef_; }
    const char* homeFolder() const { return homeFolder_.c_str(); }
    const char* baseFolder() const { return baseFolder_.c_str(); }
    // The ini file the settings came from.
    const char* iniFile() const { return iniFile_.c_str(); }

    // Settings and state (see the data of the view).
    uint32_t renderFlags = 0;
    int restartRequest = 0;
    int quitRequest = 0;
    int collisionOn = 1;
    int fixedStep = 0;  // milliseconds; 0 measures the frames
    int started = 0;
    int cameraTaskOn = 1;
    double xPyramid = 0.8, yPyramid = 0.6;
    double stereoSeparation = 0, stereoAngle = 0;
    int stereoEye = 0;
    int palettePending = 0;
    int appliedPalette = -1;
    // 1 while the world draws in the simple render mode (render query 7).
    int simpleRenderMode = 0;

    // Clock.
    double frameStep = 0.1;
    double totalTime = 0;
    double lastClockReading = 0;
    double pausedTime = 0;
    double suspendStart = 0;
    double collisionTime = 0;

    // Camera.
    double turnRate = 0, pitchRate = 0, speed = 0, strafeSpeed = 0;
    double x = 0, y = 0, z = 0;
    double yaw = 0, pitch = 0, roll = 0;
    int cameraMode = kWalk;
    int pointerButtons = 0;
    qvVector previousCameraPoint, cameraPoint;
    double cameraRadius = 1.5;
    qvMatrix startMatrix;
    qvNode* startRoom = nullptr;

protected:
    // The internal task of one kind.
    class InternalTask;
    // A context that reports tags and loading pauses to this view.
    void remakeSystemContext();
    void tagDrawn(const TagRecord* tag) { onTagDrawn(tag); }
    void onPointerMove(int px, int py);
    void screenshot();
    void cameraKey();
    void showStatistics();
    void orbitStep();
    void speedStep(double dt);
    double applicationPauseSeconds() const;
    // The menu font, loaded once.
    bool loadMenuFont();

private:
    void readSettings();
    void dropViewerObject();
    void firstFrame();
    void requestTriggeredModules();

    // The step runFrame hands the clock task (negative: none).
    double givenStep_ = -1;
    bool internalTasksMade_ = false;
    std::string iniFile_;
    std::string homeFolder_;
    std::string baseFolder_;
    AnmRegistry registry_;
    TaskManager tasks_;
    Palette systemPalette_;
    std::unique_ptr<Font> menuFont_;
    PanelView* menuView_ = nullptr;
    // The menu view when there is no application to keep it.
    std::unique_ptr<PanelView> ownedMenuView_;
    qvSpace* cameraSpace_ = nullptr;
    qvObjectRef* viewerRef_ = nullptr;
};

// The process-wide state of the camera control: one set for the program.
struct CameraControlState {
    int previousButtons = 0;
    float savedYaw = 0, savedPitch = 0;
    float yawReference = 0, pitchReference = 0;
    float lastU = 0, lastV = 0;
    float zoomReference = 20000.0f;
    double pitchLimit = 314.15926;
    int cameraKeyCounter = 0;
    int cameraRecording = 0;
    // Where screenshots go when there is no application to share the
    // counter with.
    int photoCounter = 0;
};
CameraControlState& cameraControl();

// The times of the last frame's passes, milliseconds.
extern float backgroundTime;
extern float foregroundTime;
