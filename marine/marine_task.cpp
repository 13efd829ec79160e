// The sea object: set-up, switching, the warm-up task, the node's drawing
// and the horizon band.
#include "marine/marine_task.h"

#include <algorithm>
#include <cmath>

#include "engine/dx_errors.h"
#include "engine/task_manager.h"
#include "marine/landscape_report.h"
#include "platform/gfx_commands.h"
#include "render/camera.h"
#include "render/leaf_nodes.h"
#include "render/material.h"
#include "render/render_context.h"
#include "render/world_module.h"

// Keeps one sea for the running world and decides what of it is drawn. Enabling and disabling only
// set flags and the fade time; the task then feeds the camera to the surface until it is warmed
// up, and the node's drawing reads the same flags to draw the horizon band and update the surface.
// The band's fade moves only while it is being drawn. Node and task both hold a reference back to
// the sea, so teardown has a fixed order.
MarineTask* marineTask = nullptr;

namespace {

// The sea of the running world, which `marineTask` points to.
std::unique_ptr<MarineTask> worldSea;

constexpr const char* kMarineName = "MarineNode";
// How far out the band stands (a share of the far distance), how high it
// rises at full strength and how far it reaches below the water.
constexpr float kHorizonReach = 0.985f;
constexpr float kHorizonHeight = 250.0f;
constexpr float kHorizonDepth = 10.0f;

// Handed to the device as raw memory, so the fields must keep the order of kMarineHorizonFormat:
// position, normal, one texture pair.
struct HorizonVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

}  // namespace

class MarineTask::Node : public CallbackNode {
public:
    explicit Node(MarineTask& owner) : CallbackNode(kMarineName), owner_(owner) {}
    int render(int flags, RenderContext* ctx) override { return owner_.draw(flags, ctx); }

private:
    MarineTask& owner_;
};

// The room's task manager deletes its tasks when the room restarts or
// closes, which may come before the sea goes: the runner tells the sea it
// is gone.
class MarineTask::Runner : public Task {
public:
    explicit Runner(MarineTask& owner) : Task(kMarineName), owner_(owner) {}
    // Clears the owner's pointer so that ~MarineTask deletes null, not a dead task, when the
    // manager went first.
    ~Runner() override { owner_.runner_ = nullptr; }
    void run() override {
        owner_.run();
        activate(1);
    }

private:
    MarineTask& owner_;
};

MarineTask::MarineTask(MarineRoom& room) : room_(room) {
    node_ = std::make_unique<Node>(*this);
    runner_ = new Runner(*this);
    if (TaskManager* manager = room_.taskManager()) {
        manager->add(runner_);
        runner_->activate(1);
    }
    surface_ = std::make_unique<SeaSurface>(kMarineCentre, kMarineLengthX, kMarineLengthY);
    qvVector position, forward;
    camera(position, forward);
    surface_->setView(position, forward);

    qvModule* common = room_.findModule("common");
    if (room_.hasForeground()) {
        qvNode* rain = common ? common->findNode("rain_node") : nullptr;
        if (!rain) landscapeFault(kAppErrNotFound, {"MarineTask", __LINE__});
        node_->parent = rain->parent;
        node_->module = rain->module;
        node_->linkAfter(rain);
    }
    int index = 0;
    const MaterialRecord* zero = findMaterial("zero", common, index);
    if (!zero) landscapeFault(kAppErrNotFound, {"MarineTask", __LINE__});
    surface_->setFoamMaterial(zero);
    node_->centre = kMarineBoundsCentre;
    node_->radius = kMarineBoundsRadius;
}

MarineTask::~MarineTask() {
    surface_.reset();
    node_->detach();
    // Done in the body, while runner_ still exists, because ~Runner writes to it.
    delete runner_;
}

qvNode& MarineTask::node() {
    return *node_;
}

void MarineTask::camera(qvVector& position, qvVector& forward) {
    const qvMatrix m = room_.cameraMatrix();
    position = m.row[3];
    forward = m.row[1];
}

void MarineTask::enable(int firstTime) {
    const TaskManager* manager = room_.taskManager();
    if (manager && manager->frameCounter() <= kMarineStartFrames) {
        surfaceReady_ = true;
        if (!present_) fade_ = kMarineFadeSeconds;
    } else {
        surfaceReady_ = false;
        // Groups as (firstTime || present_): the band starts at full height on the first change or
        // when the sea was already on, and otherwise rises from 0. It must read present_ before it
        // is set below.
        fade_ = firstTime || present_ ? kMarineFadeSeconds : 0;
    }
    present_ = true;
    warmUpRuns_ = 0;
}

