// The system view: settings, the internal tasks and the frame, the clock,
// the drawing passes, starting and ending a world, module loading with the
// home folder, the system menu and the pause box.
#include "engine/world/system_view.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/control.h"
#include "engine/display_device.h"
#include "engine/game_clock.h"
#include "engine/ini.h"
#include "engine/name_table.h"
#include "engine/sys_appl.h"
#include "engine/task_trace.h"
#include "engine/token.h"
#include "engine/warning_log.h"
#include "engine/world/module_pump.h"
#include "platform/gfx.h"
#include "platform/profile.h"
#include "render/face_drawing.h"
#include "render/font.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/view_render_context.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"

// Milliseconds spent in the last background and foreground pass, for the statistics report.
float backgroundTime = 0;
float foregroundTime = 0;

namespace {

SceneGeneratorHook generatorHook = nullptr;

// Radians in one degree.
constexpr double kDegrees = 0.017453292222222222;
// As the home folder this word ends the program; as the base folder it is kept without a
// backslash.
constexpr const char* kNoInstall = "__noinst";

std::string readWord(const std::string& file, const char* section, const char* key, const char* def) {
    return platform::profileGetString(file, section, key, def, qvSystem::kSettingBuffer);
}

// The render context of the system view: tags and the clock pauses of
// loading while drawing go to the view.
class SystemRenderContext : public ViewRenderContext {
public:
    // Holds the view by reference, so the view has to outlive its context.
    SystemRenderContext(Surface* target, qvSystem& view, void (*onTag)(qvSystem&, const TagRecord*))
        : ViewRenderContext(target), view_(view), onTag_(onTag) {}
    void onTag(const void* record) override { onTag_(view_, static_cast<const TagRecord*>(record)); }
    void pauseClock() override { view_.suspendClock(); }
    void resumeClock() override { view_.resumeClock(); }

private:
    qvSystem& view_;
    void (*onTag_)(qvSystem&, const TagRecord*);
};

}  // namespace

// There is one place for a hook: a new one replaces the old, and null removes it.
// createInternalTasks calls it before it makes the tasks.
void installSceneGeneratorHook(SceneGeneratorHook hook) {
    generatorHook = hook;
}

// ---- internal tasks

class qvSystem::InternalTask : public Task {
public:
    InternalTask(qvSystem& view, int kind) : Task(kind, "taskinternal"), view_(view), kind_(kind) {}
    void run() override {
        switch (kind_) {
            case 400:
                view_.advanceClock();
                break;
            case 0:
                view_.saveCameraKey();
                break;
            case 20:
            case 21:
                // Set before the pass, which reads it to choose the eye.
                view_.stereoEye = kind_ == 21;
                view_.drawScene();
                break;
            case 30:
            case 31:
                view_.stereoEye = kind_ == 31;
                view_.updateCamera();
                break;
            case 10:
            case 11:
                view_.stereoEye = kind_ == 11;
                view_.drawForeground();
                break;
            case 40:
                view_.moveCamera();
                break;
            default:
                break;
        }
        // The task puts itself forward again after its work, so that it also runs in later frames
        // until restart() or close() releases it.
        activate(1);
    }

private:
    qvSystem& view_;
    int kind_;
};

// ---- construction

qvSystem::qvSystem(qvView* parent, const SurfaceRect& rect, const char* iniFile)
    : qvView3D(parent, rect, nullptr, nullptr) {
    qvSysAppl* app = application();
    // A path given by the caller comes first, then the application's.
    iniFile_ = iniFile ? iniFile : app ? app->settingsPath() : "";
    remakeSystemContext();
    if (app && app->bytesPerPixel == 1) renderFlags |= kRenderPaletteDisplay;
    readSettings();
    globalRenderFlags = renderFlags;
}

