// The installed world event services.
#include "game/world/world_event_services.h"

#include "game/links/game_event_services.h"

namespace {

WorldEventServices* installed = nullptr;

}  // namespace

WorldEventServices& worldEventServices() {
    return installed ? *installed : gameEventServices();
}

void setWorldEventServices(WorldEventServices* services) {
    installed = services;
}
