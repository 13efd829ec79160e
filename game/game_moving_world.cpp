// The game's answers to the moving bodies.
#include "game/game_moving_world.h"

#include "game/game_hooks.h"
#include "game/game_world.h"
#include "game/score_counters.h"
#include "game/truck_settings.h"

bool GameMovingWorld::prnDynamics() {
    return truckSettings().prnDynamics != 0;
}

int GameMovingWorld::roadTraceLevel() {
    return truckSettings().traceRoad;
}

int GameMovingWorld::recordMode() {
    auto mode = gameHooks().recordMode;
    return mode ? mode() : kRecordNone;
}

double GameMovingWorld::worldClock() {
    GameWorld* world = gameWorld();
    return world ? world->totalTime : 0;
}

void GameMovingWorld::addScore(int, float points) {
    ::addScore(points);
}

void installGameMovingWorld() {
    static GameMovingWorld world;
    setMovingWorld(&world);
}