qvSystem::~qvSystem() {
    // A load under way is waited for and finished first, since shutdown() unloads the modules it
    // is working on.
    if (ModulePump* pump = modulePump(); pump && pump->busy()) {
        while (!pump->done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pump->finishLoad();
    }
    shutdown();
    // Goes before the font, to which the menu panel keeps a plain pointer.
    ownedMenuView_.reset();
    // Controls made later must not take the font that goes now.
    if (defaultControlFont() == menuFont_.get()) setDefaultControlFonts(nullptr, nullptr);
    menuFont_.reset();
}

// Reads all settings once, from the constructor. The flags are mostly added to renderFlags, so
// some lines depend on earlier ones and their order matters.
void qvSystem::readSettings() {
    const char* file = iniFile_.c_str();
    if (readIniInt("ENV", "taskdump", 0, file) != 0) {
        tasks_.traceFlag = true;
        taskTrace().open(kTaskTraceFile, kTaskTraceSize);
    }
    // In milliseconds: 40 makes each frame advance by 0.04 seconds, however long it really took.
    // With 0 the time is measured.
    fixedStep = readIniInt("ENV", "debugtime", 0, file);
    {
        // The words after "on" are optional: the separation, then the angle in degrees. The words
        // on, 3 and 1.5 give a separation of 3 and an angle of about 0.026 radian.
        std::string words = readWord(iniFile_, "ENV", "stereo", "off");
        char* cursor = words.data();
        const char* first = nextToken(&cursor);
        if (first && std::strcmp(first, "on") == 0) {
            stereoSeparation = 2.0;
            stereoAngle = 0;
            if (const char* s = nextToken(&cursor)) {
                stereoSeparation = iniDoubleValue(s, stereoSeparation);
                if (const char* a = nextToken(&cursor)) stereoAngle = iniDoubleValue(a, 0) * kDegrees;
            }
        }
    }
    qvViewParams& params = viewParams();
    params.skyShift = readIniInt("RENDER", "skyshift", 0, file);
    readIniInt("RENDER", "showfacemode", 0, file);  // no face-mode display in this renderer
    params.ambient = readIniDouble("RENDER", "ambient", 0.3, file);
    params.detail = readIniInt("RENDER", "detail", 100, file);
    // Only the exact word "on" counts; any other value means off.
    auto on = [&](const char* key, const char* def) {
        return readWord(iniFile_, "RENDER", key, def) == "on";
    };
    if (on("intensity", "on")) renderFlags |= kRenderIntensity;
    if (on("intenmap", "off")) renderFlags |= kRenderIntensityMap;
    if (on("alphamir", "on")) renderFlags |= kRenderAlphaMirror;
    // Shadows need the intensity map, so this line must follow the one that reads it.
    if (on("shadow", "off") && (renderFlags & kRenderIntensityMap)) renderFlags |= kRenderShadow;
    // The flag says no, so it is set when the setting is not "on".
    if (!on("multitex", "on")) renderFlags |= kRenderNoMultiTexture;
    if (on("newkeying", "off")) renderFlags |= kRenderNewKeying;
    {
        std::string words = readWord(iniFile_, "RENDER", "fog", "off");
        char* cursor = words.data();
        const char* first = nextToken(&cursor);
        if (first && std::strcmp(first, "on") == 0) {
            renderFlags |= kRenderFog;
            params.fogStart = 300;
            params.fogEnd = 900;
            params.fogColour = 8;
            // Start, end and colour may follow in that order, and those left out keep their
            // defaults. The exception is a start without an end: a start of 200 puts the end at
            // 600, three times as far.
            if (const char* start = nextToken(&cursor)) {
                params.fogStart = iniDoubleValue(start, params.fogStart);
                if (const char* end = nextToken(&cursor)) {
                    params.fogEnd = iniDoubleValue(end, params.fogEnd);
                    if (const char* colour = nextToken(&cursor)) params.fogColour = std::atoi(colour);
                } else {
                    params.fogEnd = 3 * params.fogStart;
                }
            }
            // The background is cleared in the fog's colour, but only if the application has a
            // clear colour at all; a negative one is left alone.
            if (qvSysAppl* app = application(); app && app->clearColour >= 0)
                app->clearColour = params.fogColour;
        }
    }
    params.distanceCoefficient = readIniDouble("RENDER", "dcoeff", 1.0, file);
    params.farPlane = readIniDouble("RENDER", "farplane", 100000.0, file);
    params.nearPlane = readIniDouble("RENDER", "nearplane", 1.0, file);
    params.skyBase = readIniDouble("RENDER", "skyzb", 0.0, file);
    params.skyFactor = readIniDouble("RENDER", "skyfun", 1.0, file);
    // Goes into the shared control state, so the view read last decides for all views.
    cameraControl().pitchLimit = readIniDouble("RENDER", "tanglimith", 314.15926, file);
    if (on("zbuf", "on")) renderFlags |= kRenderZBuffer;
    // Read after the depth buffer setting, so that antialiasing wins when both are on.
    if (on("antialiasing", "off")) {
        renderFlags |= kRenderAntialiasing;
        renderFlags &= ~kRenderZBuffer;
    }
    if (on("ponly", "off")) renderFlags |= kRenderPointsOnly;
    xPyramid = readIniDouble("RENDER", "xpyramid", 0.8, file);
    yPyramid = readIniDouble("RENDER", "ypyramid", 0.6, file);

    const std::string home = readWord(iniFile_, "INSTALL", "home", ".");
    if (home == kNoInstall) {
        const char* text = messageText(1);
        fatalExit(text ? text : "Internal error, please contact ");
    }
    // The backslash is added here, so the path functions can join names directly. The default "."
    // becomes ".\", which homePath recognises as the current folder.
    homeFolder_ = home + "\\";
    const std::string base = readWord(iniFile_, "INSTALL", "base", ".");
    baseFolder_ = base == kNoInstall ? base : base + "\\";
    if (readWord(iniFile_, "INSTALL", "setup", "on") == "off") {
        const char* text = messageText(2);
        fatalExit(text ? text : "Internal error, please contact ");
    }
}

// The context is given the surface when it is made, so setMode and setRect call this after the
// base class has done its part.
void qvSystem::remakeSystemContext() {
    auto context = std::make_unique<SystemRenderContext>(
        renderSurface(), *this, [](qvSystem& view, const TagRecord* tag) { view.tagDrawn(tag); });
    setRenderContext(std::move(context));
}

// The application's size comes first if it is positive; otherwise the view's own counts.
int qvSystem::width() const {
    qvSysAppl* app = application();
    return app && app->width > 0 ? app->width : qvView3D::width();
}

int qvSystem::height() const {
    qvSysAppl* app = application();
    return app && app->height > 0 ? app->height : qvView3D::height();
}

void qvSystem::setMode(int w, int h, int depth, uint32_t displayFlags) {
    qvView3D::setMode(w, h, depth, displayFlags);
    remakeSystemContext();
}

void qvSystem::setRect(const SurfaceRect& rect) {
    qvView3D::setRect(rect);
    remakeSystemContext();
}

// ---- paths

const char* qvSystem::homePath(const char* fileName) const {
    static char buffer[512];
    if (baseFolder_ == ".\\")
        std::snprintf(buffer, sizeof buffer, "%s", fileName);
    else
        std::snprintf(buffer, sizeof buffer, "%s%s", baseFolder_.c_str(), fileName);
    return buffer;
}

// Has a buffer of its own, so a result of homePath survives a call here. The folder must end in a
// backslash; null or ".\" adds nothing.
const char* qvSystem::homeFolderPath(const char* folder, const char* fileName) const {
    static char buffer[512];
    const char* base = baseFolder_ == ".\\" ? "" : baseFolder_.c_str();
    const char* sub = folder && std::strcmp(folder, ".\\") != 0 ? folder : "";
    std::snprintf(buffer, sizeof buffer, "%s%s%s", base, sub, fileName);
    return buffer;
}

// ---- clock

void qvSystem::suspendClock() {
    suspendStart = gameTime() * 0.001;
}

void qvSystem::resumeClock() {
    // Added up, as a frame can hold several pauses. advanceClock takes the sum off the next step
    // and clears it.
    pausedTime += gameTime() * 0.001 - suspendStart;
}

double qvSystem::applicationPauseSeconds() const {
    qvSysAppl* app = application();
    // While paused the field holds when the pause began; after it, how long
    // it lasted (cleared by the next running frame).
    return app && !app->pauseFlag ? app->pauseTime * 0.001 : 0;
}

// Starts the frame's time and state. The step comes from runFrame if it gave one, then from the
// fixed step, and is otherwise measured.
void qvSystem::advanceClock() {
    const double now = gameTime() * 0.001;
    if (givenStep_ >= 0) {
        frameStep = givenStep_;
    } else if (fixedStep > 0) {
        frameStep = fixedStep * 0.001;
    } else {
        // If the last reading was 10.0, it is now 10.1 and 0.04 seconds were spent paused, the
        // step is 0.06.
        frameStep = now - lastClockReading - pausedTime - applicationPauseSeconds();
        // After a long halt the world goes on by a small step and not in one leap: 2 seconds count
        // as 0.05.
        if (frameStep > 0.3) frameStep = 0.05;
    }
    totalTime += frameStep;
    if (frameStep < 0 || frameStep > 100) frameStep = 0;
    pausedTime = 0;
    lastClockReading = now;
    if (RenderContext* ctx = renderContext()) {
        ctx->beginFrame(-1);
        ctx->eyeDistance = stereoSeparation;
        ctx->eyeAngle = stereoAngle;
    }
    resetRasterCounters();
    if (qvModule* base = baseModule(); base && base->paletteCount() > 0) {
        const int index = base->currentPalette >= 0 && base->currentPalette < base->paletteCount()
                              ? base->currentPalette
                              : 0;
        // The colours are copied in each frame, so changes within a palette are picked up. Only a
        // change of index raises palettePending.
        if (Palette* p = base->palette(index)) systemPalette_.copyColours(*p);
        if (base->currentPalette != appliedPalette) {
            appliedPalette = base->currentPalette;
            palettePending = 1;
        }
    }
    // The passes read the global copy, so a change to the view's own flags takes effect there from
    // the next frame on.
    globalRenderFlags = renderFlags;
}

// ---- the frame

void qvSystem::firstFrame() {
    qvModule* base = baseModule();
    Surface* surface = renderSurface();
    if (base && surface && base->paletteCount() > 0)
        surface->setPalette(base->palette(base->currentPalette > 0 ? base->currentPalette : 0));
    const MaterialRecord* first = nullptr;
    const MaterialRecord* second = nullptr;
    if (base) {
        for (int i = 0; i < base->materialCount(); ++i) {
            const MaterialRecord& m = base->materials()[i];
            if (!(m.flags & kMaterialTextured) || !m.texture || !m.texture->loaded()) continue;
            if (!first) {
                first = second = &m;
                continue;
            }
            second = &m;
            if (m.texture->kind() == 16) break;
        }
    }
    if (first && d3dDevice) probeTextureStages(*first, *second);
    clearSurface(0);
}

// Runs one frame: it resets the collision time, runs the tasks, then copies the stopwatches in
// milliseconds and deals with quit and restart requests. These wait until the tasks are done,
// because restart() releases those very tasks.
void qvSystem::execute() {
    const RenderClocksRunning running;
    const RenderStopwatches& clocks = renderStopwatches();
    renderStopwatches().collision = 0;
    collisionTime = 0;
    quitRequest = 0;
    if (Surface* s = renderSurface()) s->clearZ();
    if (tasks_.frameCounter() == 0) firstFrame();
    tasks_.tick();
    // The scene pass runs the tree clock, the renderer the geometry and
    // fill clocks within it.
    treeTime = clocks.tree * 0.001;
    geometryTime = clocks.geometry * 0.001;
    fillTime = clocks.fill * 0.001;
    // A quit comes before a restart asked for in the same frame.
    if (quitRequest) {
        if (soundIsOn()) soundStopStale();
        return;
    }
    ModulePump* pump = modulePump();
    // While the pump is busy the request stays set and is looked at again in the next frame.
    if (restartRequest && (!pump || !pump->busy())) {
        restart();
        restartRequest = 0;
    }
}

// Runs a frame with a step chosen by the caller. With the internal tasks in place the step reaches
// the clock task through givenStep_, and -1 afterwards returns to the usual timing. Without them
// the time is advanced and the foreground drawn here.
void qvSystem::runFrame(double step) {
    if (internalTasksMade_) {
        givenStep_ = step;
        tasks_.tick();
        givenStep_ = -1;
        return;
    }
    frameStep = step;
    totalTime += step;
    tasks_.tick();
    drawForeground();
}

int qvSystem::renderQuery(int operation) {
    return operation == kRenderQuerySimpleMode ? simpleRenderMode : 0;
}

void qvSystem::createInternalTasks() {
    internalTasksMade_ = true;
    if (generatorHook) generatorHook();
    // Comes after the hook, so that names the hook adds can be linked too.
    NameTable::resolveLinks();
    const bool stereo = (globalRenderFlags & kRenderStereo) != 0;
    for (int kind : {400, 0, 20, 30, 10, 21, 31, 11, 40}) {
        // The second-eye passes are made only for stereo, and the camera's move only if
        // cameraTaskOn is set.
        if ((kind == 21 || kind == 31 || kind == 11) && !stereo) continue;
        if (kind == 40 && !cameraTaskOn) continue;
        auto* task = new InternalTask(*this, kind);
        tasks_.add(task);
        task->activateDirect(0);
    }
}

// ---- the world

void qvSystem::begin() {
    qvModule* base = baseModule();
    qvCamera* cam = base ? base->camera() : nullptr;
    setCamera(cam);
    cameraSpace_ = cam ? asSpace(cam->space) : nullptr;
    if (cameraSpace_) cameraSpace_->worldMatrix(startMatrix);
    if (cam) startRoom = cam->root;
    // Without a start room the module pump is made.
    if (!startRoom) createModulePump();
    dropViewerObject();
    if (qvNode* node = findNodeIn(nullptr, "Viewer_object")) {
        // The reference shows the viewer node in the camera's space, so it moves with the camera.
        // moveCamera hangs it into the current room.
        viewerRef_ = new qvObjectRef(nullptr);
        viewerRef_->object = node;
        viewerRef_->space = cameraSpace_;
        viewerObject = viewerRef_;
    }
    findViewNodes();
    restart();
    started = 1;
}

// Returns the view to its state at the start of the world while the modules stay loaded. begin()
// uses it for the first start as well.
void qvSystem::restart() {
    registry_.reset();
    if (ModulePump* pump = modulePump()) pump->resetLastName();
    totalTime = 0;
    // Without this the first measured step would reach back to before the restart.
    lastClockReading = gameTime() * 0.001;
    pausedTime = 0;
    frameStep = 0.1;
    speed = turnRate = pitchRate = strafeSpeed = 0;
    cameraMode = kWalk;
    // Values still waiting from the run before are taken and dropped.
    while (takeValue()) {
    }
    // Matches no palette index, so the next advanceClock has the palette applied again.
    appliedPalette = -1;
    if (qvModule* base = baseModule()) base->currentPalette = 0;
    if (soundIsOn()) soundStopStale();
    pointerButtons = 0;
    // The old tasks go before new ones are made, or each step would run twice in a frame.
    tasks_.releaseAll();
    internalTasksMade_ = false;
    resetCamera();
    createInternalTasks();
    restartRequest = 0;
}

void qvSystem::close() {
    registry_.reset();
    started = 0;
    tasks_.releaseAll();
    internalTasksMade_ = false;
}

// The tasks stop first, since they draw from the modules. The surface lets go of its palette,
// which may have belonged to the base module.
void qvSystem::shutdown() {
    close();
    unloadModules();
    if (Surface* s = renderSurface()) s->setPalette(nullptr);
}

// ---- modules

namespace {
void resolveOrDie() {
    // resolveLinks returns a name it could not link, or null when all are linked; a missing name
    // ends the load with a fatal error.
    if (const char* missing = NameTable::resolveLinks()) fatalError(missing);
}
}  // namespace

qvModule* qvSystem::loadModuleAt(const char* folder, const char* sceneFile, const char* resourceFile) {
    qvModule* module = loadModule(homePath(folder), sceneFile, resourceFile);
    resolveOrDie();
    // Done after each load, once the links are resolved, so that the new module's rooms are joined
    // with those already there.
    if (qvModule* base = baseModule()) base->connectRoomRoads();
    return module;
}

qvModule* qvSystem::loadModuleHere(const char* sceneFile) {
    return loadModuleAt(".\\", sceneFile, nullptr);
}

qvModule* qvSystem::loadResourceModuleAt(const char* folder, const char* fileName) {
    qvModule* module = loadResourceModule(homePath(folder), fileName);
    resolveOrDie();
    return module;
}

qvModule* qvSystem::loadResourceModuleHere(const char* fileName) {
    return loadResourceModuleAt(".\\", fileName);
}

void qvSystem::dropViewerObject() {
    if (!viewerRef_) return;
    // Taken out of its room before it is deleted, so that no parent keeps a pointer to it.
    viewerRef_->detach();
    delete viewerRef_;
    viewerRef_ = nullptr;
    viewerObject = nullptr;
}

// Unloads only the view's own modules, while unloadModules() takes them all. The viewer reference
// goes first, and the camera, its space and the start room are cleared because they pointed into
// the world that has gone.
void qvSystem::unloadLeftWorld() {
    dropViewerObject();
    unloadOwnModules();
    setCamera(nullptr);
    cameraSpace_ = nullptr;
    startRoom = nullptr;
}

void qvSystem::unloadModules() {
    dropViewerObject();
    unloadAllModules();
    setCamera(nullptr);
    cameraSpace_ = nullptr;
    startRoom = nullptr;
}

// ---- events

int qvSystem::filterEvent(const InputEvent& event) {
    onKey(event);
    return 0;
}

int qvSystem::filterProtectedKey(const InputEvent& event) {
    // The keys 116 to 118, F5 to F7, keep their usual effect. F9 differs: here it shows or hides
    // the meshes and does not switch the camera recording. The rest goes through filterEvent.
    if (event.key >= 116 && event.key <= 118) {
        onKey(event);
        return 0;
    }
    if (event.key == 120) {
        setMeshesShown(!meshesShown());
        return 0;
    }
    return filterEvent(event);
}
