// MarineTask: the world's one sea. It is a scene node ("MarineNode") whose
// drawing draws the sea, and a task of the same name that runs each frame
// while the surface warms up after the sea is switched on. It owns the sea
// surface, draws a far horizon band beyond it that fades in and out over
// five seconds, and tells the effects whether there is sea and how high the
// water stands at a point.
//
// The sea lies below the game's room: what it needs of the room comes
// through MarineRoom, which the game implements (tests give a fake).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "marine/sea_module_watch.h"
#include "marine/sea_surface.h"

class NetHistory;
class RenderContext;
class TaskManager;
class qvCamera;
class qvModule;
class qvNode;
struct MaterialRecord;

// The sea's area and the sphere the view test uses for the whole sea.
inline const qvVector kMarineCentre(-400, 3500, 0);
inline constexpr float kMarineLengthX = 4500, kMarineLengthY = 2000;
inline const qvVector kMarineBoundsCentre(-200, 3500, 0);
inline constexpr float kMarineBoundsRadius = 3605.5513f;  // √13,000,000
// Seconds over which the horizon band fades.
inline constexpr float kMarineFadeSeconds = 5.0f;
// Runs of the task after an enable before the surface is drawn; an enable
// within the world's first frames shows it at once.
inline constexpr uint32_t kMarineWarmUpRuns = 20;
inline constexpr int kMarineStartFrames = 5;
// The horizon band's vertex format: XYZ | NORMAL | TEX1.
inline constexpr uint32_t kMarineHorizonFormat = 0x112;

// What the sea reads of the game room.
class MarineRoom {
public:
    virtual ~MarineRoom() = default;
    virtual TaskManager* taskManager() = 0;
    // The camera matrix: rows right, forward, up and the position.
    virtual qvMatrix cameraMatrix() = 0;
    // The frame step in seconds.
    virtual float frameStep() = 0;
    // The room's own render context (mirrors and other views have others).
    virtual RenderContext* renderContext() = 0;
    // The room's camera, for its view angles (null: none).
    virtual qvCamera* camera() = 0;
    // Whether the room has its foreground object; without it the sea's
    // node is not placed in the scene.
    virtual bool hasForeground() = 0;
    virtual qvModule* findModule(const char* name) = 0;
    // The module whose tables hold the sea's materials (the one holding the
    // camera's node), and the room's current module.
    virtual qvModule* cameraModule() = 0;
    virtual qvModule* currentModule() = 0;
    // The weather's wind strength (0 … 18).
    virtual float wind() = 0;
    // The recording being replayed, if any.
    virtual const NetHistory* replay() = 0;
};

class MarineTask : public SeaSwitch {
public:
    // Set-up: task and node, the surface for the sea's area seen from the
    // room's camera, the node placed after "rain_node" of "common", the
    // foam material "zero" of "common". A missing node or material is fatal.
    explicit MarineTask(MarineRoom& room);
    ~MarineTask() override;
    MarineTask(const MarineTask&) = delete;
    MarineTask& operator=(const MarineTask&) = delete;

    // The task's run: counts the warm-up runs, feeding the surface the camera.
    void run();
    // The node's drawing; 1 when the surface was updated and drawn.
    int draw(int flags, RenderContext* ctx);

    // Switching the sea on and off as the camera moves between modules;
    // `firstTime`/`immediately` are 1 for the first change of the world.
    void enable(int firstTime) override;
    void disable(int immediately) override;
    // The surface materials (a list of one: "mat_sea0", or null).
    void setMaterial(int count, const MaterialRecord* const* materials) override;
    void setHorizonMaterial(const MaterialRecord* material) override;

    bool hasSea() const { return present_; }
    // The water height at the point's x and y, wherever it lies and whether
    // or not the sea is on.
    float heightAt(const qvVector& point) { return surface_->heightAt(point); }

    SeaSurface& surface() { return *surface_; }
    qvNode& node();
    float fade() const { return fade_; }
    bool surfaceReady() const { return surfaceReady_; }
    uint32_t warmUpRuns() const { return warmUpRuns_; }
    bool materialSet() const { return materialSet_; }

private:
    class Node;
    class Runner;
    // The camera's position and its turned forward axis.
    void camera(qvVector& position, qvVector& forward);
    void drawHorizon(RenderContext* ctx, const qvVector& position, const qvVector& direction);

    MarineRoom& room_;
    std::unique_ptr<Node> node_;
    // The sea's task; its manager may delete it first.
    Runner* runner_ = nullptr;
    std::unique_ptr<SeaSurface> surface_;
    bool present_ = false;
    bool surfaceReady_ = false;
    bool materialSet_ = false;
    bool horizonSet_ = false;
    uint32_t warmUpRuns_ = 0;
    const MaterialRecord* horizonMaterial_ = nullptr;
    float fade_ = 0;
};

// The world's sea while a game world runs (null otherwise).
extern MarineTask* marineTask;
// At the start of a game world: the world's one sea for the game room,
// replacing any earlier one; `marineTask` points to it.
MarineTask* startMarineWorld(MarineRoom& room);
// When the world is released: the sea deleted and `marineTask` cleared.
void endMarineWorld();
