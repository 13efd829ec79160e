// The system view: settings, the internal tasks and the frame, the clock,
// the drawing passes, starting and ending a world, module loading with the
// home folder, the system menu and the pause box.
#include "engine/world/system_view.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "engine/button.h"
#include "engine/control_container.h"
#include "engine/display_device.h"
#include "engine/game_clock.h"
#include "engine/ini.h"
#include "engine/name_table.h"
#include "engine/pos_angles.h"
#include "engine/screen_panel.h"
#include "engine/sys_appl.h"
#include "engine/task_trace.h"
#include "engine/token.h"
#include "engine/warning_log.h"
#include "engine/world/module_pump.h"
#include "platform/fs.h"
#include "platform/gfx.h"
#include "platform/profile.h"
#include "render/collision_shape.h"
#include "render/face_drawing.h"
#include "render/font.h"
#include "render/group_nodes.h"
#include "render/leaf_nodes.h"
#include "render/overlay.h"
#include "render/rasteriser.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/view_render_context.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"

float backgroundTime = 0;
float foregroundTime = 0;

namespace {

SceneGeneratorHook generatorHook = nullptr;

constexpr double kDegrees = 0.017453292222222222;
constexpr const char* kNoInstall = "__noinst";
constexpr int kSceneMode = 1;
// Stopwatch totals of the frame (microseconds).
double treeTotal = 0, geometryTotal = 0, fillTotal = 0;

int passFlags() {
    // Bit 4 leaves the sound emitters alone.
    return soundIsOn() ? 1 : 5;
}

std::string readWord(const std::string& file, const char* section, const char* key, const char* def) {
    return platform::profileGetString(file, section, key, def, qvSystem::kSettingBuffer);
}

// The render context of the system view: tags and the clock pauses of
// loading while drawing go to the view.
class SystemRenderContext : public ViewRenderContext {
public:
    SystemRenderContext(Surface* target, qvSystem& view, void (*onTag)(qvSystem&, const TagRecord*))
        : ViewRenderContext(target), view_(view), onTag_(onTag) {}
    void onTag(const void* record) override { onTag_(view_, static_cast<const TagRecord*>(record)); }
    void pauseClock() override { view_.suspendClock(); }
    void resumeClock() override { view_.resumeClock(); }

private:
    qvSystem& view_;
    void (*onTag_)(qvSystem&, const TagRecord*);
};

// The system menu's panel: its commands go to the view.
class MenuPanel : public ScreenPanel {
public:
    MenuPanel(qvSystem& view, Font* font) : ScreenPanel("", 0, font, 0), view_(view) {}
    int onCommand(int command) override { return view_.menuCommand(command); }

private:
    qvSystem& view_;
};

ControlState menuState(int fill, int text, int light, int dark) {
    ControlState s;
    s.fillColour = fill;
    s.textColour = text;
    s.lightColour = light;
    s.darkColour = dark;
    s.translucency = 0.5f;
    return s;
}

}  // namespace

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
    iniFile_ = iniFile ? iniFile : app ? app->settingsPath() : "";
    remakeSystemContext(0);
    if (app && app->bytesPerPixel == 1) renderFlags |= kRenderPaletteDisplay;
    readSettings();
    globalRenderFlags = renderFlags;
}

qvSystem::~qvSystem() {
    if (ModulePump* pump = modulePump(); pump && pump->busy()) {
        while (!pump->done()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pump->finishLoad();
    }
    shutdown();
    ownedMenuView_.reset();
    // Controls made later must not take the font that goes now.
    if (defaultControlFont() == menuFont_.get()) setDefaultControlFonts(nullptr, nullptr);
    menuFont_.reset();
}

void qvSystem::readSettings() {
    const char* file = iniFile_.c_str();
    if (readIniInt("ENV", "taskdump", 0, file) != 0) {
        tasks_.traceFlag = true;
        taskTrace().open(kTaskTraceFile, kTaskTraceSize);
    }
    fixedStep = readIniInt("ENV", "debugtime", 0, file);
    {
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
    auto on = [&](const char* key, const char* def) {
        return readWord(iniFile_, "RENDER", key, def) == "on";
    };
    if (on("intensity", "on")) renderFlags |= kRenderIntensity;
    if (on("intenmap", "off")) renderFlags |= kRenderIntensityMap;
    if (on("alphamir", "on")) renderFlags |= kRenderAlphaMirror;
    if (on("shadow", "off") && (renderFlags & kRenderIntensityMap)) renderFlags |= kRenderShadow;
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
            if (const char* start = nextToken(&cursor)) {
                params.fogStart = iniDoubleValue(start, params.fogStart);
                if (const char* end = nextToken(&cursor)) {
                    params.fogEnd = iniDoubleValue(end, params.fogEnd);
                    if (const char* colour = nextToken(&cursor)) params.fogColour = std::atoi(colour);
                } else {
                    params.fogEnd = 3 * params.fogStart;
                }
            }
            if (qvSysAppl* app = application(); app && app->clearColour >= 0)
                app->clearColour = params.fogColour;
        }
    }
    params.distanceCoefficient = readIniDouble("RENDER", "dcoeff", 1.0, file);
    params.farPlane = readIniDouble("RENDER", "farplane", 100000.0, file);
    params.nearPlane = readIniDouble("RENDER", "nearplane", 1.0, file);
    params.skyBase = readIniDouble("RENDER", "skyzb", 0.0, file);
    params.skyFactor = readIniDouble("RENDER", "skyfun", 1.0, file);
    cameraControl().pitchLimit = readIniDouble("RENDER", "tanglimith", 314.15926, file);
    if (on("zbuf", "on")) renderFlags |= kRenderZBuffer;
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
    homeFolder_ = home + "\\";
    const std::string base = readWord(iniFile_, "INSTALL", "base", ".");
    baseFolder_ = base == kNoInstall ? base : base + "\\";
    if (readWord(iniFile_, "INSTALL", "setup", "on") == "off") {
        const char* text = messageText(2);
        fatalExit(text ? text : "Internal error, please contact ");
    }
}

