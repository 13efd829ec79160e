// Lamp beam volumes: every lit lamp publishes each frame the volume its
// beam lights (a square pyramid opening from just behind the lamp, cut by a
// near and a far plane) to the room's `VehGlowManager`; the motes drifting
// in a beam ask for their lamp's volume when they are drawn, shrink to stay
// inside it and count themselves into it, so that the lamp code can keep
// the number of motes per lamp near its target.
#pragma once

#include <cstdint>

#include "engine/plane.h"
#include "engine/task_manager.h"

#include "net/system_view.h"

inline constexpr int kLampVolumeCapacity = 50;
inline constexpr int kVehGlowManagerPriority = 390;

// The lamp kinds: stop, head and reversing lamps.
inline constexpr int kStopLamp = 0;
inline constexpr int kHeadLamp = 1;
inline constexpr int kReversingLamp = 2;

// The plane with normal n through q.
qvPlane makePlane(const qvVector& n, const qvVector& q);

struct LampVolume {
    // The lamp's vehicle, compared by identity only and never read through.
    const void* owner = nullptr;
    int32_t key = 0;
    // A point p lies inside when n·p + d < 0 for all six: four sides, near,
    // far.
    qvPlane planes[6];
    int32_t moteCount = 0;
    int32_t alive = 0;
    float near = 0;
    float far = 0;
    int32_t kind = 0;

    // The volume of a lamp at p shining along d (a unit vector): wide and
    // short for stop and reversing lamps (half-angle 0.8, 1.5 long), narrow
    // and long for head lamps (0.236, 3.3 long).
    void build(const void* owner, const qvVector& p, const qvVector& d, int key, int kind);
    // Whether a lies strictly inside, and then the share of the segment a→b
    // that stays inside.
    bool clipSegment(const qvVector& a, const qvVector& b, float& t) const;
    // The depth of p between the near plane (0) and the far plane (1).
    float depthFraction(const qvVector& p) const;
};

class VehGlowManager : public Task {
public:
    // Adds itself to the room's task manager (when there is a room), first
    // run a frame later.
    explicit VehGlowManager(NetSystemBase* room);
    ~VehGlowManager() override;

    // Publishes the lamp's volume for this frame: its live record is
    // rebuilt, else a new one is taken. Nothing once 50 records are in use,
    // for a direction of no length (the direction is made unit first) or a
    // kind other than 0 … 2; false then.
    bool refreshVolume(const void* owner, const qvVector& position, const qvVector& direction, int key,
                       int kind);
    // The first live record of the lamp, or null.
    LampVolume* findVolume(const void* owner, int key);
    // The motes the lamp's first record (live or not) counted; 0 when none.
    int moteCount(const void* owner, int key) const;
    // Keeps the records published since the last run, in order, marked as
    // not live, and drops the rest.
    void run() override;

    int count() const { return count_; }
    const LampVolume& volume(int i) const { return volumes_[i]; }

private:
    LampVolume volumes_[kLampVolumeCapacity];
    LampVolume* scratch_[kLampVolumeCapacity] = {};
    int count_ = 0;
};

// The room's manager, or null; `makeVehGlowManager` makes one for the
// current effect room when none is held, `forgetVehGlowManager` lets go of
// it without deleting it (the room's task manager owns it).
VehGlowManager* vehGlowManager();
void makeVehGlowManager();
void forgetVehGlowManager();
