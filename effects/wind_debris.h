// Wind debris: when the wind blows, dust (in dry weather) or spray (in bad
// weather) drifts across the road ahead of the player. One task a room
// tints the leaf grey of the view's palette by the scene light every frame
// and, with a chance that grows with the wind, asks the wind-dust spawner
// for one puff in a wedge ahead of the camera, anchored at the first wheel
// of the player's vehicle that touches the ground.
#pragma once

#include "engine/task_manager.h"
#include "net/system_view.h"

inline constexpr int kWindDebrisPriority = 98;

// Where the puffs go: the wind-dust spawner's argument list.
using WindDustSpawner = void (*)(const qvVector& position, const qvVector& direction,
                                 const qvVector& baseVelocity, float spreadSpeed, int count, float size,
                                 float value, float secondValue, bool ground, bool leaves);

// What the wind lifts at a wind strength and bad-weather level: dry dust
// (wind above 5, level below 0.7), spray (wind above 2, level above 0.7)
// or nothing, with the puff's weight p (0 … 1); a puff comes with the
// chance p/2 a frame.
enum class WindPuffKind { None, Dust, Spray };
struct WindPuff {
    WindPuffKind kind = WindPuffKind::None;
    float weight = 0;
};
WindPuff windPuffFor(float wind, double level);

class CWindDebris : public Task {
public:
    // The task (98, "CWindDebris") in the room's task manager, first run a
    // frame later.
    explicit CWindDebris(NetSystemBase* room);
    ~CWindDebris() override;

    // The frame step; re-arms for the next frame every time.
    void run() override;

    // The spawner the puffs go to (the wind-dust spawner unless a test
    // counts them).
    WindDustSpawner spawner;

private:
    NetSystemBase* room_;
};

// The room's wind debris task, or null.
CWindDebris* windDebris();

// Puts the wind debris task into the room's entry steps.
void installWindDebrisStep();
