// The windscreen wipers and the layer of rain drops on the front glass.
//
// `wipers` moves the blade up and back while the wipers run, and keeps a
// texture layer of drops: while it rains, fixed drops appear at random and
// running drops (each a small "drop" task) slide over the glass, the blade
// erases what it sweeps, and when the rain stops the drops fade away.
// `GlassDrops` (glass_drops.h) binds the layer to the glass's material.
//
// The game drives glassFlags every frame; the weather clears the rain bits
// when its preset has no rain.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/intrusive_list.h"
#include "engine/task_manager.h"
#include "net/system_view.h"

class Mask;
class Surface;
class Texture;
class qvNode;

// Bits of glassFlags.
constexpr uint32_t kGlassRaining = 0x2;    // it rains on the glass
constexpr uint32_t kGlassWiping = 0x4;     // the wipers run
constexpr uint32_t kGlassWet = 0x8;        // drops gather and the layer shows
constexpr uint32_t kGlassRainNode = 0x10;  // the rain node shows (with 0x2)
constexpr uint32_t kGlassDrying = 0x20;
constexpr uint32_t kGlassDry = 0x40;

class RunningDrop;

class wipers : public Task {
public:
    static constexpr double kRestTop = 1.5707963;   // the blade's raised angle
    static constexpr double kBladeSpeed = 2.35619;  // radians per second
    static constexpr double kSweepStep = 0.0031415926;
    static constexpr int kDryingRuns = 100;

    wipers(NetSystemBase* world, int priority, qvNode* wiper, qvNode* wiperSpace, qvNode* wiper1,
           qvNode* wiper1Space, qvNode* wiper2, qvNode* wiper2Space);
    // Running drops still on the glass end on their next run.
    ~wipers() override;

    // The game's wiper key: a wipe starts once the last one has swept.
    void start();
    // The rain stopped: the drops fade over the next runs.
    void startDrying();
    // The blade and the drop layer; does not re-arm (the owner's run does).
    void run() override;

    // One drop of `mask` at (x, y) of the layer, when the mask is enabled and
    // the point lies inside the layer.
    void makeDrop(int x, int y, const Mask* mask);

    NetSystemBase* world = nullptr;
    double dropRate = 0;
    double fixedDue = 0;
    double runningDue = 0;
    const Mask* fixedMask = nullptr;
    const Mask* runningMask = nullptr;
    int pivotX = 200, pivotY = 100, innerRadius = 30, outerRadius = 97;
    double wiperAngle = kRestTop;
    int wiperReturning = 1;
    qvNode* wiper = nullptr;
    qvNode* wiperSpace = nullptr;
    qvNode* wiper1 = nullptr;
    qvNode* wiper1Space = nullptr;
    qvNode* wiper2 = nullptr;
    qvNode* wiper2Space = nullptr;
    Texture* dropTexture = nullptr;
    std::unique_ptr<Surface> dropLayer;
    int dryingCount = 0;
    uint32_t glassFlags = 0;
    int swept = 0;
    double restAngle = 0;
    double vehicleSpeed = 0;

    // The running drops on this layer, newest first.
    ListHead runningDrops = nullptr;

private:
    void moveBlade(double dt, double& previous);
    void eraseSweep(double from, double to);
    void dry();
};

// The vehicle speed of the last wipers run, for the running drops.
double publishedVehicleSpeed();

// 1: drops are drawn "directly", refracting the picture behind the glass
// into the glass texture (the game sets it when a world is loaded on a
// capable display with high graphics settings); 0: drops are grey pixels.
void setGlassDrawMode(int mode);
bool glassDrawDirect();

// A drop running down the glass: each frame it moves by the frame step and
// the wind of the vehicle's speed, leaving drops on its way, and ends when
// it leaves the layer (or its wipers are gone).
class RunningDrop : public Task, public SelfListItem {
public:
    static constexpr int kPriority = 11;
    RunningDrop(wipers* owner, int x, int y);
    void run() override;

    wipers* owner;
    int x, y;
};