void MarineTask::disable(int immediately) {
    // Switching off a sea that is on lets the band sink from full height; a second call while off
    // sets 0 and ends that fade.
    fade_ = present_ && !immediately ? kMarineFadeSeconds : 0;
    present_ = false;
}

void MarineTask::setMaterial(int count, const MaterialRecord* const* materials) {
    surface_->setMaterials(count, materials);
    materialSet_ = true;
}

void MarineTask::setHorizonMaterial(const MaterialRecord* material) {
    horizonMaterial_ = material;
    horizonSet_ = true;
}

void MarineTask::run() {
    // Twenty runs feed the surface; the twenty-first after an enable marks it ready.
    if (warmUpRuns_ >= kMarineWarmUpRuns) {
        surfaceReady_ = true;
        return;
    }
    qvVector position, forward;
    camera(position, forward);
    surface_->initView(position, forward);
    ++warmUpRuns_;
}

int MarineTask::draw(int, RenderContext* ctx) {
    if (!ctx || !ctx->clipSphere(kMarineBoundsCentre, kMarineBoundsRadius)) return 0;
    qvVector position, forward;
    camera(position, forward);
    // The drawn sea is refined towards a horizontal view.
    const qvVector direction = present_ ? normalize(qvVector(forward.x, forward.y, 0)) : normalize(forward);
    // Limited to the room's own context because drawHorizon advances the fade: a mirror drawn in
    // the same frame would advance it again.
    if (ctx == room_.renderContext() && horizonSet_) drawHorizon(ctx, position, direction);
    if (!present_ || !surfaceReady_) return 0;
    surface_->initView(position, direction);
    surface_->setWind(qvVector(0, room_.wind(), 0));
    if (materialSet_) {
        surface_->setReplay(room_.replay());
        surface_->update(*ctx, SeaModules{room_.cameraModule(), room_.currentModule()});
    }
    return 1;
}

void MarineTask::drawHorizon(RenderContext* ctx, const qvVector& p, const qvVector& d) {
    const float step = room_.frameStep();
    // Grows past five seconds while the sea stays on; the clamp below hides that, and disable()
    // resets it before the band sinks.
    fade_ += present_ ? step : -step;
    if (fade_ <= 0) return;
    const float alpha = std::clamp(fade_ / kMarineFadeSeconds, 0.0f, 1.0f);
    const float far = static_cast<float>(ctx->farPlane);
    // The camera's height is left out of z, so with a level direction the band's centre stays at
    // height 0 however high the camera is.
    const qvVector c(p.x + kHorizonReach * far * d.x, p.y + kHorizonReach * far * d.y,
                     kHorizonReach * far * d.z);
    const qvVector side(-d.y, d.x, 0);
    float h = 0, v = 0;
    if (const qvCamera* cam = room_.camera()) {
        h = static_cast<float>(cam->fovAngle());
        v = static_cast<float>(cam->fovAngleVertical());
    }
    const float th = std::tan(h / 2), tv = std::tan(v / 2);
    // Half the view's diagonal at the far distance, so the band spans the view even when the
    // camera rolls. Tangents of 1 and 0.75 give 1.25 times far; without a camera the width is 0.
    const float r = far * std::sqrt(th * th + tv * tv);
    // The fade changes height, not opacity: at 2.5 seconds alpha is 0.5 and the top stands at 125.
    const qvVector up(0, 0, kHorizonHeight * alpha), down(0, 0, kHorizonDepth);
    const qvVector corners[4] = {c - side * r + up, c + side * r + up, c + side * r - down,
                                 c - side * r - down};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    HorizonVertex band[4];
    for (int k = 0; k < 4; ++k)
        band[k] = {corners[k].x, corners[k].y, corners[k].z, 0, 0, 1, uv[k][0], uv[k][1]};
    ctx->setMaterial(horizonMaterial_, 1, 0, 0);
    ctx->setClipping(true);
    ctx->drawPrimitives(platform::GfxPrimitive::TriangleFan, kMarineHorizonFormat, band, 4);
}

MarineTask* startMarineWorld(MarineRoom& room) {
    // Ends the old sea first; otherwise both would exist while the new one is built.
    endMarineWorld();
    worldSea = std::make_unique<MarineTask>(room);
    marineTask = worldSea.get();
    return marineTask;
}

void endMarineWorld() {
    // Cleared before the delete so that nothing reaches a half-destroyed sea through it.
    marineTask = nullptr;
    worldSea.reset();
}
