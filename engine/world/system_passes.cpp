// The system view's drawing passes: the camera's backdrop and background,
// the scene, the foreground, and the end of the frame.
#include <cstdio>

#include "engine/display_device.h"
#include "engine/game_clock.h"
#include "engine/task_trace.h"
#include "engine/warning_log.h"
#include "engine/world/module_pump.h"
#include "engine/world/system_view.h"
#include "platform/fs.h"
#include "platform/gfx.h"
#include "render/collision_shape.h"
#include "render/group_nodes.h"
#include "render/overlay.h"
#include "render/render_context.h"
#include "render/render_flags.h"
#include "render/surface.h"
#include "render/world_module.h"
#include "sound/sound_layer.h"

namespace {

constexpr int kSceneMode = 1;

int passFlags() {
    // Bit 4 leaves the sound emitters alone.
    return soundIsOn() ? 1 : 5;
}

}  // namespace

// Draws the room tree and then the base module's own scene. The stereo tasks call it once for each
// eye and set stereoEye beforehand. The time goes to the tree stopwatch, from which execute()
// takes treeTime.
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
        // The camera is set to identity because v, handed to renderAt, already holds the view;
        // otherwise the view would be applied twice.
        ctx->setCamera(identityMatrix, identityMatrix);
        cam->root->renderAt(passFlags(), v, v, ctx);
    }
    if (qvModule* base = baseModule()) base->drawScene(cam, viewParams(), kSceneMode, ctx);
    stopwatchStop(watch, renderStopwatches().tree);
}

namespace {

struct TriggerWalk {
    ModulePump* pump;
};

// Passes over a missing tag, one with another code and one without words. The low byte of the word
// is the first character: 0x4241 gives "AB".
void askForTriggeredModule(TagRecord* tag, void* data) {
    if (!tag || tag->code != 4095 || tag->wordCount < 1 || !tag->words) return;
    // The module name: two characters in the tag's first word.
    char name[3] = {static_cast<char>(tag->words[0] & 0xFF), static_cast<char>((tag->words[0] >> 8) & 0xFF),
                    0};
    static_cast<TriggerWalk*>(data)->pump->request(tag->code, name);
}

}  // namespace

// Visits the nodes at the camera's point and hands the module names in their tags to the pump.
// Without a pump or a current room there is nothing to ask.
void qvSystem::requestTriggeredModules() {
    qvCamera* cam = camera();
    ModulePump* pump = modulePump();
    if (!cam || !pump || !cam->root) return;
    TriggerWalk walk{pump};
    forEachNodeAtPoint(cam->root, cameraPoint.x, cameraPoint.y, cameraPoint.z, askForTriggeredModule, &walk);
}

// Draws what lies behind the scene: the backdrop, the sky switch and sky space, and the background
// object. It also starts the module requests for the place where the camera now is.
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
    // A copy, so the room's backdrop below holds for this call only and leaves the view's settings
    // as they were.
    qvViewParams params = viewParams();
    if (cam->root && cam->root->getType() == ntRoom) {
        // A room can bring its own backdrop. The value -2 keeps the one from the settings; another
        // negative value means no backdrop in this room.
        if (auto* record = static_cast<RoomOverlay*>(static_cast<RoomNode*>(cam->root)->overlayItem);
            record && record->backdrop != -2)
            params.backdrop = record->backdrop;
    }
    qvModule* base = baseModule();
    if (params.backdrop >= 0) {
        if (base) base->drawBackdrop(cam, a, b, c, ctx, params);
        // Switch position 0 stands for no backdrop, so backdrop 0 takes position 1, and so on.
        if (skyKey) setSwitchIndex(skyKey, params.backdrop + 1);
    } else if (skyKey) {
        setSwitchIndex(skyKey, 0);
    }
    ctx->frameStep = frameStep;
    ctx->time = totalTime;
    if (skySpace) {
        const qvVector& at = world.row[3];
        // The factor sets how far the sky follows the camera's height. With base 100, camera
        // height 300 and factor 0.5 the sky stands at 200; factor 1 follows fully and factor 0
        // stays at the base.
        const double h = params.skyBase + (at.z - params.skyBase) * params.skyFactor;
        setNodeMatrix(skySpace, qvSpace::kAbsolute, translationMatrix(at.x, at.y, static_cast<float>(h)));
    }
    if (backgroundObject) {
        renderFromCamera(cam, backgroundObject, viewParams(), kSceneMode, ctx);
        // Set after renderFromCamera and before renderAt, which gets the whole view in v.
        ctx->setCamera(identityMatrix, identityMatrix);
        backgroundObject->renderAt(passFlags(), v, v, ctx);
    }
    backgroundTime = static_cast<float>(gameTime() - t0);
}

void qvSystem::drawForeground() {
    if (d3dDevice) {
        // Ends the device's scene and opens a new one before the foreground. This comes before the
        // camera test, so it also happens in a view without a camera.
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

// Closes the frame: it applies a changed palette, ends the frame in the render context, stops
// stale sounds and, while recording is on, appends the camera's matrix to the key file.
void qvSystem::saveCameraKey() {
    // advanceClock raises this when the base module's palette index has changed. A negative index
    // selects palette 0.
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
        // Keeps the file writing out of the next frame's step.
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
