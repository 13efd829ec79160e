// The installed world event services.
#include "game/world_event_services.h"

#include "game/game_event_services.h"

namespace {

// Holds a borrowed pointer that is never deleted here; while it is null, callers get
// gameEventServices() instead.
WorldEventServices* installed = nullptr;

}  // namespace

WorldEventServices& worldEventServices() {
    return installed ? *installed : gameEventServices();
}

void setWorldEventServices(WorldEventServices* services) {
    installed = services;
}
