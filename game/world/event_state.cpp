// The world events' shared state.
#include "game/world/event_state.h"

#include <utility>

#include "game/world/game_world.h"

WorldEventState& worldEventState() {
    static WorldEventState state;
    return state;
}

void resetWorldEventState() {
    // Assigning over the static object keeps references to it valid.
    worldEventState() = WorldEventState{};
}

bool truckLostPending() {
    return worldEventState().truckLost != 0;
}

bool takeTruckLost() {
    // Reads and clears in one step, so one loss gives true only once.
    return std::exchange(worldEventState().truckLost, 0) != 0;
}

void clearTruckLost() {
    worldEventState().truckLost = 0;
}

bool worldRestartPending() {
    const GameWorld* world = gameWorld();
    // Without a world, no restart is pending.
    return world && world->restartRequest != 0;
}
