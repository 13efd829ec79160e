// The engine task that runs one simulation cycle in every frame of the game
// world's room.
#pragma once

#include "engine/task_manager.h"

// "doXCycle", priority 0: runs the cycle and re-arms itself for the next
// frame. It belongs to the room's task manager, which frees it with the
// room's tasks.
class XCycleTask : public Task {
public:
    XCycleTask();
    void run() override;
};

// Called by the game at the start of every game: attaches a new cycle task
// to the room's task manager, first run in the next frame. Nothing without
// a room.
void startXCycleTask();