void qvSystem::remakeSystemContext(uint32_t) {
    auto context = std::make_unique<SystemRenderContext>(
        renderSurface(), *this, [](qvSystem& view, const TagRecord* tag) { view.tagDrawn(tag); });
    setRenderContext(std::move(context));
}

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
    remakeSystemContext(0);
}

void qvSystem::setRect(const SurfaceRect& rect) {
    const uint32_t frame = renderContext() ? renderContext()->frameNumber() : 0;
    qvView3D::setRect(rect);
    remakeSystemContext(frame);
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
    pausedTime += gameTime() * 0.001 - suspendStart;
}

double qvSystem::applicationPauseSeconds() const {
    qvSysAppl* app = application();
    // While paused the field holds when the pause began; after it, how long
    // it lasted (cleared by the next running frame).
    return app && !app->pauseFlag ? app->pauseTime * 0.001 : 0;
}

void qvSystem::advanceClock() {
    const double now = gameTime() * 0.001;
    if (fixedStep > 0) {
        frameStep = fixedStep * 0.001;
    } else {
        frameStep = now - lastClockReading - pausedTime - applicationPauseSeconds();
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
        if (Palette* p = base->palette(index)) systemPalette_.copyColours(*p);
        if (base->currentPalette != appliedPalette) {
            appliedPalette = base->currentPalette;
            palettePending = 1;
        }
    }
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

void qvSystem::execute() {
    treeTotal = geometryTotal = fillTotal = 0;
    collisionTime = 0;
    quitRequest = 0;
    if (Surface* s = renderSurface()) s->clearZ();
    if (tasks_.frameCounter() == 0) firstFrame();
    tasks_.tick();
    treeTime = treeTotal * 0.001;
    geometryTime = geometryTotal * 0.001;
    fillTime = fillTotal * 0.001;
    if (quitRequest) {
        if (soundIsOn()) soundStopStale();
        return;
    }
    ModulePump* pump = modulePump();
    if (restartRequest && (!pump || !pump->busy())) {
        restart();
        restartRequest = 0;
    }
}

void qvSystem::createInternalTasks() {
    if (generatorHook) generatorHook();
    NameTable::resolveLinks();
    const bool stereo = (globalRenderFlags & kRenderStereo) != 0;
    for (int kind : {400, 0, 20, 30, 10, 21, 31, 11, 40}) {
        if ((kind == 21 || kind == 31 || kind == 11) && !stereo) continue;
        if (kind == 40 && !cameraTaskOn) continue;
        auto* task = new InternalTask(*this, kind);
        tasks_.add(task);
        task->activateDirect(0);
    }
}

// ---- drawing passes

void qvSystem::drawScene() {
    qvCamera* cam = camera();
    if (!cam) return;
    RenderContext* ctx = renderContext();
    const qvMatrix v = viewMatrix();
    double watch = 0;
    stopwatchStart(watch);
    if (globalRenderFlags & kRenderStereo) ctx->setStereoEye(stereoEye ? this : nullptr);
    ctx->frameStep = frameStep;
    ctx->time = totalTime;
    if (cam->root) {
        ctx->setCamera(identityMatrix, identityMatrix);
        cam->root->renderAt(passFlags(), v, v, ctx);
    }
    if (qvModule* base = baseModule()) base->drawScene(cam, viewParams(), kSceneMode, ctx);
    stopwatchStop(watch, treeTotal);
}

namespace {

struct TriggerWalk {
    ModulePump* pump;
};

void askForTriggeredModule(TagRecord* tag, void* data) {
    if (!tag || tag->code != 4095 || tag->wordCount < 1 || !tag->words) return;
    // The module name: two characters in the tag's first word.
    char name[3] = {static_cast<char>(tag->words[0] & 0xFF), static_cast<char>((tag->words[0] >> 8) & 0xFF),
                    0};
    static_cast<TriggerWalk*>(data)->pump->request(tag->code, name);
}

}  // namespace

void qvSystem::requestTriggeredModules() {
    qvCamera* cam = camera();
    ModulePump* pump = modulePump();
    if (!cam || !pump || !cam->root) return;
    TriggerWalk walk{pump};
    forEachNodeAtPoint(cam->root, cameraPoint.x, cameraPoint.y, cameraPoint.z, askForTriggeredModule, &walk);
}

void qvSystem::updateCamera() {
    waitForFlip();
    qvCamera* cam = camera();
    if (!cam) return;
    requestTriggeredModules();
    RenderContext* ctx = renderContext();
    const qvMatrix v = viewMatrix();
    const double t0 = gameTime();
    qvMatrix world = identityMatrix;
    if (cameraSpace_) cameraSpace_->worldMatrix(world);
    float a = 0, b = 0, c = 0;
    matrixToAngles(world, a, b, c);
    if (globalRenderFlags & kRenderStereo) ctx->setStereoEye(stereoEye ? this : nullptr);
    qvViewParams params = viewParams();
    if (cam->root && cam->root->getType() == ntRoom) {
        if (auto* record = static_cast<RoomOverlay*>(static_cast<RoomNode*>(cam->root)->overlayItem);
            record && record->backdrop != -2)
            params.backdrop = record->backdrop;
    }
    qvModule* base = baseModule();
    if (params.backdrop >= 0) {
        if (base) base->drawBackdrop(cam, a, b, c, ctx, params);
        if (skyKey) setSwitchIndex(skyKey, params.backdrop + 1);
    } else if (skyKey) {
        setSwitchIndex(skyKey, 0);
    }
    ctx->frameStep = frameStep;
    ctx->time = totalTime;
    if (skySpace) {
        const qvVector& at = world.row[3];
        const double h = params.skyBase + (at.z - params.skyBase) * params.skyFactor;
        setNodeMatrix(skySpace, qvSpace::kAbsolute, translationMatrix(at.x, at.y, static_cast<float>(h)));
    }
    if (backgroundObject) {
        renderFromCamera(cam, backgroundObject, viewParams(), kSceneMode, ctx);
        ctx->setCamera(identityMatrix, identityMatrix);
        backgroundObject->renderAt(passFlags(), v, v, ctx);
    }
    backgroundTime = static_cast<float>(gameTime() - t0);
}

void qvSystem::drawForeground() {
    if (d3dDevice) {
        d3dDevice->endScene();
        d3dDevice->beginScene();
    }
    qvCamera* cam = camera();
    if (!cam) return;
    RenderContext* ctx = renderContext();
    const qvMatrix v = viewMatrix();
    const double t0 = gameTime();
    if (globalRenderFlags & kRenderStereo) ctx->setStereoEye(stereoEye ? this : nullptr);
    ctx->frameStep = frameStep;
    ctx->time = totalTime;
    if (foregroundObject) {
        ctx->setCamera(identityMatrix, identityMatrix);
        foregroundObject->renderAt(passFlags(), v, v, ctx);
        renderFromCamera(cam, foregroundObject, viewParams(), kSceneMode, ctx);
    }
    foregroundTime = static_cast<float>(gameTime() - t0);
}

void qvSystem::saveCameraKey() {
    if (palettePending) {
        systemPalette_.apply();
        qvModule* base = baseModule();
        if (Surface* s = renderSurface(); s && base && base->paletteCount() > 0)
            s->setPalette(base->palette(base->currentPalette > 0 ? base->currentPalette : 0));
        palettePending = 0;
    }
    if (RenderContext* ctx = renderContext()) ctx->endFrame();
    if (soundIsOn()) soundStopStale();
    if (cameraControl().cameraRecording) {
        suspendClock();
        if (std::FILE* f = platform::openFile("view.key", "a")) {
            std::fprintf(f, "%f\n", totalTime);
            const qvMatrix m = cameraMatrix();
            for (const qvVector& row : m.row) std::fprintf(f, "\t%f %f %f\n", row.x, row.y, row.z);
            std::fclose(f);
        } else {
            warning("view.key cannot be written", 0);
        }
        resumeClock();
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
    if (!startRoom) createModulePump();
    dropViewerObject();
    if (qvNode* node = findNodeIn(nullptr, "Viewer_object")) {
        viewerRef_ = new qvObjectRef(nullptr);
        viewerRef_->object = node;
        viewerRef_->space = cameraSpace_;
        viewerObject = viewerRef_;
    }
    findViewNodes();
    restart();
    started = 1;
}

void qvSystem::restart() {
    registry_.reset();
    if (ModulePump* pump = modulePump()) pump->resetLastName();
    totalTime = 0;
    lastClockReading = gameTime() * 0.001;
    pausedTime = 0;
    frameStep = 0.1;
    speed = turnRate = pitchRate = strafeSpeed = 0;
    cameraMode = kWalk;
    while (takeValue()) {
    }
    appliedPalette = -1;
    if (qvModule* base = baseModule()) base->currentPalette = 0;
    if (soundIsOn()) soundStopStale();
    pointerButtons = 0;
    tasks_.releaseAll();
    resetCamera();
    createInternalTasks();
    restartRequest = 0;
}

void qvSystem::close() {
    registry_.reset();
    started = 0;
    tasks_.releaseAll();
}

void qvSystem::shutdown() {
    close();
    unloadModules();
    if (Surface* s = renderSurface()) s->setPalette(nullptr);
}

// ---- modules

namespace {
void resolveOrDie() {
    if (const char* missing = NameTable::resolveLinks()) fatalError(missing);
}
}  // namespace

qvModule* qvSystem::loadModuleAt(const char* folder, const char* sceneFile, const char* resourceFile) {
    qvModule* module = loadModule(homePath(folder), sceneFile, resourceFile);
    resolveOrDie();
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
    viewerRef_->detach();
    delete viewerRef_;
    viewerRef_ = nullptr;
    viewerObject = nullptr;
}

void qvSystem::unloadModules() {
    dropViewerObject();
    unloadAllModules();
    setCamera(nullptr);
    cameraSpace_ = nullptr;
    startRoom = nullptr;
}

// ---- menu and pause box

bool qvSystem::loadMenuFont() {
    if (menuFont_) return true;
    menuFont_ = loadFont(platform::resolvePath("menu.sft"));
    if (!menuFont_) menuFont_ = loadFont(platform::resolvePath("menu.fon"));
    return menuFont_ != nullptr;
}

void qvSystem::createMenu() {
    const ControlState normal = menuState(2, 0, 4, 0);
    const ControlState focused = menuState(2, 5, 4, 0);
    const ControlState pressed = menuState(2, 0, 0, 4);
    const ControlState focusedPressed = menuState(2, 5, 0, 4);
    if (!loadMenuFont()) fatalExit("menu.sft(fon) is absent.");
    auto panel = std::make_unique<MenuPanel>(*this, menuFont_.get());
    auto column = std::make_unique<ControlColumn>("MENU");
    for (auto [name, id] : {std::pair{"QUIT", kCommandQuit}, std::pair{"RESTART", kCommandRestart}}) {
        auto button = std::make_unique<Button>(name, kControlFillTranslucent | kControlFrameTranslucent, id);
        button->states[kStateNormal] = normal;
        button->states[kStateFocused] = focused;
        button->states[kStatePressed] = pressed;
        button->states[kStateFocusedPressed] = focusedPressed;
        column->addChild(std::move(button));
    }
    column->layout();
    const int w = width(), h = height();
    const int dx = (w + column->left - column->right) / 2;
    const int dy = (h + column->top - column->bottom) / 3;
    column->left += dx;
    column->right += dx;
    column->top += dy;
    column->bottom += dy;
    panel->addChild(std::move(column));
    panel->left = panel->top = panel->right = panel->bottom = 0;
    qvSysAppl* app = application();
    if (app) {
        menuView_ = app->createPanelView(std::move(panel));
    } else {
        ownedMenuView_ = std::make_unique<PanelView>(parent_, std::move(panel));
        menuView_ = ownedMenuView_.get();
    }
    menuView_->deactivate();
}

int qvSystem::menuCommand(int command) {
    if (command == kCommandRestart) restartRequest = 1;
    if (command == kCommandQuit) quitRequest = 1;
    if (command == kCommandRestart || command == kCommandQuit || command == kCommandEscape) {
        if (menuView_) menuView_->deactivate();
        if (qvSysAppl* app = application()) app->setActiveView(this);
        return 1;
    }
    return 0;
}

void qvSystem::drawPauseBox() {
    if (!menuFont_) return;
    Surface* s = renderSurface();
    if (!s) return;
    const int w = menuFont_->textWidth("PAUSE");
    const int h = menuFont_->glyphHeight();
    drawPicture(*s, {130, 90, w + 140, h + 100}, kControlFillTranslucent | kControlFrameTranslucent,
                menuState(2, 0, 4, 0));
    drawString(*s, 135, h + 95, menuFont_.get(), "PAUSE", 5, false);
    s->present();
}

// ---- events

int qvSystem::filterEvent(const InputEvent& event) {
    onKey(event);
    return 0;
}

int qvSystem::filterProtectedKey(const InputEvent& event) {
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
