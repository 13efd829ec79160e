// The 3-D module view: construction, posted values, the module list, the
// frame and its statistics.
#include "engine/world/view3d.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/display_device.h"
#include "engine/name_table.h"
#include "engine/pos_angles.h"
#include "engine/sys_appl.h"
#include "engine/task_trace.h"
#include "engine/world/module_pump.h"
#include "render/font.h"
#include "render/group_nodes.h"
#include "render/surface.h"
#include "render/texture.h"
#include "render/view_render_context.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"

namespace {

// Drawing passes of the plain 3-D views.
constexpr int kViewRenderFlags = 4;
constexpr int kDrawSceneMode = 1;

// This runs while the base class is still being built, so it uses no member of the view. With no
// application, or a display without a Z buffer, the view gets 0.
uint32_t zBufferFlag() {
    qvSysAppl* app = application();
    return app && (app->displayFlags & kDisplayZBuffer) ? kSurfaceZBuffer : 0;
}

}  // namespace

qvView3D::qvView3D(qvView* parent, const SurfaceRect& rect, qvCamera* camera, const qvViewParams* params)
    : qvView(parent, rect.left, rect.top, rect.right, rect.bottom, zBufferFlag()), camera_(camera) {
    if (params) params_ = *params;
    flags |= kViewActive | kViewShown;
    remakeContext();
}

// The context goes first, while the surface and modules it drew with still exist. unloadAllModules
// stops the pump itself, so the last reset matters only for a view showing a borrowed list.
qvView3D::~qvView3D() {
    context_.reset();
    if (!(flags & kViewModulesElsewhere)) unloadAllModules();
    pump_.reset();
}

// The cast gives null when the view has no surface or one of another kind, so callers must allow
// for null.
Surface* qvView3D::renderSurface() const {
    return dynamic_cast<Surface*>(surface());
}

void qvView3D::remakeContext() {
    context_ = std::make_unique<ViewRenderContext>(renderSurface());
}

void qvView3D::setRenderContext(std::unique_ptr<RenderContext> context) {
    context_ = std::move(context);
}

void qvView3D::setMode(int width, int height, int depth, uint32_t displayFlags) {
    qvView::setMode(width, height, depth, displayFlags);
    remakeContext();
}

void qvView3D::setRect(const SurfaceRect& rect) {
    qvView::setRect(rect);
    // A fresh context would not know the old frame number, so it is carried across the rebuild.
    const uint32_t frame = context_ ? context_->frameNumber() : 0;
    remakeContext();
    context_->setFrameNumber(frame);
}

// ---- posted values

int qvView3D::postValue(int value) {
    const int next = (postedWrite_ + 1) % kPostedCapacity;
    // One slot stays empty, because equal indexes mean an empty ring. With write at 99 and read at
    // 0, next wraps to 0, so the value is dropped and the unchanged write index is returned.
    if (next == postedRead_) return postedWrite_;
    posted_[postedWrite_] = value;
    postedWrite_ = next;
    return postedWrite_;
}

int qvView3D::takeValue() {
    if (postedRead_ == postedWrite_) return 0;
    const int value = posted_[postedRead_];
    postedRead_ = (postedRead_ + 1) % kPostedCapacity;
    return value;
}

// Zero stands for an empty ring, so a posted 0 ends the loop and leaves later values for the next
// call. Values that onPosted posts itself are still handled in this loop.
int qvView3D::dispatchPosted() {
    while (const int value = takeValue()) onPosted(value);
    return 0;
}

// ---- modules

qvModule* qvView3D::findModule(const char* name) const {
    if (!name) return nullptr;
    for (qvObject* m = modules_; m; m = m->next())
        if (std::strcmp(static_cast<qvModule*>(m)->name(), name) == 0) return static_cast<qvModule*>(m);
    return nullptr;
}

// An empty list takes the module as its head. A head without a palette is pushed back by any
// newcomer; a head with one stays in front as the base module.
void qvView3D::addModule(qvModule* module) {
    if (!modules_) {
        modules_ = module;
    } else if (modules_->paletteCount() == 0) {
        // The base module is the first one with a palette.
        module->setNext(modules_);
        modules_->setPrevious(module);
        modules_ = module;
    } else {
        module->linkAfter(modules_);
    }
}

void qvView3D::useModule(qvModule* module) {
    // From here on, unloading and the destructor only let go of the list and delete none of its
    // modules.
    flags |= kViewModulesElsewhere;
    modules_ = module;
}

void qvView3D::findViewNodes() {
    foregroundObject = findNodeIn(nullptr, "Foreground_object");
    backgroundObject = findNodeIn(nullptr, "Background_object");
    skySpace = findNodeIn(nullptr, "SkyDomeSpace");
    skyKey = findNodeIn(nullptr, "SkyDomeKey");
}

void qvView3D::unlinkModule(qvModule* module) {
    // The head moves on before unlinking, while the module's link to its successor can still be
    // read.
    if (module == modules_) modules_ = static_cast<qvModule*>(module->next());
    module->unlink();
}

void qvView3D::stopModulePump() {
    if (pump_) {
        pump_->stop();
        pump_.reset();
    }
}

