// Switch nodes cycled by the clock.
#include "moving/anm_key.h"

#include "render/node.h"

// Cycles a switch node through its frames by world time, as a task that joins the world's manager
// and rearms itself on each run.
anmkey::anmkey(NetSystemBase* world_, const char* nodeName, int frames_, double period_)
    : Task(0, "anmkey"),
      world(world_),
      node(findNodeIn(nullptr, nodeName)),
      frames(frames_),
      period(period_) {
    if (world) {
        world->taskManager().add(this);
        activate(0);
    }
}

void anmkey::run() {
    if (period > 0) {
        const double t = world->totalTime / period;
        // With period 2 and 4 frames, time 3.5 gives t = 1.75 and frame 3.
        const int frame = static_cast<int>((t - static_cast<int>(t)) * frames);
        setSwitchIndex(node, frame);
    }
    activate(1);
}
