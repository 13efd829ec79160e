// A switch node cycled through its frames by the world clock: frame
// (t / period mod 1) × frames at world time t.
#pragma once

#include "engine/task_manager.h"
#include "net/system_view.h"

class qvNode;

class anmkey : public Task {
public:
    // Finds the node by name, joins the world's tasks and runs from the
    // next tick on, every frame.
    anmkey(NetSystemBase* world, const char* nodeName, int frames, double period);
    void run() override;

    NetSystemBase* world = nullptr;
    qvNode* node = nullptr;
    int frames = 0;
    double period = 0;
};