void qvView3D::deleteModuleList() {
    if (!modules_) return;
    // Successors go first, so modules_ points at a live head until the list is empty.
    while (qvObject* next = modules_->next()) {
        next->unlink();
        delete static_cast<qvModule*>(next);
    }
    delete modules_;
    modules_ = nullptr;
}

// The pump must stop before anything is deleted, since its worker may still be reading a module
// for this view. Names are cleared last, after the modules that defined them are gone.
void qvView3D::unloadAllModules() {
    stopModulePump();
    if (flags & kViewModulesElsewhere) {
        modules_ = nullptr;
        return;
    }
    if (soundIsOn()) soundShutdown();
    deleteModuleList();
    NameTable::clear();
}

void qvView3D::unloadOwnModules() {
    stopModulePump();
    // These nodes can belong to the modules about to go, so they are forgotten even when the list
    // is borrowed.
    foregroundObject = backgroundObject = skySpace = skyKey = nullptr;
    if (flags & kViewModulesElsewhere) {
        modules_ = nullptr;
        return;
    }
    deleteModuleList();
}

void qvView3D::createModulePump() {
    if (!pump_) pump_ = std::make_unique<ModulePump>(*this);
}

void qvView3D::moduleFileNames(const char* name, char* folder, char* sceneFile, char* resourceFile) {
    // Each name is cut to fit kPathLimit, terminator included. The name "town" gives "town.b3d"
    // and "town.res".
    std::snprintf(folder, kPathLimit, ".\\");
    std::snprintf(sceneFile, kPathLimit, "%s.b3d", name);
    std::snprintf(resourceFile, kPathLimit, "%s.res", name);
}

// ---- drawing

void qvView3D::matrixToAngles(const qvMatrix& m, float& a, float& b, float& c) {
    double x, y, z, da, db, dc;
    matrixToPosAngles(m, x, y, z, da, db, dc);
    a = static_cast<float>(da);
    // The second and third angles change sign: 10, 20, 30 come out as 10, -20, -30. The position
    // is discarded.
    b = static_cast<float>(-db);
    c = static_cast<float>(-dc);
}

// The order matters: updateCamera places the sky and draws the background before the scene, and
// the foreground follows it. The clocks object lives to the end of the method, so it spans the
// whole frame.
void qvView3D::render() {
    if (!camera_ || !context_) return;
    if (Surface* s = renderSurface()) s->clearZ();
    const RenderClocksRunning running;
    const RenderStopwatches& clocks = renderStopwatches();
    if (qvModule* base = baseModule()) context_->setFrameNumber(base->takeFrameNumber());
    context_->beginFrame(-1);
    updateCamera();
    drawScene();
    drawForeground();
    context_->endFrame();
    treeTime = clocks.tree * 0.001;
    geometryTime = clocks.geometry * 0.001;
    fillTime = clocks.fill * 0.001;
}

void qvView3D::drawScene() {
    if (!camera_) return;
    if (camera_->root)
        camera_->root->renderAt(kViewRenderFlags, identityMatrix, identityMatrix, context_.get());
    if (qvModule* base = baseModule()) base->drawScene(camera_, params_, kDrawSceneMode, context_.get());
}

void qvView3D::updateCamera() {
    if (!camera_) return;
    qvMatrix world = identityMatrix;
    if (qvSpace* space = asSpace(camera_->space)) space->worldMatrix(world);
    float a = 0, b = 0, c = 0;
    matrixToAngles(world, a, b, c);
    qvModule* base = baseModule();
    if (params_.backdrop >= 0) {
        if (base) base->drawBackdrop(camera_, a, b, c, context_.get(), params_);
        // Index 0 is kept for "no backdrop", so backdrop 2 selects index 3.
        if (skyKey) setSwitchIndex(skyKey, params_.backdrop + 1);
    } else if (skyKey) {
        setSwitchIndex(skyKey, 0);
    }
    if (skySpace) {
        const qvVector& at = world.row[3];
        // The sky follows the camera fully in x and y but only partly in height. With skyBase 100,
        // skyFactor 0.25 and the camera at 300, it sits at 100 + 200 * 0.25 = 150. A factor of 0
        // pins it to skyBase.
        const double height = params_.skyBase + (at.z - params_.skyBase) * params_.skyFactor;
        setNodeMatrix(skySpace, qvSpace::kAbsolute,
                      translationMatrix(at.x, at.y, static_cast<float>(height)));
    }
    if (backgroundObject) {
        renderFromCamera(camera_, backgroundObject, params_, kDrawSceneMode, context_.get());
        backgroundObject->renderAt(kViewRenderFlags, identityMatrix, identityMatrix, context_.get());
    }
}

void qvView3D::drawForeground() {
    if (foregroundObject && camera_)
        renderFromCamera(camera_, foregroundObject, params_, kDrawSceneMode, context_.get());
}

void qvView3D::prepare() {
    qvView::prepare();
    qvModule* base = baseModule();
    qvSysAppl* app = application();
    // Only the first backdrop gets its surface here, and only when the application is running with
    // blitted textures.
    if (base && base->backdrops().size() > 0 && base->backdrops()[0] && app &&
        (app->displayFlags & kSurfaceBlitTextures) && app->runningFlag)
        base->backdrops()[0]->createSurface(0);
}
